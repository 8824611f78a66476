// What a tap shows on the cube it hurts, through the shipped first arena: the body squashes flat and
// wide and springs back to its shape, and the damage floats up from it as a number; the numbers in the
// air never run into each other on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "core/PrefKeys.h"
#include "enemies/EnemyController.h"
#include "menus/MenusFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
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
    // The ink of every number clearly in the air (one nearly faded out is left out) where the renderer
    // draws it: a billboard facing the camera, centred on its object, digits about 0.6 of a line wide
    // and 0.72 of a line high, as a box of screen pixels.
    struct Box {
        std::string text;
        float x0, y0, x1, y1;
    };
    std::vector<Box> numbersInTheAir() {
        std::vector<Box> boxes;
        const engine::Camera* camera = engine::mainCamera(scene());
        if (!camera) return boxes;
        const engine::Transform& view = camera->gameObject().transform();
        for (const auto& o : scene().objects()) {
            if (o->isDestroyed() || o->name() != "FloatingNumber") continue;
            const auto* label = o->getComponent<engine::WorldLabel>();
            if (!label || label->color.a < 0.3f) continue;
            const engine::Vec3 p = o->transform().position();
            const float halfWidth = 0.3f * label->size * static_cast<float>(label->text.size()), halfHeight = 0.36f * label->size;
            Box box{label->text, 1e9f, 1e9f, -1e9f, -1e9f};
            bool seen = true;
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) {
                    engine::Vec2 s;
                    const engine::Vec3 corner = p + view.right() * (sx * halfWidth) + view.up() * (sy * halfHeight);
                    seen = seen && engine::worldToScreenPoint(*camera, corner, input().screenSize(), s);
                    box.x0 = std::min(box.x0, s.x);
                    box.x1 = std::max(box.x1, s.x);
                    box.y0 = std::min(box.y0, s.y);
                    box.y1 = std::max(box.y1, s.y);
                }
            if (seen) boxes.push_back(box);
        }
        return boxes;
    }
    static bool apart(const Box& a, const Box& b) {
        return std::min(a.x1, b.x1) <= std::max(a.x0, b.x0) || std::min(a.y1, b.y1) <= std::max(a.y0, b.y0);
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

    // Every number in the air, as the player sees it: the kill's score and damage apart on the screen.
    const std::vector<Box> boxes = numbersInTheAir();
    int scores = 0;
    for (const Box& b : boxes) scores += b.text[0] == '+' ? 1 : 0;
    ASSERT_GE(scores, 1) << "the kill's score did not float up";
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            if ((a.text[0] == '+') == (b.text[0] == '+')) continue;  // numbers of other cubes' kills
            EXPECT_TRUE(apart(a, b)) << "\"" << a.text << "\" runs into \"" << b.text << "\"";
        }
}

// A busy run (the autoplay tapping, long rings bought again and again, each hurting every cube inside it
// at once): no two numbers in the air are drawn into each other on the screen, neither one cube's damage
// and score nor the numbers of cubes side by side or one behind the other. The arena's camera looks
// down at a slant, so a line higher in the world is less than a line higher on the screen.
TEST_F(CubeHitLookTest, NoTwoNumbersInTheAirAreDrawnIntoEachOtherInABusyRun) {
    returningPlayer();
    engine().prefs().setInt(game::prefkeys::kAdsConsent, 1);
    engine().prefs().setInt(game::prefkeys::kCoins, 50000);
    load(0);
    startAutoplay(3);
    constexpr const char* kLongRing = "Hud/InRun/RightButtons/Torus2";
    int framesWithNumbers = 0, overlaps = 0;
    size_t busiest = 0;
    std::string first;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        runFrames(1);
        if (frame % 90 == 0 && exists(kLongRing) && object(kLongRing)->activeInHierarchy()) tapOn(kLongRing);
        const std::vector<Box> boxes = numbersInTheAir();
        busiest = std::max(busiest, boxes.size());
        framesWithNumbers += boxes.empty() ? 0 : 1;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (!apart(boxes[i], boxes[j]) && overlaps++ == 0)
                    first = "\"" + boxes[i].text + "\" and \"" + boxes[j].text + "\" at frame " + std::to_string(frame);
    }
    EXPECT_GE(busiest, 10u) << "not a busy run";
    EXPECT_GE(framesWithNumbers, 60 * 30) << "not a busy run";
    EXPECT_EQ(overlaps, 0) << "drawn into each other; the first: " << first;
}

}  // namespace
