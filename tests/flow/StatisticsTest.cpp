// Lifetime statistics: loaded before anything counts, saved in full, kept across scene loads and runs of
// the program.
#include <gtest/gtest.h>

#include <memory>

#include "support/ProgramRun.h"
#include "app/program/GameSystems.h"
#include "core/PrefKeys.h"
#include "flow/FlowFixture.h"
#include "support/TempDir.h"

namespace flowtest {
namespace {

namespace keys = game::prefkeys;

using StatisticsTest = FlowFixture;

// Loading the arena must leave the store untouched, and a single counted kill must then write the
// full set of counters, zeros included.
TEST_F(StatisticsTest, TheFirstSaveOnAnEmptyStoreWritesEveryCounterAndOneKeyPerEnemyType) {
    loadArena();
    const size_t types = game::Gf::master->EnemyHealth.size();
    ASSERT_EQ(types, 20u);
    ASSERT_EQ(statistics().EnemiesDestroyTimesData.size(), types);
    EXPECT_EQ(statistics().EnemiesDestroyTimesData[0], "Statistics Data_1 0");
    EXPECT_EQ(statistics().EnemiesDestroyTimesData[19], "Statistics Data_1 19");
    EXPECT_EQ(statistics().Assist, std::vector<int32_t>{20});
    EXPECT_FALSE(engine().prefs().hasKey(keys::kStatisticsPlayTimes));

    statistics().CountEnemyDestroyed(19);
    // The fallback of -1 tells a key that was never written from one saved as 0, so a skipped
    // counter fails here.
    for (std::string_view key : {keys::kStatisticsPlayTimes, keys::kStatisticsLoses, keys::kStatisticsTotalEarnedCoins,
                                 keys::kStatisticsTorusActiveTimes, keys::kStatisticsTorus2ActiveTimes,
                                 keys::kStatisticsBombActiveTimes})
        EXPECT_EQ(engine().prefs().getInt(key, -1), 0) << key;
    for (int t = 0; t < 20; ++t)
        EXPECT_EQ(engine().prefs().getInt(keys::statisticsTypeKey(t), -1), t == 19 ? 1 : 0) << "type " << t;
}

// The stored totals must be in place before the kill is added: 5 + 1 gives 6 for type 7. Counting
// from zero would give 1 and could save 0 over the 9 stored runs.
TEST_F(StatisticsTest, CountingBeforeTheStatisticsFirstFrameKeepsTheStoredTotals) {
    engine().prefs().setInt(keys::kStatisticsPlayTimes, 9);
    engine().prefs().setInt(keys::statisticsTypeKey(7), 5);
    // Not loadArena(), which runs two frames and would let the statistics start before the kill.
    ASSERT_TRUE(loadScene(kFirstArena));
    // No frame has run yet: a kill counted now comes before the statistics' own first frame.
    game::Gf::master->statisticsCounter->CountEnemyDestroyed(7);
    // The first frames come after the count, so a late read of the store that dropped or doubled
    // the kill would show here.
    runFrames(2);
    EXPECT_EQ(statistics().EnemiesDestroyTimes[7], 6);
    EXPECT_EQ(statistics().PlayTimes, 9);
    EXPECT_EQ(engine().prefs().getInt(keys::statisticsTypeKey(7), -1), 6);
    EXPECT_EQ(engine().prefs().getInt(keys::kStatisticsPlayTimes, -1), 9);
}

TEST_F(StatisticsTest, CountsSurviveARestartOfTheScene) {
    loadArena();
    tapStart();
    statistics().CountEnemyDestroyed(3);
    statistics().CountEnemyDestroyed(3);
    takeDamageTo(0);
    // RESTART sits on the death panel's second page, which replaces the first one second after the
    // death.
    runSeconds(1.1);
    tapRestart();
    // statistics() goes through Gf::master on each call, so these values come from the reloaded
    // scene's counter.
    EXPECT_EQ(statistics().PlayTimes, 1);
    EXPECT_EQ(statistics().Loses, 1);
    EXPECT_EQ(statistics().EnemiesDestroyTimes[3], 2);
}

// A run of the program on a data folder, as the desktop program makes it.
using testsupport::ProgramRun;

TEST(StatisticsStoreTest, CountsSurviveTheProgramEndingAndStartingAgainOnTheSameData) {
    // Declared outside the block so that the folder outlives the first run and the second finds
    // its data.
    testing_support::TempDir data;
    {
        ProgramRun first(data.path());
        ASSERT_TRUE(first.loaded);
        game::StatisticsCounter& s = *game::Gf::master->statisticsCounter;
        s.CountEnemyDestroyed(11);
        // A direct change to a field needs the Save() below to reach the store, whereas
        // CountEnemyDestroyed saves by itself.
        s.BombActiveTimes += 2;
        s.Save();
    }
    ProgramRun second(data.path());
    ASSERT_TRUE(second.loaded);
    game::StatisticsCounter& s = *game::Gf::master->statisticsCounter;
    EXPECT_EQ(s.EnemiesDestroyTimes[11], 1);
    EXPECT_EQ(s.BombActiveTimes, 2);
    // Counting goes on from the restored total, 1 + 1 = 2, and reaches the store again.
    s.CountEnemyDestroyed(11);
    EXPECT_EQ(second.engine->prefs().getInt(game::prefkeys::statisticsTypeKey(11), -1), 2);
}

}  // namespace
}  // namespace flowtest
