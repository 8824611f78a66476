// Torus cubes on the dark-cubes side: one draw per spawn tick, a torus cube only for a draw below the
// number of its points, none during the after-bomb waves, whatever the cap.
#include "ArenaFixture.h"

namespace wavetest {
namespace {

class TorusCubes : public ArenaFixture {
protected:
    void SetUp() override {
        ArenaFixture::SetUp();
        gf2->ChangeLevel();
        startSpawning(dark);
        torus = gf2->torusEnemy_Spowner.get();
        ASSERT_TRUE(torus);
        gf->CurrentActiveEnemies = gf->MaxActiveEnemies;  // the draw ignores the cap; ordinary cubes wait
    }
    game::TorusEnemy_Spowner* torus = nullptr;
};

TEST_F(TorusCubes, ADrawBelowThePointCountBringsThatKindAtItsPoint) {
    torus->MaxRandomValue = 8;
    int made = 0, expected = 0;
    for (int i = 0; i < 200; ++i) {
        const int before = countRoots("TorusCube");
        torus->Check();
        ASSERT_GE(torus->RandomValue, 0);
        ASSERT_LT(torus->RandomValue, 8);
        const bool brings = torus->RandomValue < 4;
        expected += brings;
        ASSERT_EQ(countRoots("TorusCube") - before, brings ? 1 : 0) << "draw " << torus->RandomValue;
        if (!brings) continue;
        ++made;
        const engine::GameObject* newest = scene().roots().back();
        EXPECT_EQ(newest->name(), "TorusCube");
        EXPECT_EQ(newest->transform().position(),
                  torus->SpownPoint[static_cast<size_t>(torus->RandomValue)]->transform().position());
    }
    EXPECT_EQ(made, expected);
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 200);
}

TEST_F(TorusCubes, EverySpawnTickDrawsOnceAndTheBombStopsIt) {
    torus->MaxRandomValue = 1;  // every draw is kind 0
    tick();
    tick();
    EXPECT_EQ(countRoots("TorusCube"), 2);
    EXPECT_EQ(countRoots("Cube"), 0);

    dc->Round = 9;
    stats->AfterBombEffect = true;
    dc->AfterBombRound = -1;
    torus->RandomValue = 3;
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(countRoots("TorusCube"), 2) << "no torus cube during the after-bomb waves";
    EXPECT_EQ(torus->RandomValue, 3) << "not even a draw";
    EXPECT_EQ(countRoots("Cube"), 30);

    // The tick that ends the calm clears the bomb's flag before its draw, so it already draws.
    for (int i = 0; i < 10 && stats->AfterBombEffect; ++i) tick();
    ASSERT_FALSE(stats->AfterBombEffect);
    EXPECT_EQ(countRoots("TorusCube"), 3);
    EXPECT_EQ(torus->RandomValue, 0);
}

}  // namespace
}  // namespace wavetest
