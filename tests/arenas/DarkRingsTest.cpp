// The second and third arenas as the players they receive play them. Round rises there from either
// start the upgrades give, 5 or 7 active spawn points, since both spawners of each arena climb to 7.
// The dark-cubes sides, where every run of a strong player takes place:
// each hostile ring their torus cubes carry breaks on the perfect torus that the player fires with
// coins, so that its cube can be tapped again. The cubes come from the shipped torus-cube spawner at
// its spawn ticks, and rings and torus meet by physics contact; only the draw is made to bring a torus
// cube at every tick, so that every kind turns up within a minute or two.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "menus/MenusFixture.h"
#include "torus/PefectTorus.h"
#include "torus/TorusDamage.h"

namespace arenastest {
namespace {

namespace keys = game::prefkeys;

struct DarkArena {
    int scene;
    bool startScreen;
};
const DarkArena kDarkArenas[] = {{1, false}, {2, true}};

class DarkRings : public menustest::MenusFixture, public ::testing::WithParamInterface<DarkArena> {};

TEST_P(DarkRings, EveryShippedRingLevelBreaksOnTheTorusThePlayerBuys) {
    returningPlayer();
    engine().prefs().setInt(keys::kPlayerDamage, 19);
    engine().prefs().setFloat(keys::kMaxStartHealth, 1000.0f);  // ordinary cubes do not end the run first
    engine().prefs().setInt(keys::kCoins, 20000);
    load(GetParam().scene);
    if (GetParam().startScreen) tapUi("Hud/Start/StartButton");
    game::Gf2& gf2 = *game::Gf2::master;
    ASSERT_EQ(gf2.spownController, gf2.spownControllerD) << "a strong player's run is on the dark-cubes side";
    ASSERT_TRUE(gf2.torusEnemy_Spowner);
    game::TorusEnemy_Spowner& rings = *gf2.torusEnemy_Spowner;
    rings.MaxRandomValue = static_cast<int32_t>(rings.SpownPoint.size());
    const std::set<uint8_t> shipped(rings.TorusLevel.begin(), rings.TorusLevel.end());
    ASSERT_GE(shipped.size(), 2u);

    // Torus cubes met by handle (addresses of dead cubes come round again), with their ring level.
    std::map<std::pair<uint32_t, uint32_t>, uint8_t> seen;
    std::set<uint8_t> broken;  // levels of rings that broke with their cube alive, so not by its death
    const double until = clock().realTime + 300;
    while (clock().realTime < until && broken != shipped) {
        ASSERT_FALSE(death().isDead) << "a hostile ring got through; broken so far: " << broken.size();
        game::PefectTorus& torus = *gf2.pefectTorus;
        if (!torus.isActive && !playerStats().TorusDeleyBool && active("Hud/InRun/RightButtons/Torus2"))
            tapUi("Hud/InRun/RightButtons/Torus2");  // the long ring, bought as a player buys it
        else if (!torus.isActive && active("Hud/InRun/BombButton"))
            tapUi("Hud/InRun/BombButton");  // between two purchases the bomb fires the long ring too
        for (const auto& o : scene().objects()) {
            if (o->isDestroyed() || !o->compareTag("Enemy")) continue;
            const auto* cube = o->getComponent<game::EnemyController>();
            if (!cube || !cube->torusDamage) continue;
            const std::pair<uint32_t, uint32_t> id{cube->handleIndex(), cube->handleGeneration()};
            if (cube->isActiveTorus) seen.emplace(id, cube->torusDamage->TorusLevel);
            else if (auto it = seen.find(id); it != seen.end() && cube->Health > 0)
                broken.insert(it->second);
        }
        runFrames(6);
    }
    EXPECT_EQ(broken, shipped) << seen.size() << " torus cubes met";
}

// Where an arena's spawner stops short of the start's active points, the points only climb and Round
// stands for ever; the autoplay does the fighting, so that the full arena does not hold the counters.
struct Start {
    const char* name;
    int32_t damage;
    int32_t round;  // where the run starts: 10 for a strong player
};
const Start kStarts[] = {
    {"HardHitterOfTheFirstSide", 9, 1},  // below 15: not strong, starts at 7 points
    {"StrongPlayer", 19, 10},            // starts at 5 points
    {"StrongHardHitter", 55, 10},        // starts at 7 points
};

class RoundRises : public menustest::MenusFixture, public ::testing::WithParamInterface<std::tuple<DarkArena, Start>> {};

TEST_P(RoundRises, FromTheStartTheUpgradesGive) {
    const auto& [arena, start] = GetParam();
    returningPlayer();
    engine().prefs().setInt(keys::kPlayerDamage, start.damage);
    engine().prefs().setFloat(keys::kMaxStartHealth, 1000.0f);
    engine().prefs().setInt(keys::kAdsIsEnabledMaster, 0);
    load(arena.scene);
    // Hostile rings end a run at a touch, and a restart would begin Round again.
    if (game::Gf2::master->torusEnemy_Spowner2) game::Gf2::master->torusEnemy_Spowner2->MaxRandomValue = 1 << 30;
    game::DifficultyController& difficulty = *game::Gf::master->difficultyController;
    startAutoplay(5);
    runSeconds(3);  // the autoplay presses the start control where there is one
    ASSERT_TRUE(pause().isOnGame);
    ASSERT_EQ(difficulty.Round, start.round);
    const double until = clock().gameTime + 900;
    while (clock().gameTime < until && difficulty.Round == start.round && !death().isDead) runFrames(30);
    EXPECT_GT(difficulty.Round, start.round) << "after " << clock().gameTime << " s of game time at "
                                             << difficulty.ActiveSpownPoints << " active points";
}

INSTANTIATE_TEST_SUITE_P(SecondAndThird, RoundRises, ::testing::Combine(::testing::ValuesIn(kDarkArenas), ::testing::ValuesIn(kStarts)),
                         [](const ::testing::TestParamInfo<std::tuple<DarkArena, Start>>& test) {
                             return "Scene" + std::to_string(std::get<0>(test.param).scene) + std::get<1>(test.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(SecondAndThird, DarkRings, ::testing::ValuesIn(kDarkArenas),
                         [](const ::testing::TestParamInfo<DarkArena>& test) {
                             return "Scene" + std::to_string(test.param.scene);
                         });

}  // namespace
}  // namespace arenastest
