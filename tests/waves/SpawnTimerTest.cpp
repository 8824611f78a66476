// The spawn timer and the cap: the interval shrinks in 32-bit steps to just below its floor, a full
// arena holds the difficulty but not the interval, and one tick fills every place it saw free.
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ArenaFixture.h"

namespace wavetest {
namespace {

using SpawnTimer = ArenaFixture;

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

TEST_F(SpawnTimer, IntervalShrinksIn32BitStepsAndStopsJustBelowItsFloor) {
    // What the ticks must show: the interval lowered by a 32-bit 0.2 at every tick while above 4.
    std::vector<float> expected;
    for (float v = 5.0f; expected.size() < 9;) {
        expected.push_back(v);
        if (v > 4.0f) v -= 0.2f;
    }

    startSpawning(first);
    // Forty seconds of waves would otherwise end the run (the cubes chase and drain the player), and a
    // death stops game time; this test is about the timer, not the fight.
    health->Health = 1e9f;
    std::vector<float> intervals;
    std::vector<double> tickTimes;
    while (intervals.size() < expected.size() && clock().realTime < 120) {
        const float interval = dc->NextSpownTimer;
        runFrames(1);
        if (dc->SpownTimerValue == 0.0f) {  // only a tick leaves the timer at 0
            intervals.push_back(interval);
            tickTimes.push_back(clock().gameTime);
        }
    }
    ASSERT_EQ(intervals.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(bits(intervals[i]), bits(expected[i])) << "tick " << i << ": " << intervals[i];

    EXPECT_EQ(intervals[0], 5.0f);
    EXPECT_NEAR(intervals[4], 4.2f, 1e-6f);
    EXPECT_GT(intervals[5], 4.0f) << "a hair above the floor, so it shrinks once more";
    EXPECT_NEAR(intervals[5], 4.000001f, 5e-7f);
    EXPECT_NEAR(intervals[6], 3.800001f, 5e-7f);
    EXPECT_EQ(bits(intervals[8]), bits(intervals[6])) << "below the floor it stays";

    // Time beyond the interval is dropped and the tick frame adds none: the next tick comes one
    // interval (rounded up to whole frames) plus the tick frame later.
    for (size_t i = 1; i < tickTimes.size(); ++i) {
        const double gap = tickTimes[i] - tickTimes[i - 1];
        EXPECT_GE(gap, intervals[i] + testsupport::kFrameSeconds - 1e-4) << i;
        EXPECT_LE(gap, intervals[i] + 2 * testsupport::kFrameSeconds + 1e-4) << i;
    }
}

struct CapCase {
    const char* name;
    int32_t activeEnemies;
    int32_t cap;
    int32_t activeSpownPoints;
    int ticks;
    int64_t cubes;         // created over all ticks
    int32_t counterAfter;  // DifficultyLevelCounter, from 2
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class SpawnCap : public ArenaFixture, public ::testing::WithParamInterface<CapCase> {};

TEST_P(SpawnCap, TicksFillThePlacesTheArenaHadBeforeTheTick) {
    const CapCase& c = GetParam();
    startSpawning(first);
    gf->CurrentActiveEnemies = c.activeEnemies;
    gf->MaxActiveEnemies = c.cap;
    dc->ActiveSpownPoints = c.activeSpownPoints;
    dc->DifficultyLevelCounter = 2;
    float interval = dc->NextSpownTimer;
    for (int i = 0; i < c.ticks; ++i) {
        tick();
        interval -= 0.2f;
        EXPECT_EQ(bits(dc->NextSpownTimer), bits(interval)) << "tick " << i << ": the interval shrinks regardless";
    }
    EXPECT_EQ(newCubes(), c.cubes);
    EXPECT_EQ(dc->DifficultyLevelCounter, c.counterAfter);
    EXPECT_EQ(countRoots("TorusCube"), 0) << "the first side has no torus cubes";

    // Every cube stands on one of the spawner's points, facing as the point does.
    for (const engine::GameObject* o : scene().roots()) {
        if (o->name() != "Cube") continue;
        bool onAPoint = false;
        for (const auto& p : first->Point)
            onAPoint |= p->transform().position() == o->transform().position() &&
                        p->transform().rotation() == o->transform().rotation();
        EXPECT_TRUE(onAPoint) << o->transform().position().x << ", " << o->transform().position().z;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpawnCap,
    ::testing::Values(CapCase{"FullArenaHoldsTheCounter", 12, 12, 7, 3, 0, 2},
                      CapCase{"OnePlaceLeftTakesAllSeven", 11, 12, 7, 1, 7, 3},
                      CapCase{"OverTheCapMakesNothing", 15, 12, 3, 1, 0, 2},
                      CapCase{"EmptyArenaTakesTheDefaultTwo", 0, 12, 2, 1, 2, 3},
                      CapCase{"NoPointsToTryMakesNothing", 0, 12, 0, 1, 0, 3}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace wavetest
