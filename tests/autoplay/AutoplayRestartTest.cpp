// The autoplay player inside the engine on the shipped first arena: it starts a run with the start
// control, and when the run ends it presses restart once the panel shows, which starts the next run.
// The economy has made whole runs long (pickups heal), so the end of the run is brought about here.
#include <gtest/gtest.h>

#include "app/drivers/Autoplay.h"
#include "core/Gf.h"
#include "flow/StatisticsCounter.h"
#include "player/HealthController.h"
#include "support/GameFixture.h"

namespace {

class AutoplayRestart : public testsupport::GameFixture {};

TEST_F(AutoplayRestart, AfterADeathItPressesRestartAndPlaysTheNextRun) {
    ASSERT_TRUE(loadScene(0));
    app::Autoplay& autoplay = startAutoplay(7);
    runSeconds(5);
    ASSERT_EQ(autoplay.startPresses(), 1) << "the start control was pressed once";
    ASSERT_TRUE(game::Gf::master && game::Gf::master->statisticsCounter);
    const int32_t runsBefore = game::Gf::master->statisticsCounter->PlayTimes;

    game::HealthController* health = game::Gf::master->healthController.get();
    ASSERT_TRUE(health);
    health->Health = 0;
    health->UpdateHealth();
    runSeconds(12);
    EXPECT_EQ(autoplay.restartPresses(), 1) << "one press once the restart control showed";
    ASSERT_TRUE(game::Gf::master && game::Gf::master->statisticsCounter);
    EXPECT_EQ(game::Gf::master->statisticsCounter->PlayTimes, runsBefore + 1) << "the restart started a new run";
    EXPECT_GT(game::Gf::master->healthController->Health, 0.0f);
}

}  // namespace
