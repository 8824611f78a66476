// Where a frame's time went: measured per system and for the scene's own phases only while asked for.
// No figure is held to a speed: the checks are ones the clock's order guarantees on any machine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "EngineFixture.h"

namespace {
using SteadyClock = std::chrono::steady_clock;

// Times its own render call on the engine's clock. The engine's figure for the system encloses that
// call, so it can be no less; a sleep lasts at least what it asks for, so the slow system has a floor.
struct TimedRender : engine::EngineSystem {
    explicit TimedRender(std::chrono::milliseconds sleep) : nap(sleep) {}
    void render(engine::Scene&) override {
        const auto t0 = SteadyClock::now();
        if (nap.count() > 0) std::this_thread::sleep_for(nap);
        inside += std::chrono::duration<double>(SteadyClock::now() - t0).count();
    }
    std::chrono::milliseconds nap;
    double inside = 0;  // [s]
};
}  // namespace

TEST_F(EngineTest, PhaseTimesAreMeasuredPerSystemOnlyWhileAskedFor) {
    writeScenes({{"s", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe"}]}]})"}});
    start();
    TimedRender slow(std::chrono::milliseconds(20));
    TimedRender idle(std::chrono::milliseconds(0));
    eng->addSystem(&slow);
    eng->addSystem(&idle);
    frames(1);
    EXPECT_EQ(eng->lastSystemSeconds(&slow), 0.0) << "not measured unless asked";
    eng->setPhaseTiming(true);
    slow.inside = idle.inside = 0;
    const auto t0 = SteadyClock::now();
    frames(1);
    const double frame = std::chrono::duration<double>(SteadyClock::now() - t0).count();
    EXPECT_GE(eng->lastSystemSeconds(&slow), 0.020);
    EXPECT_GE(eng->lastSystemSeconds(&slow), slow.inside);
    EXPECT_GE(eng->lastSystemSeconds(&idle), idle.inside);
    // The figures cover parts of the frame that do not overlap, so together they fit in it: a system
    // charged with another's time (or a running total) would add up to more than the frame took.
    EXPECT_LE(eng->lastSystemSeconds(&slow) + eng->lastSystemSeconds(&idle) + eng->lastLogicSeconds(), frame);
    EXPECT_GT(eng->lastLogicSeconds(), 0.0);
    EXPECT_EQ(eng->lastSystemSeconds(nullptr), 0.0);
    eng->removeSystem(&slow);
    eng->removeSystem(&idle);
}
