// The on-screen joystick, pressed and dragged through the input system: the axes it gives across its
// background and beyond, the knob on its one-third ellipse, the release, and the platform axes that
// stand in while it reads 0.
#include <gtest/gtest.h>

#include <cmath>

#include "MovementFixture.h"
#include "platform/input/Input.h"

namespace movetest {
namespace {

using Joystick = MovementFixture;

TEST_F(Joystick, PressAndDragGiveAxesAndPutTheKnobOnTheThirdEllipse) {
    const engine::PixelRect r = background->rect();
    ASSERT_GT(r.width, 0);
    ASSERT_GT(r.height, 0);
    ASSERT_EQ(background->pivot.x, 1.0f) << "the joystick's maths needs the pivot at the lower-right corner";
    ASSERT_EQ(background->pivot.y, 0.0f);
    const float w = r.width, h = r.height;

    struct Case {
        const char* name;
        engine::Vec2 local;  // from the pivot, as fractions of the background's size
        float x, z;          // the expected axis vector
    };
    const Case cases[] = {
        {"the exact centre", {-0.5f, 0.5f}, 0, 0},
        {"halfway right", {-0.25f, 0.5f}, 0.5f, 0},
        {"halfway down", {-0.5f, 0.25f}, 0, -0.5f},
        {"up and left, inside the circle", {-0.75f, 0.625f}, -0.5f, 0.25f},
        {"the upper-right corner, scaled back to length 1", {-0.001f, 0.999f}, 0.7071f, 0.7071f},
        {"the left edge", {-1.0f, 0.5f}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Vec2 at = windowPixelOnJoystick({c.local.x * w, c.local.y * h});
        input().fingerDown(1, at);
        runFrames(1);
        EXPECT_NEAR(joy->inputVector.x, c.x, 2e-3f);
        EXPECT_EQ(joy->inputVector.y, 0.0f);
        EXPECT_NEAR(joy->inputVector.z, c.z, 2e-3f);
        EXPECT_LE(joy->inputVector.length(), 1.0f + 1e-5f);
        EXPECT_NEAR(knob->anchoredPosition.x, joy->inputVector.x * w / 3, 1e-3f);
        EXPECT_NEAR(knob->anchoredPosition.y, joy->inputVector.z * h / 3, 1e-3f);
        input().fingerUp(1, at);
        runFrames(1);
    }
}

TEST_F(Joystick, ADragFarOutsideKeepsLengthOneAndTheKnobOnTheEllipse) {
    const engine::PixelRect r = background->rect();
    const engine::Vec2 centre = windowPixelOnJoystick({-r.width / 2, r.height / 2});
    // Once the finger went down on the joystick, the joystick follows it wherever it goes.
    struct Case {
        const char* name;
        engine::Vec2 reference;  // where the finger ends up, on the reference screen
    };
    const Case cases[] = {
        {"far to the upper right", {1800, 1000}},
        {"straight up off the screen's top half", {r.x + r.width / 2, 1060}},
        {"far to the right at the centre's height", {1900, r.y + r.height / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input().fingerDown(2, centre);
        runFrames(1);
        input().fingerMove(2, windowPixelOfReference(c.reference));
        runFrames(1);
        EXPECT_NEAR(joy->inputVector.length(), 1.0f, 1e-5f);
        const float ex = knob->anchoredPosition.x / (r.width / 3);
        const float ez = knob->anchoredPosition.y / (r.height / 3);
        EXPECT_NEAR(ex * ex + ez * ez, 1.0f, 1e-4f) << "the knob sits on the one-third ellipse";
        EXPECT_GE(ex, 0.0f);
        EXPECT_GE(ez, 0.0f);
        input().fingerUp(2, windowPixelOfReference(c.reference));
        runFrames(1);
    }
}

TEST_F(Joystick, ReleaseZeroesTheAxesAndRecentresTheKnobInTheSameEvent) {
    const engine::PixelRect r = background->rect();
    const engine::Vec2 at = windowPixelOnJoystick({-r.width * 0.1f, r.height * 0.8f});
    input().fingerDown(3, at);
    runFrames(1);
    ASSERT_GT(joy->inputVector.length(), 0.5f);
    ASSERT_GT(knob->anchoredPosition.length(), 10.0f);

    input().fingerUp(3, at);
    runFrames(1);
    EXPECT_EQ(joy->inputVector.x, 0.0f);
    EXPECT_EQ(joy->inputVector.z, 0.0f);
    EXPECT_EQ(knob->anchoredPosition, (engine::Vec2{0, 0}));

    // The bound reset does the same.
    input().fingerDown(4, at);
    runFrames(1);
    ASSERT_GT(joy->inputVector.length(), 0.5f);
    joy->ResetJoy();
    EXPECT_EQ(joy->inputVector.length(), 0.0f);
    EXPECT_EQ(knob->anchoredPosition, (engine::Vec2{0, 0}));
    input().fingerUp(4, at);
    runFrames(1);
}

TEST_F(Joystick, ThePlatformAxesTakeOverExactlyWhileTheJoystickReadsZero) {
    const engine::PixelRect r = background->rect();
    input().keyDown(engine::Key::D);
    input().keyDown(engine::Key::S);
    runFrames(1);
    EXPECT_EQ(joy->Horizontal(), 1.0f) << "released joystick: the keys drive";
    EXPECT_EQ(joy->Vertical(), -1.0f);

    // Held at the exact centre the joystick reads 0 on both axes, so the keys still drive.
    const engine::Vec2 centre = windowPixelOnJoystick({-r.width / 2, r.height / 2});
    input().fingerDown(5, centre);
    runFrames(1);
    ASSERT_EQ(joy->inputVector.x, 0.0f);
    ASSERT_EQ(joy->inputVector.z, 0.0f);
    EXPECT_EQ(joy->Horizontal(), 1.0f);
    EXPECT_EQ(joy->Vertical(), -1.0f);

    // Straight up: the vertical axis is the joystick's, the horizontal one still the keys'.
    input().fingerMove(5, windowPixelOnJoystick({-r.width / 2, r.height * 0.75f}));
    runFrames(1);
    EXPECT_EQ(joy->Horizontal(), 1.0f);
    EXPECT_NEAR(joy->Vertical(), 0.5f, 2e-3f);

    input().fingerUp(5, centre);
    input().keyUp(engine::Key::D);
    input().keyUp(engine::Key::S);
    input().gamepadStick(-0.6f, 0.4f);
    runFrames(1);
    EXPECT_FLOAT_EQ(joy->Horizontal(), -0.6f) << "the game pad's stick is a platform axis too";
    EXPECT_FLOAT_EQ(joy->Vertical(), 0.4f);
    input().gamepadStick(0, 0);
    runFrames(1);
    EXPECT_EQ(joy->Horizontal(), 0.0f);
    EXPECT_EQ(joy->Vertical(), 0.0f);
}

}  // namespace
}  // namespace movetest
