// Where a frame's time went: measured per system and for the scene's own phases only while asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "EngineFixture.h"

namespace {
// A sleep lasts at least what it asks for, so the slow system's time has a floor whatever the load;
// 20 ms is far above what a loaded machine takes from the idle system's empty calls in one frame.
struct SlowRender : engine::EngineSystem {
    void render(engine::Scene&) override { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
};
struct Idle : engine::EngineSystem {};
}  // namespace

TEST_F(EngineTest, PhaseTimesAreMeasuredPerSystemOnlyWhileAskedFor) {
    writeScenes({{"s", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe"}]}]})"}});
    start();
    SlowRender slow;
    Idle idle;
    eng->addSystem(&slow);
    eng->addSystem(&idle);
    frames(1);
    EXPECT_EQ(eng->lastSystemSeconds(&slow), 0.0) << "not measured unless asked";
    eng->setPhaseTiming(true);
    frames(1);
    EXPECT_GE(eng->lastSystemSeconds(&slow), 0.020);
    EXPECT_LT(eng->lastSystemSeconds(&idle), eng->lastSystemSeconds(&slow));
    EXPECT_GT(eng->lastLogicSeconds(), 0.0);
    EXPECT_EQ(eng->lastSystemSeconds(nullptr), 0.0);
    eng->removeSystem(&slow);
    eng->removeSystem(&idle);
}
