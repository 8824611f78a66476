// Finger drags on the player's figure: the first finger's movement moves it one-to-one (100 px right is
// 1 unit along +z, 100 px up 1 unit along -x), a finger that rests or a second finger moves nothing, and
// nothing moves while the pause menu or the death panel is showing.
#include <gtest/gtest.h>

#include <string>

#include "MovementFixture.h"
#include "flow/DeathController.h"
#include "flow/PauseController.h"
#include "platform/scene/Scene.h"

namespace movetest {
namespace {

using engine::Vec2;
using engine::Vec3;

class Drags : public MovementFixture {
protected:
    void SetUp() override {
        MovementFixture::SetUp();
        runSeconds(0.5);  // the ball settles on the floor
    }

    // Window pixels have y downwards: a finger going up the screen has a negative window dy.
    Vec3 dragBy(Vec2 screenDelta, int finger = 0) {
        const Vec2 from = screenMiddle();
        input().fingerDown(finger, from);
        runFrames(1);
        const Vec3 before = player->transform().position();
        input().fingerMove(finger, {from.x + screenDelta.x, from.y - screenDelta.y});
        runFrames(1);
        const Vec3 moved = player->transform().position() - before;
        input().fingerUp(finger, {from.x + screenDelta.x, from.y - screenDelta.y});
        runFrames(1);
        return moved;
    }
};

TEST_F(Drags, TheFigureFollowsTheFirstFingerOneToOne) {
    ASSERT_FLOAT_EQ(drag->SpeedModifier, 0.01f);
    struct Case {
        const char* name;
        Vec2 screenDelta;  // [px] x right, y up
        Vec3 expected;
    };
    const Case cases[] = {
        {"100 px right", {100, 0}, {0, 0, 1}},
        {"100 px left", {-100, 0}, {0, 0, -1}},
        {"100 px up", {0, 100}, {-1, 0, 0}},
        {"50 px down and 30 px right", {30, -50}, {0.5f, 0, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 moved = dragBy(c.screenDelta);
        EXPECT_NEAR(moved.x, c.expected.x, 0.01f);
        EXPECT_NEAR(moved.y, 0.0f, 0.01f) << "the height does not change";
        EXPECT_NEAR(moved.z, c.expected.z, 0.01f);
        runSeconds(0.3);
    }
}

TEST_F(Drags, ARestingFingerOrASecondFingerMovesNothing) {
    const Vec2 a = screenMiddle();
    const Vec2 b{a.x + 200, a.y + 100};
    const Vec3 start = player->transform().position();
    input().fingerDown(0, a);
    runFrames(1);
    input().fingerDown(1, b);
    runSeconds(1.0);  // both fingers rest
    input().fingerMove(1, {b.x + 150, b.y - 80});
    runFrames(1);
    input().fingerMove(1, {b.x + 300, b.y});
    runFrames(1);
    EXPECT_LT((player->transform().position() - start).length(), 0.01f) << "only the first finger drags";

    // The first finger moving does move the figure, with the second one still down.
    input().fingerMove(0, {a.x + 100, a.y});
    runFrames(1);
    EXPECT_NEAR(player->transform().position().z - start.z, 1.0f, 0.01f);
    input().fingerUp(0, {a.x + 100, a.y});
    input().fingerUp(1, {b.x + 300, b.y});
    runFrames(1);
}

TEST_F(Drags, NothingMovesWhileThePauseMenuOrTheDeathPanelShows) {
    game::Gf* gf = game::Gf::master.get();
    game::PauseController* pause = gf->pauseController.get();
    game::DeathController* death = gf->deathController.get();
    ASSERT_TRUE(pause && death);
    // The scene's own panels where it has them, stand-ins where it does not yet.
    auto panelOf = [&](engine::Ref<engine::GameObject>& canvas, const char* name) {
        if (!canvas) {
            engine::GameObject* o = scene().createObject(name);
            scene().activate(*o);
            canvas = o;
        }
        return canvas.get();
    };
    engine::GameObject* pauseMenu = panelOf(pause->Canvas, "TestPauseMenu");
    engine::GameObject* deathPanel = panelOf(death->Canvas, "TestDeathPanel");
    ASSERT_TRUE(pauseMenu && deathPanel);

    struct Case {
        const char* name;
        bool pauseShows, deathShows;
        bool moves;
    };
    const Case cases[] = {
        {"neither showing", false, false, true},
        {"the pause menu showing", true, false, false},
        {"the death panel showing", false, true, false},
        {"both showing", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pauseMenu->setActive(c.pauseShows);
        deathPanel->setActive(c.deathShows);
        const Vec3 moved = dragBy({100, 0});
        EXPECT_NEAR(moved.z, c.moves ? 1.0f : 0.0f, 0.01f);
    }
}

TEST_F(Drags, ASwitchedOffDragMovesNothing) {
    drag->setEnabled(false);
    EXPECT_NEAR(dragBy({100, 0}).z, 0.0f, 0.01f);
    drag->setEnabled(true);
    runFrames(1);
    EXPECT_NEAR(dragBy({100, 0}).z, 1.0f, 0.01f);
}

TEST_F(Drags, AFingerOnTheJoystickBelongsToTheJoystick) {
    const engine::PixelRect r = background->rect();
    const Vec2 centre = windowPixelOnJoystick({-r.width / 2, r.height / 2});

    // A thumb that pressed the joystick and slides 100 px right steers the ball; it does not also carry
    // the figure a whole unit the way a drag on the arena does.
    input().fingerDown(0, centre);
    runFrames(1);
    Vec3 before = player->transform().position();
    input().fingerMove(0, {centre.x + 100, centre.y});
    runFrames(1);
    EXPECT_GT(joy->inputVector.x, 0.5f) << "the joystick took the slide";
    EXPECT_LT((player->transform().position() - before).length(), 0.2f) << "one frame of rolling, no drag";

    // With the thumb still on the joystick, a second finger on the arena is the game's first touch.
    const Vec2 a = screenMiddle();
    input().fingerDown(1, a);
    runFrames(1);
    before = player->transform().position();
    input().fingerMove(1, {a.x, a.y - 100});
    runFrames(1);
    const Vec3 moved = player->transform().position() - before;
    EXPECT_NEAR(moved.x, -1.0f, 0.2f) << "100 px up drags the figure one unit along -x";
    input().fingerUp(1, {a.x, a.y - 100});
    input().fingerUp(0, {centre.x + 100, centre.y});
    runFrames(1);
    EXPECT_EQ(joy->inputVector.length(), 0.0f);
}

}  // namespace
}  // namespace movetest
