// Input as the platform delivers it: touch phases per frame, keys and axes, the back key, and UI
// presses that click a button only when the finger lifts over it.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "Probe.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

namespace {
const char* kUiScene = R"({"objects": [
  {"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": 2, "name": "Play", "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [0, 0], "size": [960, 540]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": "@Target#Probe", "op": "Bump"}]}}]}]},
  {"id": 3, "name": "Target", "components": [{"type": "Probe"}]}
]})";
}

class InputTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        writeScenes({{"s", kUiScene}});
        start();
        eng->addSystem(&input);
        input.setScreenSize({1280, 720});
    }
    void TearDown() override {
        eng->removeSystem(&input);
        EngineTest::TearDown();
    }
    engine::InputSystem input;
};

TEST_F(InputTest, TheStandInNeverHidesTheProgramsInputSystem) {
    EXPECT_EQ(engine::inputSystem(), &input);
    EXPECT_EQ(&engine::input(), &input);
}

TEST_F(InputTest, TouchPhasesFollowTheFingerFrameByFrame) {
    // Window pixels have y down; touches have y up from the bottom of the screen. The finger lands
    // beside the button, on the game.
    input.fingerDown(3, {1100, 100});
    frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(input.touch(0).position, (engine::Vec2{1100, 620}));
    input.fingerMove(3, {1130, 90});
    input.fingerMove(3, {1150, 80});
    frames(1);
    EXPECT_EQ(input.touch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(input.touch(0).deltaPosition, (engine::Vec2{50, 20})) << "moves within one frame add up";
    frames(1);
    EXPECT_EQ(input.touch(0).phase, engine::TouchPhase::Stationary);
    input.fingerUp(3, {1150, 80});
    frames(1);
    EXPECT_EQ(input.touch(0).phase, engine::TouchPhase::Ended);
    frames(1);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, AFingerThatLandsOnTheInterfaceIsNotTheGamesTouch) {
    input.fingerDown(1, {100, 700});  // on the button
    frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    input.fingerDown(2, {1100, 100});  // beside it
    frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 2);
    // Sliding off the button does not hand the finger to the game.
    input.fingerMove(1, {1200, 50});
    frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 2);
    input.fingerUp(1, {1200, 50});
    input.fingerUp(2, {1100, 100});
    frames(2);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, KeysMakeAxesAndTheBackKeyCountsOnItsFirstFrameOnly) {
    input.keyDown(engine::Key::Left);
    input.keyDown(engine::Key::W);
    input.keyDown(engine::Key::Escape);
    frames(1);
    EXPECT_EQ(input.axis("Horizontal"), -1.0f);
    EXPECT_EQ(input.axis("Vertical"), 1.0f);
    EXPECT_TRUE(input.backPressed());
    frames(1);
    EXPECT_FALSE(input.backPressed()) << "held, not pressed again";
    input.keyDown(engine::Key::Right);  // both directions held cancel out, and the stick takes over
    input.gamepadStick(0.1f, -0.5f);
    EXPECT_EQ(input.axis("Horizontal"), 0.0f) << "inside the dead zone";
    input.keyUp(engine::Key::W);
    EXPECT_EQ(input.axis("Vertical"), -0.5f);
    EXPECT_FALSE(input.button("Jump"));
    input.gamepadSouth(true);
    EXPECT_TRUE(input.button("Jump"));
}

TEST_F(InputTest, AButtonClicksWhenTheFingerLiftsOverIt) {
    auto* target = scene().find("Target")->getComponent<probe::Probe>();
    // The button covers the lower-left quarter of the screen.
    input.fingerDown(0, {100, 600});
    frames(1);
    EXPECT_EQ(input.pressedButton(), scene().find("Canvas/Play")->getComponent<engine::Button>());
    EXPECT_EQ(target->called, 0) << "a press alone does not click";
    input.fingerUp(0, {120, 610});
    frames(1);
    EXPECT_EQ(target->called, 1);

    // Sliding off before lifting cancels the click.
    input.fingerDown(0, {100, 600});
    frames(1);
    input.fingerMove(0, {1200, 100});
    input.fingerUp(0, {1200, 100});
    frames(1);
    EXPECT_EQ(target->called, 1);
    EXPECT_EQ(input.uiPresses(), 2);
}

// The look for the element under a finger passes subtrees without a UiRect, so it must follow UI
// elements wherever they go at run time: moved under a world object and back, made late deep under one,
// destroyed.
TEST_F(InputTest, TheElementUnderAFingerIsFoundWhereverItIsMoved) {
    const engine::Vec2 onPlay{100, 20};
    engine::GameObject* play = scene().find("Canvas/Play");
    engine::GameObject* target = scene().find("Target");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(input.uiElementAt(scene(), onPlay), play);
    EXPECT_EQ(input.uiElementAt(scene(), {1100, 620}), nullptr) << "beside it";

    play->transform().setParent(target, false);
    EXPECT_EQ(input.uiElementAt(scene(), onPlay), play) << "under a world object";
    play->transform().setParent(scene().find("Canvas"), false);
    EXPECT_EQ(input.uiElementAt(scene(), onPlay), play) << "back under its canvas";

    scene().destroy(play);
    frames(1);
    EXPECT_EQ(input.uiElementAt(scene(), onPlay), nullptr) << "destroyed";

    engine::GameObject* holder = scene().createObject("Holder", target);
    engine::GameObject* late = scene().createObject("Late", holder);
    auto* rect = late->addComponent<engine::UiRect>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->size = {200, 200};
    late->addComponent<engine::Image>();
    scene().activate(*holder);
    EXPECT_EQ(input.uiElementAt(scene(), onPlay), late) << "made late, two levels under a world object";
    scene().destroy(holder);
    frames(1);
    EXPECT_EQ(input.uiElementAt(scene(), onPlay), nullptr);
    EXPECT_EQ(target->uiRectsBelow(), 0u) << "what went is no longer counted";
    EXPECT_EQ(scene().find("Canvas")->uiRectsBelow(), 0u);
}
