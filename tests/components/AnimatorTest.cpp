// The animator against a small menu controller: state entry at t = 0, events and tracks at their times,
// parameter transitions, paused and real-time states, and the checks the controller loader makes.
#include <gtest/gtest.h>

#include <functional>

#include "ComponentFixture.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Assets.h"
#include "platform/ui/Text.h"

using components_test::Pulse;

namespace {

// Targets are paths relative to the animator's own object: "Panel/Title" is a grandchild, and
// "#Pulse" with no path is the Pulse beside the animator. Show therefore bumps Menu's Pulse by 2
// while Blink bumps Title's by 1. Show leads to Shown by its "next" entry, not by a transition,
// and no transition leads to Blink, so tests reach it through play().
constexpr const char* kMenuController = R"({
  "parameters": {"open": false, "hide": false},
  "defaultState": "Hidden",
  "states": {
    "Hidden": {"length": 0, "tracks": [{"target": "Panel", "property": "active", "keys": [[0, false]]}]},
    "Show": {"length": 1, "next": "Shown",
      "tracks": [
        {"target": "Panel", "property": "active", "keys": [[0, true]]},
        {"target": "Panel/Title", "property": "alpha", "keys": [[0, 0], [1, 1]]},
        {"target": "Panel/Title", "property": "Pulse.glowing", "keys": [[0, false], [0.5, true]]}],
      "events": [
        {"t": 0.5, "setActive": ["Panel/Close", true]},
        {"t": 1, "call": {"target": "#Pulse", "op": "Bump", "arg": 2}}]},
    "Shown": {"length": 0},
    "Blink": {"length": 0.2, "loop": true, "realTime": true,
      "tracks": [{"target": "Panel/Title", "property": "Pulse.level", "keys": [[0, 0], [0.2, 1]]}],
      "events": [
        {"t": 0, "set": ["Panel/Title#Pulse.steps", 7]},
        {"t": 0.1, "call": {"target": "Panel/Title#Pulse", "op": "Bump", "arg": 1}}]}
  },
  "transitions": [
    {"from": "Hidden", "to": "Show", "when": {"open": true}},
    {"from": "Shown", "to": "Hidden", "when": {"open": false}},
    {"from": "any", "to": "Hidden", "when": {"hide": true}}
  ]
})";

// Panel is not switched off here, so finding it inactive after loading is the work of Hidden's
// track. Close does start inactive, which leaves the event at 0.5 s to turn it on. Title's unequal
// colour channels would show an alpha track that disturbed the other three.
constexpr const char* kMenuScene = R"(
  {"id": 1, "name": "Menu", "components": [
     {"type": "Animator", "fields": {"controller": "animation:menu"}}, {"type": "Pulse"}],
   "children": [{"id": 2, "name": "Panel", "children": [
     {"id": 3, "name": "Title", "components": [
        {"type": "Text", "fields": {"text": "Paused", "color": [1, 0.5, 0.25, 1]}}, {"type": "Pulse"}]},
     {"id": 4, "name": "Close", "active": false}]}]})";

class AnimatorTest : public components_test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // The controller has to be on disk before the scene loads, because the scene's
        // "animation:menu" reference resolves to it.
        assets.write("animations/menu.json", kMenuController);
        load(kMenuScene);
    }

    engine::Animator& animator() { return component<engine::Animator>("Menu"); }

    // Runs frames while the animator stays in the state, calling check after each; returns the count.
    int runWhileIn(std::string_view state, const std::function<void()>& check) {
        int n = 0;
        // The cap ends the loop if the state is never left, so a stuck animator fails an
        // expectation instead of hanging the run.
        while (animator().currentState() == state && n < 1000) {
            frames(1);
            ++n;
            // The frame that leaves the state is counted but not checked, since stateTime() then
            // belongs to the next state. A state left on frame 60 gives 59 checks and a result of
            // 60.
            if (animator().currentState() == state) check();
        }
        return n;
    }
};

TEST_F(AnimatorTest, TheDefaultStateIsSampledWhenTheSceneLoads) {
    EXPECT_EQ(animator().currentState(), "Hidden");
    EXPECT_FALSE(object("Menu/Panel").activeSelf());
}

TEST_F(AnimatorTest, PlaySamplesTimeZeroAtOnceAndEventsFireOnTheFrameTheirTimeIsReached) {
    engine::GameObject& close = object("Menu/Panel/Close");
    Pulse& ownPulse = component<Pulse>("Menu");

    animator().play("Show");
    EXPECT_TRUE(object("Menu/Panel").activeSelf()) << "the t = 0 key applies before play() returns";
    EXPECT_FALSE(close.activeSelf());

    // The comparison uses the animator's own time, so rounding in the summed frame times cannot
    // shift the expected frame. The event at t = 1 falls on the frame that enters Shown, hence no
    // bumps while Show is still current.
    const int shown = runWhileIn("Show", [&] {
        EXPECT_EQ(close.activeSelf(), animator().stateTime() >= 0.5f) << "at " << animator().stateTime();
        EXPECT_EQ(ownPulse.bumps, 0);
    });
    // One second of 1/60 s frames, with one frame of slack for rounding in the sum.
    EXPECT_NEAR(shown, 60, 1);
    EXPECT_EQ(animator().currentState(), "Shown");
    EXPECT_TRUE(close.activeSelf());
    // The end event fired once, its whole-number argument reaching a float operation intact.
    EXPECT_EQ(ownPulse.bumps, 1);
    EXPECT_FLOAT_EQ(ownPulse.bumped, 2.0f);
}

TEST_F(AnimatorTest, AnAlphaTrackInterpolatesTheTextAlphaAndKeepsItsColour) {
    auto& text = component<engine::Text>("Menu/Panel/Title");
    animator().play("Show");
    EXPECT_FLOAT_EQ(text.color.a, 0.0f);
    // The keys run from 0 at 0 s to 1 at 1 s, so alpha equals the state time: 0.25 at 0.25 s.
    runWhileIn("Show", [&] { EXPECT_NEAR(text.color.a, animator().stateTime(), 1e-4f); });
    // The leaving frame must still write the last key, although it oversteps the end. Shown has no
    // tracks, so the value then stays.
    EXPECT_FLOAT_EQ(text.color.a, 1.0f);
    EXPECT_EQ(text.color, (engine::Color{1, 0.5f, 0.25f, 1}));
}

TEST_F(AnimatorTest, AFieldTrackStepsABehavioursBool) {
    Pulse& pulse = component<Pulse>("Menu/Panel/Title");
    // Starts opposite to the first key, so that the write on entry can be seen.
    pulse.glowing = true;
    animator().play("Show");
    EXPECT_FALSE(pulse.glowing) << "the first key is written on entry";
    int flips = 0;
    bool last = false;
    runWhileIn("Show", [&] {
        EXPECT_EQ(pulse.glowing, animator().stateTime() >= 0.5f) << "at " << animator().stateTime();
        // Adds one whenever the value differs from the previous frame's. A total of 1 means a
        // single step from false to true, with no flicker around the key.
        flips += pulse.glowing != last;
        last = pulse.glowing;
    });
    EXPECT_EQ(flips, 1);
}

TEST_F(AnimatorTest, ABoolParameterDrivesTheTransitions) {
    animator().setBool("open", true);
    EXPECT_EQ(animator().currentState(), "Hidden") << "transitions are checked in the frame";
    frames(1);
    EXPECT_EQ(animator().currentState(), "Show");
    // The frame that takes the transition does not also advance the new state.
    EXPECT_FLOAT_EQ(animator().stateTime(), 0.0f);
    EXPECT_TRUE(object("Menu/Panel").activeSelf());

    // 65 frames are about 1.08 s, enough to pass Show's one second and follow its "next" entry.
    frames(65);
    EXPECT_EQ(animator().currentState(), "Shown") << "open still holds, but only Hidden leads to Show";
    EXPECT_TRUE(animator().getBool("open"));

    animator().setBool("open", false);
    frames(1);
    EXPECT_EQ(animator().currentState(), "Hidden");
    EXPECT_FALSE(object("Menu/Panel").activeSelf());
}

TEST_F(AnimatorTest, APausedGameFreezesGameTimeStatesButNotRealTimeOnes) {
    // With a time scale of 0, game time stands still while frames still carry real time, which
    // Blink runs on.
    eng->clock().timeScale = 0;
    animator().play("Show");
    frames(10);
    EXPECT_EQ(animator().currentState(), "Show");
    EXPECT_FLOAT_EQ(animator().stateTime(), 0.0f);

    Pulse& pulse = component<Pulse>("Menu/Panel/Title");
    animator().play("Blink");
    EXPECT_EQ(pulse.steps, 7) << "a t = 0 event fires on entry";
    // Cleared so that a later 7 can only come from the next lap's event.
    pulse.steps = 0;
    frames(1, 0.05f);
    EXPECT_NEAR(animator().stateTime(), 0.05f, 1e-5f);
    // The level runs from 0 to 1 over 0.2 s, so 0.05 s gives 0.25.
    EXPECT_NEAR(pulse.level, 0.25f, 1e-4f);
    frames(1, 0.08f);
    EXPECT_EQ(pulse.bumps, 1) << "0.1 lies in (0.05, 0.13]";
    frames(1, 0.09f);  // 0.22: round the 0.2 s loop, keeping the 0.02 beyond it
    EXPECT_NEAR(animator().stateTime(), 0.02f, 1e-5f);
    EXPECT_NEAR(pulse.level, 0.1f, 1e-4f);
    EXPECT_EQ(pulse.steps, 7) << "the new lap fired its t = 0 event";
    // The new lap has only reached 0.02 s, short of the event at 0.1 s. The next frame takes it to
    // 0.11 s and the count to 2.
    EXPECT_EQ(pulse.bumps, 1);
    frames(1, 0.09f);
    EXPECT_EQ(pulse.bumps, 2) << "the t = 0.1 event fires once per lap";
    EXPECT_TRUE(animator().isPlaying());
}

TEST_F(AnimatorTest, AnAnyStateTransitionDoesNotReenterItsTargetAndAnEndedStateStopsWriting) {
    animator().play("Show");
    frames(2);
    animator().setBool("hide", true);
    frames(1);
    EXPECT_EQ(animator().currentState(), "Hidden");
    EXPECT_FALSE(object("Menu/Panel").activeSelf());
    frames(1);
    EXPECT_FALSE(animator().isPlaying()) << "Hidden is 0 s long and has ended";
    // Switched on by hand against Hidden's track. Either a further write by the ended state or a
    // fresh entry through the "any" transition would switch it off again.
    object("Menu/Panel").setActive(true);
    frames(3);
    EXPECT_TRUE(object("Menu/Panel").activeSelf()) << "hide still holds, but Hidden is not entered again";
}

TEST_F(AnimatorTest, PlayWhileSwitchedOffPicksTheStateItStartsInWhenSwitchedOn) {
    object("Menu").setActive(false);
    animator().play("Show");
    EXPECT_FALSE(object("Menu/Panel").activeSelf());
    // No frame runs after this, so Show must be entered and its first keys written during the
    // activation itself.
    object("Menu").setActive(true);
    EXPECT_EQ(animator().currentState(), "Show");
    EXPECT_TRUE(object("Menu/Panel").activeSelf());
}

TEST_F(AnimatorTest, AnUnknownStateIsLoggedAndChangesNothing) {
    animator().play("Show");
    // Moves the time off zero, so that a restart of Show would be noticed.
    frames(3);
    const float t = animator().stateTime();
    animator().play("Nope");
    EXPECT_EQ(animator().currentState(), "Show");
    EXPECT_FLOAT_EQ(animator().stateTime(), t);
    EXPECT_EQ(engine::log::count(engine::log::Level::Warning, "no state 'Nope'"), 1);
}

struct BrokenController {
    const char* what;
    const char* json;
    std::vector<const char*> expected;  // pieces the one error line must contain
};

// The rows are checked without a scene, so a target such as "X" need not exist, while component
// types, fields, operations and argument types are still verified. An event beyond the length is
// refused, as with 2 s in a 1 s state, but one exactly at the end is allowed, as the menu's Show
// has.
const BrokenController kBroken[] = {
    {"missing default state", R"({"defaultState": "Nope", "states": {"A": {"length": 1}}})",
     {"defaultState", "state 'Nope' does not exist"}},
    {"unknown next state", R"({"defaultState": "A", "states": {"A": {"length": 1, "next": "B"}}})",
     {"state 'A'", "next state 'B' does not exist"}},
    {"unknown key", R"({"defaultState": "A", "states": {"A": {"lenght": 1}}})", {"state 'A'", "unknown key 'lenght'"}},
    {"looping without length", R"({"defaultState": "A", "states": {"A": {"length": 0, "loop": true}}})",
     {"state 'A'", "looping state needs a length"}},
    {"keys out of order",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "tracks": [{"target": "X", "property": "alpha", "keys": [[0.5, 1], [0.2, 0]]}]}}})",
     {"state 'A' track 0", "'X' alpha", "key 1", "before the previous"}},
    {"unknown property",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "tracks": [{"property": "opacity", "keys": [[0, 1]]}]}}})",
     {"track 0", "unknown property 'opacity'"}},
    {"unknown component field",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "tracks": [{"property": "Pulse.glow", "keys": [[0, true]]}]}}})",
     {"track 0", "Pulse has no field 'glow'"}},
    {"bool keys on a number field",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "tracks": [{"property": "Pulse.level", "keys": [[0, true]]}]}}})",
     {"track 0", "Pulse.level is a number field"}},
    {"unknown component type",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "tracks": [{"property": "Nope.x", "keys": [[0, 1]]}]}}})",
     {"track 0", "unknown component type 'Nope'"}},
    {"colour of the wrong width",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "tracks": [{"property": "color", "keys": [[0, [1, 1, 1]]]}]}}})",
     {"track 0", "key 0", "[r, g, b, a]"}},
    {"event past the end",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "events": [{"t": 2, "setActive": ["X", true]}]}}})",
     {"state 'A' event 0", "outside the state's length"}},
    {"absolute event path",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "events": [{"t": 0, "setActive": ["@X", true]}]}}})",
     {"event 0", "relative"}},
    {"unknown operation",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "events": [{"t": 0, "call": {"target": "#Pulse", "op": "Jump"}}]}}})",
     {"event 0", "Pulse has no operation 'Jump'"}},
    {"operation given the wrong argument",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "events": [{"t": 0, "call": {"target": "#Pulse", "op": "Bump", "arg": "x"}}]}}})",
     {"event 0", "operation 'Bump' takes a different argument"}},
    {"a number set to a bool field",
     R"({"defaultState": "A", "states": {"A": {"length": 1, "events": [{"t": 0, "set": ["#Pulse.glowing", 1]}]}}})",
     {"event 0", "Pulse.glowing is a bool field"}},
    {"undeclared parameter",
     R"({"defaultState": "A", "states": {"A": {"length": 1}, "B": {"length": 1}}, "transitions": [{"from": "A", "to": "B", "when": {"open": true}}]})",
     {"transition 0", "parameter 'open' is not declared"}},
    {"not JSON", R"({"defaultState": )", {"not valid JSON"}},
};

class BrokenControllerTest : public components_test::ComponentTest,
                             public ::testing::WithParamInterface<BrokenController> {};

// A fresh library reads the file for each row, so no result carries over from an earlier one. An
// empty error would pass the newline check but fail the search for the file name.
TEST_P(BrokenControllerTest, StopsTheLoadWithOneLineNamingTheFileAndThePlace) {
    const BrokenController& c = GetParam();
    assets.write("animations/bad.json", c.json);
    engine::AssetLibrary library(assets.path());
    std::string error;
    EXPECT_EQ(library.findAnimation("bad", error), nullptr) << c.what;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    for (const char* piece : c.expected) EXPECT_NE(error.find(piece), std::string::npos) << c.what << ": " << error;
}

// Without a name generator the cases are numbered by their position in the table, so inserting a
// row renumbers those after it. The description in "what" identifies a row in the failure
// messages.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenControllerTest, ::testing::ValuesIn(kBroken));

}  // namespace
