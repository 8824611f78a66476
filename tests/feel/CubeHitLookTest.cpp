// What a tap shows on the cube it hurts, through the shipped first arena: the body squashes flat and
// wide and springs back to its shape, and the damage floats up from it as a number.
#include <gtest/gtest.h>

#include <algorithm>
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

// Finds a cube that survives one hit, taps it with a raw finger press and follows its body's scale
// frame by frame. The cube search hands back the screen point along with the cube, and the press
// goes to that same point. The resting scale, health and count of floating numbers are read before
// the press, because each check compares against them.
class CubeHitLookTest : public menustest::MenusFixture {
protected:
    // A live cube drawn in the open (no control over it) that one tap does not kill.
    game::EnemyController* tappableCube(engine::Vec2& screen) {
        for (const auto& ref : game::Gf::master->Enemies) {
            game::EnemyController* cube = ref.get();
            // A cube whose health equals the damage is passed over too: at 5 health and 5 damage
            // one tap would leave nothing to watch.
            if (!cube || cube->Health <= static_cast<float>(playerStats().PlayerDamage)) continue;
            const engine::Vec3 middle = cube->transform().position() + engine::Vec3{0, 0.5f, 0};
            // The point written here is what the caller taps, so it is only meaningful when a cube
            // is returned; after nullptr it may belong to a rejected cube.
            if (input().worldToScreen(scene(), middle, screen) && !input().uiElementAt(scene(), screen)) return cube;
        }
        return nullptr;
    }
    int floatingNumbers(const std::string& text) {
        int n = 0;
        // Destroyed objects can still be in the list, so they are skipped before the exact text is
        // compared.
        for (const auto& o : scene().objects())
            if (!o->isDestroyed() && o->name() == "FloatingNumber")
                if (auto* label = o->getComponent<engine::WorldLabel>(); label && label->text == text) ++n;
        return n;
    }
};

TEST_F(CubeHitLookTest, ATapSquashesTheCubeItHurtsItSpringsBackAndTheDamageFloatsUp) {
    returningPlayer();
    load(0);
    tapUi("Hud/Start/StartButton");
    game::EnemyController* cube = nullptr;
    engine::Vec2 screen;
    for (int i = 0; i < 900 && !cube; ++i) {
        runFrames(1);
        cube = tappableCube(screen);
    }
    ASSERT_NE(cube, nullptr) << "no cube came into the open";
    auto* feedback = cube->gameObject().getComponent<game::CubeFeedback>();
    ASSERT_TRUE(feedback && feedback->Body);
    engine::Transform& body = feedback->Body->gameObject().transform();
    const engine::Vec3 rest = body.localScale();
    const float health = cube->Health;
    const std::string damage = "-" + std::to_string(playerStats().PlayerDamage);
    // Numbers with the same text may already be floating, so the test looks for one more, not for
    // exactly one.
    const int before = floatingNumbers(damage);

    // Finger positions count y from the opposite edge to worldToScreen: at a height of 1000, a y
    // of 300 becomes 700.
    const engine::Vec2 window{screen.x, input().screenSize().y - screen.y};
    input().fingerDown(5, window);
    runFrames(1);
    input().fingerUp(5, window);
    // Both extremes start at rest, so a body that never moves fails the two scale checks below.
    float flattest = rest.y, widest = rest.x;
    for (int i = 0; i < 6; ++i) {
        runFrames(1);
        flattest = std::min(flattest, body.localScale().y);
        widest = std::max(widest, body.localScale().x);
    }
    // Stops here on a miss, since the look of an unhurt cube proves nothing.
    ASSERT_LT(cube->Health, health) << "the tap did not land";
    EXPECT_LT(flattest, rest.y * 0.92f) << "the body did not squash";
    EXPECT_GT(widest, rest.x * 1.05f) << "a squash spreads the body as it flattens";
    EXPECT_EQ(floatingNumbers(damage), before + 1) << "the damage did not float up";
    runFrames(30);
    EXPECT_EQ(body.localScale(), rest) << "the body is back in its shape";
}

}  // namespace
