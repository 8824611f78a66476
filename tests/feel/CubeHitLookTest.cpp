// What a tap shows on the cube it hurts, through the shipped first arena: the body squashes flat and
// wide and springs back to its shape, and the damage floats up from it as a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "core/PrefKeys.h"
#include "enemies/EnemyController.h"
#include "menus/MenusFixture.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldLabel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "player/PlayerStats.h"
#include "presentation/CubeFeedback.h"

namespace {

class CubeHitLookTest : public menustest::MenusFixture {
protected:
    // A live cube drawn in the open (no control over it) that one tap does not kill.
    game::EnemyController* tappableCube(engine::Vec2& screen) {
        for (const auto& ref : game::Gf::master->Enemies) {
            game::EnemyController* cube = ref.get();
            if (!cube || cube->Health <= static_cast<float>(playerStats().PlayerDamage)) continue;
            const engine::Vec3 middle = cube->transform().position() + engine::Vec3{0, 0.5f, 0};
            if (input().worldToScreen(scene(), middle, screen) && !input().uiElementAt(scene(), screen)) return cube;
        }
        return nullptr;
    }
    // A run of the first arena started, and played until such a cube comes (nullptr when none in 15 s).
    game::EnemyController* firstTappableCube(engine::Vec2& screen) {
        returningPlayer();
        load(0);
        tapUi("Hud/Start/StartButton");
        game::EnemyController* cube = nullptr;
        for (int i = 0; i < 900 && !cube; ++i) {
            runFrames(1);
            cube = tappableCube(screen);
        }
        return cube;
    }
    int floatingNumbers(const std::string& text) {
        int n = 0;
        for (const auto& o : scene().objects())
            if (!o->isDestroyed() && o->name() == "FloatingNumber")
                if (auto* label = o->getComponent<engine::WorldLabel>(); label && label->text == text) ++n;
        return n;
    }
};

TEST_F(CubeHitLookTest, ATapSquashesTheCubeItHurtsItSpringsBackAndTheDamageFloatsUp) {
    engine::Vec2 screen;
    game::EnemyController* cube = firstTappableCube(screen);
    ASSERT_NE(cube, nullptr) << "no cube came into the open";
    auto* feedback = cube->gameObject().getComponent<game::CubeFeedback>();
    ASSERT_TRUE(feedback && feedback->Body);
    engine::Transform& body = feedback->Body->gameObject().transform();
    const engine::Vec3 rest = body.localScale();
    const float health = cube->Health;
    const std::string damage = "-" + std::to_string(playerStats().PlayerDamage);
    const int before = floatingNumbers(damage);

    const engine::Vec2 window{screen.x, input().screenSize().y - screen.y};
    input().fingerDown(5, window);
    runFrames(1);
    input().fingerUp(5, window);
    float flattest = rest.y, widest = rest.x;
    for (int i = 0; i < 6; ++i) {
        runFrames(1);
        flattest = std::min(flattest, body.localScale().y);
        widest = std::max(widest, body.localScale().x);
    }
    ASSERT_LT(cube->Health, health) << "the tap did not land";
    EXPECT_LT(flattest, rest.y * 0.92f) << "the body did not squash";
    EXPECT_GT(widest, rest.x * 1.05f) << "a squash spreads the body as it flattens";
    EXPECT_EQ(floatingNumbers(damage), before + 1) << "the damage did not float up";
    runFrames(30);
    EXPECT_EQ(body.localScale(), rest) << "the body is back in its shape";
}

// The numbers a kill leaves in the air do not run into each other ("+-10"), the broken cube's health
// number goes, and every cube's health number wears a stroke that stands out from its own colour.
TEST_F(CubeHitLookTest, AKillsNumbersStayApartAndTheBrokenCubeShowsNoHealth) {
    engine::Vec2 screen;
    game::EnemyController* cube = firstTappableCube(screen);
    ASSERT_NE(cube, nullptr) << "no cube came into the open";
    ASSERT_FALSE(cube->HealthText.empty());
    engine::WorldLabel* label = cube->HealthText[0].get();
    ASSERT_NE(label, nullptr);
    const auto lightness = [](engine::Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_GT(label->outline.a, 0.5f) << "no stroke round the health number";
    EXPECT_GT(std::fabs(lightness(label->outline) - lightness(label->color)), 0.5f) << "the stroke does not stand out";

    // Taps until it breaks, each where it is drawn now.
    for (int tap = 0; tap < 40 && cube->Health > 0; ++tap) {
        const engine::Vec3 middle = cube->transform().position() + engine::Vec3{0, 0.5f, 0};
        ASSERT_TRUE(input().worldToScreen(scene(), middle, screen));
        const engine::Vec2 window{screen.x, input().screenSize().y - screen.y};
        input().fingerDown(5, window);
        runFrames(1);
        input().fingerUp(5, window);
        runFrames(2);
    }
    ASSERT_LE(cube->Health, 0) << "the cube did not break";
    EXPECT_EQ(label->color.a, 0.0f) << "the broken cube still shows its health";

    // Every number in the air, as a box of its text's size where it floats.
    struct Box {
        std::string text;
        float x0, x1, y0, y1;
    };
    std::vector<Box> boxes;
    for (const auto& o : scene().objects()) {
        if (o->isDestroyed() || o->name() != "FloatingNumber") continue;
        const auto* l = o->getComponent<engine::WorldLabel>();
        const engine::Vec3 p = o->transform().position();
        const float half = 0.3f * l->size * static_cast<float>(l->text.size());
        boxes.push_back({l->text, p.x - half, p.x + half, p.y - l->size * 0.5f, p.y + l->size * 0.5f});
    }
    int scores = 0;
    for (const Box& b : boxes) scores += b.text[0] == '+' ? 1 : 0;
    ASSERT_GE(scores, 1) << "the kill's score did not float up";
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            if ((a.text[0] == '+') == (b.text[0] == '+')) continue;  // numbers of other cubes' kills
            const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
            EXPECT_TRUE(apart) << "\"" << a.text << "\" runs into \"" << b.text << "\"";
        }
}

}  // namespace
