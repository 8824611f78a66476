// The autoplay's way from the first side to the second arena as a player earns it: upgrades are sold
// only on the start screen, so a run that has banked what the way to the dark-cubes side costs is let
// go; the shop then buys the upgrades, the next run starts on the dark side at Round 10, and its first
// spawn tick sends the run on to the second arena. Coins, the death, the shop and the change all come
// from play; the store only starts the purse a little short of the way.
#include <gtest/gtest.h>

#include <vector>

#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "platform/Engine.h"
#include "support/GameFixture.h"

namespace {

namespace keys = game::prefkeys;

// Damage 1 to 15 (14 purchases from 200 in steps of 50) and start health 56 to 102 (6 from 140 in
// steps of 60).
constexpr int32_t kWayToTheDarkSide = 7350 + 1740;

class Banking : public testsupport::GameFixture {};

TEST_F(Banking, ARunThatBankedTheWayToTheDarkSideIsLetGoAndTheShopAndTheDarkSideMoveTheAutoplayOn) {
    engine().prefs().setInt(keys::kIsOnStartQualityIntData, 0);
    engine().prefs().setInt(keys::kTutorialIsEnabled, 0);
    engine().prefs().setInt(keys::kAdsIsEnabledMaster, 0);
    engine().prefs().setInt(keys::kCoins, kWayToTheDarkSide - 40);  // a few coin pickups short
    ASSERT_TRUE(loadScene(0));
    startAutoplay(11);

    std::vector<int> visited{engine::activeSceneIndex()};
    const double until = clock().realTime + 1800;
    while (clock().realTime < until && engine::activeSceneIndex() == 0) {
        runFrames(30);
        if (engine::activeSceneIndex() != visited.back()) visited.push_back(engine::activeSceneIndex());
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1})) << "after " << clock().realTime << " s";
    EXPECT_GE(engine().prefs().getInt(keys::kPlayerDamage, 0), 15);
    EXPECT_GE(engine().prefs().getFloat(keys::kMaxStartHealth, 0), 100.0f);
    EXPECT_GE(engine().prefs().getInt(keys::kStatisticsLoses, 0), 1) << "the banked run ended for the shop";
}

}  // namespace
