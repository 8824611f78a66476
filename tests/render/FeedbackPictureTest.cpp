// What the player sees of a hit and of a coin gain, on the shipped first arena drawn through the real
// window, renderer and interface: the frame a tap lands in flashes the cube where the frame before did
// not, and the coin counter climbs to a new balance over many frames, drawing a different number as it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/EnemyController.h"
#include "platform/Engine.h"
#include "platform/render/GlRenderer.h"
#include "platform/window/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiRenderer.h"
#include "player/PlayerStats.h"
#include "support/GameFixture.h"

namespace {

class FeedbackPicture : public testsupport::GameFixture {
protected:
    static constexpr int kWidth = 640, kHeight = 360;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::WindowConfig config;
        config.width = kWidth, config.height = kHeight, config.vsync = false;
        std::string error;
        if (!window.open(config, error)) GTEST_SKIP() << "no GL 3.3 core context: " << error;
        ASSERT_TRUE(renderer.init(false, &engine::Window::glProcAddress, error)) << error;
        ASSERT_TRUE(ui.init(false, TA_SOURCE_DIR "/assets"));
        renderer.setFramebufferSize(window.framebufferSize());
        renderer.setOverlay([this](engine::Scene& scene, engine::Vec2 size) {
            ui.draw(scene, size);
            return ui.drawCalls();
        });
        input().setScreenSize(window.size());
        engine().addSystem(&renderer);
        ASSERT_TRUE(loadScene(0));
        frames(2);
    }
    void TearDown() override {
        engine().removeSystem(&renderer);
        if (window.isOpen()) {
            ui.shutdown();
            renderer.shutdown();
        }
        window.close();
    }

    struct Shot {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        // Pixels in a box around a screen point (bottom-left origin) that are close to white.
        int whiteNear(engine::Vec2 p, int half) const {
            int n = 0;
            for (int y = static_cast<int>(p.y) - half; y <= static_cast<int>(p.y) + half; ++y)
                for (int x = static_cast<int>(p.x) - half; x <= static_cast<int>(p.x) + half; ++x) {
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    const uint8_t* c = &rgba[static_cast<size_t>(((h - 1 - y) * w + x) * 4)];
                    n += c[0] > 225 && c[1] > 215 && c[2] > 200 ? 1 : 0;
                }
            return n;
        }
        // A fingerprint of the pixels of a box, rows from the top: equal pictures, equal prints.
        uint64_t print(int x0, int y0, int x1, int y1) const {
            uint64_t hash = 1469598103934665603ull;
            for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
                for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                    for (int c = 0; c < 3; ++c)
                        hash = (hash ^ rgba[static_cast<size_t>((y * w + x) * 4 + c)]) * 1099511628211ull;
            return hash;
        }
    };

    // A frame of the window loop, and the picture it drew.
    Shot frame() {
        window.pollEvents(nullptr);
        engine().frame(testsupport::kFrameSeconds);
        Shot s;
        EXPECT_TRUE(renderer.readPixels(s.rgba, s.w, s.h));
        window.swap();
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    engine::Vec2 windowPoint(engine::Vec2 screen) const { return {screen.x, static_cast<float>(kHeight) - screen.y}; }

    engine::Window window;
    engine::GlRenderer renderer;
    engine::UiRenderer ui;
};

TEST_F(FeedbackPicture, TheFrameATapLandsInFlashesTheCubeWhiteWhereTheFrameBeforeDidNot) {
    tapUi("Hud/Start/StartButton");
    game::EnemyController* cube = nullptr;
    engine::Vec2 screen;
    for (int i = 0; i < 600 && !cube; ++i) {
        frame();
        for (const auto& ref : game::Gf::master->Enemies) {
            game::EnemyController* c = ref.get();
            const engine::Vec3 middle = c ? c->transform().position() + engine::Vec3{0, 0.5f, 0} : engine::Vec3{};
            if (c && c->Health > static_cast<float>(game::Gf::master->playerStats->PlayerDamage) &&
                input().worldToScreen(scene(), middle, screen) && !input().uiElementAt(scene(), screen) &&
                screen.x > 40 && screen.y > 40 && screen.x < kWidth - 40 && screen.y < kHeight - 40) {
                cube = c;
                break;
            }
        }
    }
    ASSERT_NE(cube, nullptr) << "no cube came into the open";
    const Shot before = frame();
    const float health = cube->Health;
    input().fingerDown(2, windowPoint(screen));
    const Shot down = frame();
    input().fingerUp(2, windowPoint(screen));
    const Shot up = frame();
    ASSERT_LT(cube->Health, health) << "the tap did not land";
    const int whiteBefore = before.whiteNear(screen, 12);
    const int whiteHit = std::max(down.whiteNear(screen, 12), up.whiteNear(screen, 12));
    EXPECT_GT(whiteHit, whiteBefore + 60) << "no flash: " << whiteBefore << " white pixels before, " << whiteHit << " at the hit";
    // And it passes: a few frames on the cube wears its colour again.
    frames(12);
    EXPECT_LT(frame().whiteNear(screen, 12), whiteBefore + 60);
}

TEST_F(FeedbackPicture, TheCoinCounterCountsUpToANewBalanceOverManyFrames) {
    tapUi("Hud/Start/StartButton");
    game::PlayerStats& stats = *game::Gf::master->playerStats;
    const int32_t start = stats.Coins;
    auto* shown = scene().find("Shop/Coins/Shown")->getComponent<engine::Text>();
    auto* counter = scene().find("Shop/Coins")->getComponent<engine::UiRect>();
    ASSERT_TRUE(shown && counter);
    // A coin dropped beside the ball, collected by a tap as a player would.
    engine::GameObject* coin = engine::instantiate(game::Gf::master->SpownObjects.at(1),
                                                   game::Gf2::master->Player->transform().position() + engine::Vec3{3, -0.5f, 0},
                                                   engine::Quat{});
    ASSERT_NE(coin, nullptr);
    frame();
    engine::Vec2 screen;
    ASSERT_TRUE(input().worldToScreen(scene(), coin->transform().position() + engine::Vec3{0, 0.5f, 0}, screen));
    input().fingerDown(3, windowPoint(screen));
    frame();
    input().fingerUp(3, windowPoint(screen));
    frame();
    const int32_t balance = stats.Coins;
    ASSERT_GT(balance, start + 1) << "the coin was not collected (or was worth one)";

    // The counter's box on screen, rows from the top.
    const engine::PixelRect r = counter->rect();
    const engine::Vec2 lo = engine::referenceToWindow({r.x, r.y + r.height}, window.size());
    const engine::Vec2 hi = engine::referenceToWindow({r.x + r.width, r.y}, window.size());
    std::set<uint64_t> pictures;
    std::vector<int32_t> values;
    for (int i = 0; i < 120; ++i) {
        const Shot s = frame();
        pictures.insert(s.print(static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x), static_cast<int>(hi.y)));
        const int32_t v = std::stoi(shown->text);
        if (values.empty() || values.back() != v) values.push_back(v);
    }
    EXPECT_GE(values.size(), 4u) << "the number jumped instead of counting";
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "the count went back";
    EXPECT_EQ(values.front() <= start + 1, true);
    EXPECT_EQ(values.back(), balance) << "the count ends on the balance";
    EXPECT_GE(pictures.size(), values.size()) << "the counter's picture did not change with its number";
}

}  // namespace
