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
#include "ShippedPicture.h"
#include "support/GameFixture.h"

namespace {

class FeedbackPicture : public rendertest::ShippedPicture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShippedPicture::SetUp());
        if (IsSkipped()) return;
        ASSERT_TRUE(loadScene(0));
        frames(2);
    }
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
