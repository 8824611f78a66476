// After a bomb: bursts of ten weak cubes that ignore the cap, one per tick while AfterBombRound trails
// Round by more than three, then one quiet tick that ends the calm and restores normal spawning.
#include <bit>
#include <vector>

#include "ArenaFixture.h"

namespace wavetest {
namespace {

using AfterBomb = ArenaFixture;

// What the bomb leaves behind when it goes off at this Round.
void bombAt(game::DifficultyController& dc, game::PlayerStats& stats, int32_t round, int32_t savedPoints) {
    dc.Round = round;
    stats.AfterBombEffect = true;
    dc.AfterBombRound = -1;
    dc.BeforeBombActiveSpownPoints = savedPoints;
    dc.SpownTimerValue = 0;
}

TEST_F(AfterBomb, AtRoundNineSevenBurstsOfTenThenOneCalmEndingTick) {
    startSpawning(first);
    bombAt(*dc, *stats, 9, 6);
    dc->ActiveSpownPoints = 6;
    dc->DifficultyLevelCounter = 3;
    gf->CurrentActiveEnemies = gf->MaxActiveEnemies;  // a full arena: bursts come regardless

    std::vector<int32_t> burstRounds;
    for (int i = 0; i < 20 && stats->AfterBombEffect; ++i) {
        const int32_t roundBefore = dc->AfterBombRound;
        tick();
        if (!stats->AfterBombEffect) break;
        burstRounds.push_back(roundBefore);
        EXPECT_EQ(newCubes(), 10) << "burst " << roundBefore;
        EXPECT_EQ(dc->AfterBombRound, roundBefore + 1);
        EXPECT_EQ(dc->ActiveSpownPoints, 10);
        EXPECT_EQ(dc->DifficultyLevelCounter, 1);
        EXPECT_EQ(std::bit_cast<uint32_t>(dc->NextSpownTimer), std::bit_cast<uint32_t>(5.0f - 0.2f))
            << "the burst interval, then the tick's usual step";
        EXPECT_FALSE(stats->BombButton->activeSelf());
    }
    EXPECT_EQ(burstRounds, (std::vector<int32_t>{-1, 0, 1, 2, 3, 4, 5}));

    // The tick that ended the calm made nothing and put normal spawning back.
    EXPECT_FALSE(stats->AfterBombEffect);
    EXPECT_EQ(newCubes(), 0);
    EXPECT_EQ(dc->AfterBombRound, 6);
    EXPECT_EQ(dc->ActiveSpownPoints, 6);
    EXPECT_EQ(std::bit_cast<uint32_t>(dc->NextSpownTimer), std::bit_cast<uint32_t>(6.5f - 0.2f));
    EXPECT_TRUE(stats->BombButton->activeSelf());
    EXPECT_FALSE(stats->BombButton2->activeSelf());

    // From here the cap holds again.
    tick();
    EXPECT_EQ(newCubes(), 0);
}

TEST_F(AfterBomb, BurstsKeepTheirOwnIntervalOnTheRealTimer) {
    startSpawning(first);
    bombAt(*dc, *stats, 4, 5);  // two bursts (-1, 0), then the calm ends
    std::vector<double> ticks;
    while (ticks.size() < 3 && clock().gameTime < 60) {
        runFrames(1);
        if (dc->SpownTimerValue == 0.0f) ticks.push_back(clock().gameTime);
    }
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(stats->AfterBombEffect);
    EXPECT_EQ(newCubes(), 20);
    // Each burst sets the interval to 5, and the tick's step lowers it to 4.8 for the next one.
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i] - ticks[i - 1], 4.8 + testsupport::kFrameSeconds, 1.5 * testsupport::kFrameSeconds) << i;
}

}  // namespace
}  // namespace wavetest
