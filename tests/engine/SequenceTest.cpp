// Timed sequences: game-time, real-time and one-frame waits, and dropping with the owner.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "Probe.h"

namespace {

// Each sequence writes to `log` as it passes its waits, so the tests can read off how far it got
// and in what order.
class Waiter : public engine::Behaviour {
public:
    std::vector<std::string> log;
    engine::Sequence game(double s) {
        log.push_back("game start");
        co_await engine::waitSeconds(s);
        log.push_back("game done");
    }
    engine::Sequence real(double s) {
        co_await engine::waitRealSeconds(s);
        log.push_back("real done");
    }
    engine::Sequence frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await engine::nextFrame();
            log.push_back("frame " + std::to_string(engine::clock().frame));
        }
    }
    // Switching the owner off drops the sequence while its body is running. The body still carries
    // on to its next co_await and ends there, so the last entry must not appear.
    engine::Sequence switchSelfOff() {
        co_await engine::nextFrame();
        gameObject().setActive(false);
        log.push_back("still running after switching off");
        co_await engine::nextFrame();
        log.push_back("never");
    }
};
TA_REGISTER_COMPONENT(Waiter);

const char* kScene = R"({"objects": [{"id": 1, "name": "W", "components": [{"type": "Waiter"}]}]})";

}  // namespace

class SequenceTest : public EngineTest {
protected:
    Waiter& waiter() { return *scene().find("W")->getComponent<Waiter>(); }
    // Returns how many frames it took, counting from 1, or -1 if the entry hasn't shown up within
    // the limit. A frame is run before the first look, so an entry that is already there gives 1
    // and not 0.
    int framesUntil(const std::string& entry, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (std::find(waiter().log.begin(), waiter().log.end(), entry) != waiter().log.end()) return i;
        }
        return -1;
    }
};

TEST_F(SequenceTest, RunsAtOnceToItsFirstWaitThenWakesOnTime) {
    writeScenes({{"s", kScene}});
    start();
    waiter().startSequence(waiter().game(2.0));
    EXPECT_EQ(waiter().log, (std::vector<std::string>{"game start"}));
    // 2.0 s in 120 frames means the fixture advances the clock by 1/60 s a frame. The frame counts
    // in the other tests rest on the same step.
    EXPECT_EQ(framesUntil("game done"), 120);
    EXPECT_EQ(scene().sequenceCount(), 0u);
}

TEST_F(SequenceTest, GameTimeStopsAtTimeScaleZeroAndRealTimeDoesNot) {
    writeScenes({{"s", kScene}});
    start();
    eng->clock().timeScale = 0;
    waiter().startSequence(waiter().game(1.0));
    waiter().startSequence(waiter().real(1.0));
    EXPECT_EQ(framesUntil("real done"), 60);
    frames(600);
    // The two entries are "game start" and "real done".
    EXPECT_EQ(waiter().log.size(), 2u) << "the game-time wait has not moved";
    eng->clock().timeScale = 2;
    // At scale 2 a frame carries 2/60 s of game time, so the full 1.0 s takes 30 frames. A smaller
    // count would mean that some of the wait had run off while time stood still.
    EXPECT_EQ(framesUntil("game done"), 30);
}

TEST_F(SequenceTest, NextFrameWaitsExactlyOneFrame) {
    writeScenes({{"s", kScene}});
    start();
    // Read before the sequence starts. Starting runs it up to its first wait in the current frame,
    // so the first entry belongs to the next one.
    int64_t now = eng->clock().frame;
    waiter().startSequence(waiter().frames(3));
    frames(3);
    EXPECT_EQ(waiter().log, (std::vector<std::string>{"frame " + std::to_string(now + 1), "frame " + std::to_string(now + 2),
                                                      "frame " + std::to_string(now + 3)}));
}

TEST_F(SequenceTest, DroppedWhenTheOwnerIsDeactivatedOrDestroyed) {
    writeScenes({{"s", kScene}});
    start();
    waiter().startSequence(waiter().game(0.5));
    scene().find("W")->setActive(false);
    EXPECT_EQ(scene().sequenceCount(), 0u);
    scene().find("W")->setActive(true);
    // Twice the 30 frames that the 0.5 s wait needs, so a sequence that had survived would have
    // logged "game done" by now.
    frames(60);
    EXPECT_EQ(waiter().log, (std::vector<std::string>{"game start"})) << "reactivation does not revive it";

    waiter().startSequence(waiter().real(0.5));
    engine::Ref<engine::GameObject> w(scene().find("W"));
    scene().destroy(w.get());
    // Checked before another frame runs: destroying the owner must drop the sequence at once. The
    // frames after it carry the clock past the time it would have woken.
    EXPECT_EQ(scene().sequenceCount(), 0u);
    frames(60);
}

TEST_F(SequenceTest, ASequenceSwitchingItsOwnerOffEndsAtItsNextWait) {
    writeScenes({{"s", kScene}});
    start();
    Waiter& w = waiter();
    w.startSequence(w.switchSelfOff());
    frames(5);
    EXPECT_EQ(w.log, (std::vector<std::string>{"still running after switching off"}));
    EXPECT_EQ(scene().sequenceCount(), 0u);
}

TEST_F(SequenceTest, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
    writeScenes({{"s", kScene}});
    start();
    scene().find("W")->setActive(false);
    waiter().startSequence(waiter().game(1));
    // game() logs before its first wait, so an empty log shows that not even its opening part ran.
    // Calling it just makes the sequence, and startSequence is what sets it going.
    EXPECT_TRUE(waiter().log.empty());
    EXPECT_EQ(engine::log::count(engine::log::Level::Warning, "timed sequence not started"), 1);
}
