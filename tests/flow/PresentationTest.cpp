// The presentation helpers on objects of the running first arena: the start control's pulse, objects that
// hide or go away on time, and sound objects that clean up after themselves.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/FlowFixture.h"
#include "platform/ui/Image.h"
#include "presentation/AlphaText.h"
#include "presentation/ObjectAssist.h"
#include "presentation/SoundAssist.h"

namespace flowtest {
namespace {

using PresentationTest = FlowFixture;

// Two conditions must hold together: the alpha has to be above zero for half of the frames, and
// its highest value has to reach 0.9. A constant glow fails the first and a faint one the second.
TEST_F(PresentationTest, TheStartControlsGlowPulsesOncePerTwoSecondsHalfVisibleHalfNot) {
    loadArena();
    auto* pulse = component<game::AlphaText>("Hud/Start/StartGlow");
    auto* glow = component<engine::Image>("Hud/Start/StartGlow");
    ASSERT_TRUE(pulse && glow);
    // A phase that advances by about pi radians a second completes 2 * pi in 2 s, so the 240
    // frames below cover two whole pulses.
    ASSERT_NEAR(pulse->speedFade, 3.14159f, 1e-4);
    int visible = 0, frames = 0;
    float peak = 0;
    for (; frames < 240; ++frames) {  // 4 s: two pulses
        runFrames(1);
        if (glow->color.a > 0) ++visible;
        peak = std::max(peak, glow->color.a);
    }
    // Half of 240 is 120, so 117 to 123 visible frames pass. The margin absorbs frames that land
    // close to a zero crossing.
    EXPECT_NEAR(visible, frames / 2, 3);
    EXPECT_NEAR(peak, 0.9f, 0.01f);
    EXPECT_EQ(glow->color.r, pulse->color.r);

    // Game time: while paused the pulse stands still.
    engine::setTimeScale(0.0f);
    // Read after the scale drops to zero and before more frames run. The 30 frames that follow are
    // half a second, a quarter of a pulse.
    float held = glow->color.a;
    runFrames(30);
    EXPECT_EQ(glow->color.a, held);
    engine::setTimeScale(1.0f);
}

// Keeps the last spawned object both as a raw pointer and as a checked reference. The reference
// tells whether the object still exists, so it must be asked before the pointer is used.
class HelperTest : public FlowFixture {
protected:
    // An object of the arena with one helper, its fields set before it comes to life.
    template <class T, class Setup>
    T* spawn(Setup&& setup, bool active = true) {
        // The order matters: the component is added and configured first and the object activated
        // last, so start and activation handling already see the fields from setup.
        engine::GameObject* o = scene().createObject("Helper");
        T* helper = o->addComponent<T>();
        setup(*helper);
        if (!active) o->setActive(false);
        scene().activate(*o);
        object_ = o;
        objectRef_ = o;
        return helper;
    }
    bool alive() const { return static_cast<bool>(objectRef_); }
    // The reference is tested first, and the short circuit keeps object_ from being dereferenced
    // once the object is destroyed.
    bool shown() const { return objectRef_ && object_->activeSelf(); }
    engine::GameObject* object_ = nullptr;
    engine::Ref<engine::GameObject> objectRef_;
};

TEST_F(HelperTest, HideActionHidesAfterItsRealTimeEvenWhilePausedAndAgainAfterReactivation) {
    loadArena();
    spawn<game::ObjectAssist>([](game::ObjectAssist& a) {
        a.Action = 1;
        a.OnStart = true;
        a.OnActivate = true;
        a.FalseTime = 1.0f;
    });
    engine::setTimeScale(0.0f);
    // 0.9 s and then 1.1 s bracket the FalseTime of 1 s. Game time is frozen throughout, so the
    // wait can only be running on real time.
    runSeconds(0.9);
    EXPECT_TRUE(shown());
    runSeconds(0.2);
    EXPECT_FALSE(shown());
    engine::setTimeScale(1.0f);

    // OnActivate is set, so switching the object on again starts a fresh full wait, bracketed the
    // same way.
    object_->setActive(true);
    runSeconds(0.9);
    EXPECT_TRUE(shown());
    runSeconds(0.2);
    EXPECT_FALSE(shown());
}

TEST_F(HelperTest, TimerResetActionRunsOnlyOnActivation) {
    loadArena();
    difficulty().SpownTimerValue = 1.5f;
    auto* assist = spawn<game::ObjectAssist>([](game::ObjectAssist& a) {
        a.Action = 2;
        a.OnStart = true;
        a.OnActivate = false;
        a.FalseTime2 = 0.5f;
        a.TimerValue = 3.25f;
    });
    // Twice the FalseTime2 of 0.5 s, so a wait begun on the first frame would have ended by now.
    runSeconds(1.0);
    EXPECT_TRUE(shown()) << "on the first frame alone it does nothing";
    EXPECT_EQ(difficulty().SpownTimerValue, 1.5f);

    // The flag alone triggers nothing; the object has to go off and on again to be activated with
    // it set.
    assist->OnActivate = true;
    object_->setActive(false);
    object_->setActive(true);
    // Set back after the activation, so the 3.25 found at the end must have been written during
    // the wait that follows.
    difficulty().SpownTimerValue = 1.5f;
    runSeconds(0.4);
    EXPECT_TRUE(shown());
    runSeconds(0.2);
    EXPECT_FALSE(shown());
    EXPECT_EQ(difficulty().SpownTimerValue, 3.25f);
}

TEST_F(HelperTest, DestructionOfBothHelpersCountsGameTime) {
    struct Case {
        const char* name;
        bool sound;
    };
    for (Case c : {Case{"ObjectAssist", false}, Case{"SoundAssist", true}}) {
        SCOPED_TRACE(c.name);
        loadArena();
        if (c.sound) {
            spawn<game::SoundAssist>([](game::SoundAssist& a) { a.DestroyTime = 1.0f; });
        } else {
            spawn<game::ObjectAssist>([](game::ObjectAssist& a) {
                a.Action = 0;
                a.DestroyTime = 1.0f;
            });
        }
        // Game time adds up to 0.5 + 0 + 0.4 = 0.9 s at the last check that the object is alive,
        // and to 1.1 s at the end. Counted in real time, the removal would come during the 2 s
        // pause.
        runSeconds(0.5);
        engine::setTimeScale(0.0f);
        runSeconds(2.0);
        EXPECT_TRUE(alive()) << "a paused game does not bring the removal closer";
        engine::setTimeScale(1.0f);
        runSeconds(0.4);
        EXPECT_TRUE(alive());
        runSeconds(0.2);
        EXPECT_FALSE(alive());
    }
}

}  // namespace
}  // namespace flowtest
