// The shipped arenas as the waves need them: every scene loads with both registries, the per-type
// tables make Round a difficulty, and nothing spawns before a run starts.
#include <set>
#include <tuple>

#include "ArenaFixture.h"
#include "platform/log/Log.h"
#include "platform/scene/Assets.h"

namespace wavetest {
namespace {

// Runs the same checks on several scenes: the int parameter is the scene index handed to
// loadScene, so the test body does its own loading. The pointer checks use ASSERT because the
// lines after them dereference what they found.
class ShippedScene : public testsupport::GameFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedScene, LoadsWithBothRegistriesACounterAndFiveFreeSpawnPoints) {
    ASSERT_TRUE(loadScene(GetParam()));
    runFrames(1);
    ASSERT_TRUE(game::Gf::master);
    ASSERT_TRUE(game::Gf2::master);
    // The masters are static and could outlive a scene, so comparing addresses proves that each
    // registry belongs to the scene just loaded.
    EXPECT_EQ(&game::Gf::master->scene(), &scene());
    EXPECT_EQ(&game::Gf2::master->scene(), &scene());
    EXPECT_EQ(game::Gf2::master->gameObject().name(), game::kRegistry2ObjectName);
    ASSERT_TRUE(game::Gf::master->difficultyController);
    EXPECT_EQ(game::Gf::master->difficultyController->MaxRound, 20);

    game::SpownController* spawner = game::Gf2::master->spownController.get();
    ASSERT_TRUE(spawner);
    EXPECT_FALSE(spawner->enabled()) << "the run start switches the spawner on";
    ASSERT_GE(spawner->Point.size(), 5u);
    // The two lists are parallel: assist i must be a component of the very object in Point[i],
    // since a point is drawn by index and its occupancy read at the same index.
    ASSERT_EQ(spawner->spownControllerAssist.size(), spawner->Point.size());
    for (size_t i = 0; i < spawner->Point.size(); ++i) {
        ASSERT_TRUE(spawner->Point[i]) << i;
        ASSERT_TRUE(spawner->spownControllerAssist[i]) << i;
        EXPECT_EQ(&spawner->spownControllerAssist[i]->gameObject(), spawner->Point[i].get()) << i;
        // True means free here. The player's contact turns isSpown false, so a fresh scene must
        // show true at every point.
        EXPECT_TRUE(spawner->spownControllerAssist[i]->isSpown) << i;
    }
    EXPECT_EQ(engine::log::count(engine::log::Level::Warning, ""), 0);
    EXPECT_EQ(engine::log::count(engine::log::Level::Error, ""), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryArena, ShippedScene, ::testing::Values(0, 1, 2));

using FirstArena = ArenaFixture;

TEST_F(FirstArena, TypeTablesAreParallelAndRiseWithTheType) {
    const size_t types = gf->EnemyHealth.size();
    ASSERT_EQ(types, 20u);
    ASSERT_EQ(gf->EnemySpeed.size(), types);
    ASSERT_EQ(gf->EnemyDamegeSpeed.size(), types);
    ASSERT_EQ(gf->EnemyDestroyPoint.size(), types);
    ASSERT_EQ(gf->EnemyMaterial.size(), types);
    // A set drops duplicates, so its size reaches the number of types only when all the red, green
    // and blue triples differ. Alpha is not compared.
    std::set<std::tuple<float, float, float>> colours;
    for (size_t t = 0; t < types; ++t) {
        ASSERT_TRUE(gf->EnemyMaterial[t]) << t;
        const engine::Color c = gf->EnemyMaterial[t].target->color;
        colours.insert({c.r, c.g, c.b});
        // Type 0 has no lower neighbour to compare with, but its colour is already in the set by
        // this point.
        if (t == 0) continue;
        // Health and destroy points must strictly rise, while speed and damage speed may stay
        // level from one type to the next.
        EXPECT_GT(gf->EnemyHealth[t], gf->EnemyHealth[t - 1]) << t;
        EXPECT_GE(gf->EnemySpeed[t], gf->EnemySpeed[t - 1]) << t;
        EXPECT_GE(gf->EnemyDamegeSpeed[t], gf->EnemyDamegeSpeed[t - 1]) << t;
        EXPECT_GT(gf->EnemyDestroyPoint[t], gf->EnemyDestroyPoint[t - 1]) << t;
    }
    EXPECT_EQ(colours.size(), types) << "every type has a colour of its own";
    for (size_t t : {18u, 19u}) {
        const engine::Material& m = *gf->EnemyMaterial[t].target;
        EXPECT_LT(m.color.r + m.color.g + m.color.b, 0.3f) << t << " is near-black";
        EXPECT_GT(m.emission.r + m.emission.g + m.emission.b, 0.2f) << t << " glows";
        EXPECT_GE(m.pattern, 7) << t << " wears a glowing face mark";
    }
    // Where hues come close the face marks tell the types apart: neighbours never share a mark, and
    // the dark types' marks are their own.
    for (size_t t = 1; t < types; ++t)
        EXPECT_NE(gf->EnemyMaterial[t].target->pattern, gf->EnemyMaterial[t - 1].target->pattern) << t;
    EXPECT_NE(gf->EnemyMaterial[18].target->pattern, gf->EnemyMaterial[19].target->pattern);
    // Types 0 to 17 share marks 1 to 6, so marks do repeat among them and only neighbours must
    // differ. Types 18 and 19 start at 7, which keeps the two ranges apart.
    for (size_t t = 0; t < 18; ++t) {
        EXPECT_GE(gf->EnemyMaterial[t].target->pattern, 1) << t << " has a mark";
        EXPECT_LT(gf->EnemyMaterial[t].target->pattern, 7) << t << " does not wear a dark type's mark";
    }
}

TEST_F(FirstArena, NothingSpawnsBeforeTheRunStarts) {
    // SpawnTimerTest sees a first interval of 5 seconds, so 20 seconds would hold several ticks if
    // the spawner were running.
    runSeconds(20);
    EXPECT_EQ(newCubes(), 0);
    // A timer still at 0 with no cubes made shows that it never advanced, not merely that a tick
    // came out empty.
    EXPECT_EQ(dc->SpownTimerValue, 0.0f);
}

TEST_F(FirstArena, TheSpawnerNotInUseWaitsSwitchedOff) {
    EXPECT_TRUE(first->gameObject().activeInHierarchy());
    EXPECT_FALSE(dark->gameObject().activeInHierarchy());
    EXPECT_FALSE(dark->enabled());
    EXPECT_EQ(gf2->spownControllerD.get(), dark);
    ASSERT_TRUE(gf2->torusEnemy_Spowner2);
    // On the first side the torus spawner is reachable only through torusEnemy_Spowner2.
    // TorusSpawnerTest reads torusEnemy_Spowner after calling ChangeLevel.
    EXPECT_FALSE(gf2->torusEnemy_Spowner) << "no torus cubes on the first side";
    const game::TorusEnemy_Spowner& torus = *gf2->torusEnemy_Spowner2;
    // The point count also decides how often torus cubes come: a draw of 0 to 3 brings that kind
    // at that point, and a draw of 4 or more brings none.
    ASSERT_EQ(torus.SpownPoint.size(), 4u);
    EXPECT_EQ(torus.TorusEnemy.size(), 4u);
    EXPECT_EQ(torus.TorusLevel.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(torus.SpownPoint[i]) << i;
        EXPECT_TRUE(torus.TorusEnemy[i]) << i;
    }
}

}  // namespace
}  // namespace wavetest
