// The shipped game in a real window of a chosen shape under SDL's offscreen driver, run by the real
// desktop loop: platform events are pushed into SDL's queue, frames run through DesktopRunner, and
// screenshots come from its --screenshot path. For the tests of screen shapes, the app lifecycle and
// a lost GL context; a machine without any GL context skips them with the reason.
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stb/stb_image.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program/Desktop.h"
#include "app/program/GameSystems.h"
#include "app/program/Options.h"
#include "core/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiRect.h"
#include "support/SdlEvents.h"
#include "support/TempDir.h"

namespace phone_test {

// A screenshot as written: top-left origin, RGB.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::array<uint8_t, 3> at(int x, int y) const {
        const size_t k = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[k], rgb[k + 1], rgb[k + 2]};
    }
};

inline Picture loadPicture(const std::string& path) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) {
        ADD_FAILURE() << "cannot read " << path;
        return p;
    }
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

// A platform event for SDL's queue: an event type, and for SDL_WINDOWEVENT which one.
struct WindowEvent {
    Uint32 type;
    Uint8 window;
};

class WindowedGame {
public:
    // Opens the window; false (with the reason) when there is no GL context here.
    bool open(int width, int height, std::optional<std::array<float, 4>> safeArea, std::string& why, bool gles = false) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::log::setConsoleLevel(engine::log::Level::Error);
        options_.windowWidth = width;
        options_.windowHeight = height;
        options_.safeArea = safeArea;
        options_.gles = gles;
        options_.frames = 0;
        engine::EngineConfig config;
        config.assetsDir = std::string(TA_SOURCE_DIR) + "/assets";
        config.dataDir = dir_.file("data");
        config.seed = options_.seed;
        systems_ = std::make_unique<app::GameSystems>();
        engine_ = std::make_unique<engine::Engine>(config);
        systems_->attach(*engine_);
        // A returning player: no settings canvas or tutorial in front of the controls.
        engine_->prefs().setInt(game::prefkeys::kIsOnStartQualityIntData, 0);
        engine_->prefs().setInt(game::prefkeys::kTutorialIsEnabled, 0);
        desktop_ = std::make_unique<app::DesktopRunner>(options_, *engine_, systems_->input);
        if (!desktop_->open(why)) return false;
        std::string error;
        if (!engine_->loadSceneNow(0, error)) {
            why = error;
            ADD_FAILURE() << error;
            return false;
        }
        return true;
    }
    ~WindowedGame() {
        desktop_.reset();
        engine_.reset();
        systems_.reset();
    }

    // Runs n more frames of the real loop at the fixed frame time.
    void frames(int n) {
        options_.screenshot.clear();
        options_.frames = desktop_->framesRun() + n;
        ASSERT_TRUE(desktop_->run());
    }
    // Runs one more frame and hands back the picture it drew.
    Picture screenshot() {
        const std::string file = dir_.file("shot" + std::to_string(shots_++) + ".png");
        options_.screenshot = file;
        options_.frames = desktop_->framesRun() + 1;
        EXPECT_TRUE(desktop_->run());
        options_.screenshot.clear();
        return loadPicture(file);
    }

    // A left click at a window point, pressed in one frame and released in the next.
    void click(engine::Vec2 window) {
        testsupport::pushButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(window.x), static_cast<int>(window.y));
        frames(1);
        testsupport::pushButton(SDL_MOUSEBUTTONUP, static_cast<int>(window.x), static_cast<int>(window.y));
        frames(1);
    }
    // A click at the middle of an active UI element, where the player sees it.
    void clickOn(std::string_view path) {
        engine::GameObject* o = scene().find(path);
        ASSERT_TRUE(o && o->activeInHierarchy()) << path;
        const engine::UiRect* rect = o->getComponent<engine::UiRect>();
        ASSERT_NE(rect, nullptr) << path;
        click(engine::referenceToWindow(rect->rect().center(), systems_->input.screenSize()));
    }
    // From any thread (SDL's queue takes events from all).
    static void push(const WindowEvent& w) {
        SDL_Event e{};
        e.type = w.type;
        if (w.type == SDL_WINDOWEVENT) e.window.event = w.window;
        SDL_PushEvent(&e);
    }

    // From the start screen into a run: the sign-in prompt cancelled, the start control pressed.
    void startRun() {
        frames(10);
        if (engine::GameObject* cancel = scene().find("GameServicePrompt/Panel/Cancel"); cancel && cancel->activeInHierarchy())
            clickOn("GameServicePrompt/Panel/Cancel");
        clickOn("Hud/Start/StartButton");
        frames(30);
    }

    engine::Scene& scene() { return *engine_->scene(); }
    engine::Engine& engine() { return *engine_; }
    app::DesktopRunner& desktop() { return *desktop_; }
    app::GameSystems& systems() { return *systems_; }
    const testing_support::TempDir& dir() const { return dir_; }

private:
    testing_support::TempDir dir_;
    app::Options options_;
    std::unique_ptr<app::GameSystems> systems_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<app::DesktopRunner> desktop_;
    int shots_ = 0;
};

}  // namespace phone_test
