// Drives the shipped arenas through their menus as a player does: taps on controls and on scene objects
// at their screen positions, the back key, finger drags, and real frames.
// The menu tests derive from it; each test starts with a fresh engine and an empty store.
#pragma once

#include <string>
#include <string_view>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "flow/DeathController.h"
#include "flow/LanguageController.h"
#include "flow/PauseController.h"
#include "flow/TutorialController.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "support/GameFixture.h"

namespace menustest {

namespace keys = game::prefkeys;

class MenusFixture : public testsupport::GameFixture {
protected:
    MenusFixture() { freshInstall(); }
    explicit MenusFixture(uint64_t seed) : GameFixture(TA_SOURCE_DIR "/assets", seed) { freshInstall(); }

    game::PauseController& pause() { return *game::Gf::master->pauseController; }
    game::TutorialController& tutorial() { return *game::Gf::master->tutorialController; }

    // A player who has seen the settings and done the tutorial.
    void returningPlayer() {
        engine().prefs().setInt(keys::kIsOnStartQualityIntData, 0);
        engine().prefs().setInt(keys::kTutorialIsEnabled, 0);
    }

    void load(int buildIndex) {
        ASSERT_TRUE(loadScene(buildIndex));
        runFrames(2);
        ASSERT_TRUE(game::Gf::master && game::Gf2::master);
    }

    // Taps the screen where the scene object at the path is drawn.
    void tapOn(std::string_view path) {
        engine::GameObject* o = object(path);
        ASSERT_NE(o, nullptr);
        GameFixture::tapOn(*o);
    }
    using GameFixture::tapOn;

    // A finger put down in the open arena and moved by (dx, dy) window pixels over two frames.
    void drag(float dx, float dy) {
        const engine::Vec2 size = input().screenSize();
        const engine::Vec2 at{size.x * 0.5f, size.y * 0.62f};
        input().fingerDown(3, at);
        runFrames(1);
        input().fingerMove(3, {at.x + dx, at.y + dy});
        runFrames(1);
        input().fingerUp(3, {at.x + dx, at.y + dy});
        runFrames(1);
    }

    // Whether a live object stands at the path (no test failure when none does).
    bool exists(std::string_view path) {
        engine::GameObject* o = scene().find(path);
        return o && !o->isDestroyed();
    }
    bool active(std::string_view path) {
        engine::GameObject* o = object(path);
        return o && o->activeSelf();
    }
    void setActive(std::string_view path, bool on) {
        if (engine::GameObject* o = object(path)) o->setActive(on);
    }
    std::string text(std::string_view path) {
        auto* t = component<engine::Text>(path);
        return t ? t->text : std::string();
    }
    int32_t storedInt(std::string_view key) { return engine().prefs().getInt(key, -1); }
};

}  // namespace menustest
