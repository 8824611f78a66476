// The fall guard under the arena: a fallen player is put back on the side in play (shielded from
// contacts for a moment on the dark-cubes side, in real time), and a fallen cube is removed at once,
// unscored, and counted out of the run exactly once.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "CubeFixture.h"
#include "enemies/FallOrgnizer.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "flow/DeathController.h"
#include "flow/StatisticsCounter.h"

namespace enemytest {
namespace {

class Falls : public CubeFixture {
protected:
    void SetUp() override {
        CubeFixture::SetUp();
        guard = component<game::FallOrgnizer>("FallGuard");
        ball = player->getComponent<engine::RollingBody>();
        ASSERT_TRUE(guard && ball);
    }

    // Rolls the ball off the edge of the floor in play: put beside the floor, it falls into the guard's
    // volume and is put back within a couple of seconds. True once it stands on the floor again.
    bool fall(float besideX) {
        ball->teleport({besideX, 0.5f, 0});
        for (int i = 0; i < 180; ++i) {
            runFrames(1);
            if (player->transform().position().y > 0.4f && std::abs(player->transform().position().x - besideX) > 1)
                return true;
        }
        return false;
    }

    // Index of the return position the ball stands on, or -1.
    int returnedTo(int from, int to) {
        const engine::Vec3 p = player->transform().position();
        for (int i = from; i < to; ++i)
            if (engine::Vec3::distance(p, guard->PlayerPos[static_cast<size_t>(i)]) < 0.3f) return i;
        return -1;
    }

    game::FallOrgnizer* guard = nullptr;
    engine::RollingBody* ball = nullptr;
};

TEST_F(Falls, OnTheFirstSideThePlayerComesBackToOneOfTheFirstThreeUnshielded) {
    ASSERT_FALSE(gf2->torusEnemy_Spowner);
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(fall(i % 2 ? 25.0f : -25.0f)) << "fall " << i;
        const int at = returnedTo(0, 3);
        ASSERT_GE(at, 0) << "fall " << i;
        ++seen[static_cast<size_t>(at)];
        EXPECT_FALSE(game::FallOrgnizer::isShielded(*player));
    }
    for (int n : seen) EXPECT_GT(n, 0);
}

TEST_F(Falls, OnTheDarkSideThePlayerIsShieldedForTwoRealSecondsEvenWhilePaused) {
    gf2->ChangeLevel();
    ASSERT_TRUE(gf2->torusEnemy_Spowner);
    runFrames(2);
    ASSERT_TRUE(fall(85.0f));
    EXPECT_GE(returnedTo(3, 6), 0);
    EXPECT_TRUE(game::FallOrgnizer::isShielded(*player));

    engine::setTimeScale(0.0f);
    runSeconds(guard->DeleyTime - 0.1);
    EXPECT_TRUE(game::FallOrgnizer::isShielded(*player));
    runSeconds(0.2);
    EXPECT_FALSE(game::FallOrgnizer::isShielded(*player)) << "the shield lifts on real time";
    engine::setTimeScale(1.0f);

    // While shielded, a cube on the ball does not attack.
    game::EnemyController* cube = spawnCube({60, 0, 4}, 10);
    ASSERT_TRUE(cube);
    ASSERT_TRUE(fall(35.0f));
    ASSERT_TRUE(game::FallOrgnizer::isShielded(*player));
    putOnPlayer(*cube);
    cube->Nav->setEnabled(false);  // stays on the ball rather than walking to its side target
    runFrames(5);
    EXPECT_EQ(gf->AttackersNumber, 0);
    runSeconds(guard->DeleyTime);
    EXPECT_EQ(gf->AttackersNumber, 1) << "and does once the shield is gone";
}

// The shield stops contacts only: the ball that lands under it rolls and steers under a held key at
// once, both ways.
TEST_F(Falls, UnderTheLandingShieldTheBallKeepsRollingAndSteering) {
    gf2->ChangeLevel();
    ASSERT_TRUE(gf2->torusEnemy_Spowner);
    runFrames(2);
    ASSERT_TRUE(fall(85.0f));
    ASSERT_TRUE(game::FallOrgnizer::isShielded(*player));
    const engine::Vec3 landed = player->transform().position();
    input().keyDown(engine::Key::W);
    runSeconds(0.7);
    input().keyUp(engine::Key::W);
    ASSERT_TRUE(game::FallOrgnizer::isShielded(*player)) << "still within the shield";
    const engine::Vec3 rolled = player->transform().position();
    EXPECT_GT(engine::Vec3::distance(landed, rolled), 0.3f) << "the held key rolls the ball";
    input().keyDown(engine::Key::D);
    runSeconds(0.7);
    input().keyUp(engine::Key::D);
    const engine::Vec3 steered = player->transform().position() - rolled;
    const engine::Vec3 first = rolled - landed;
    const float cross = first.x * steered.z - first.z * steered.x;
    EXPECT_GT(std::abs(cross), 0.01f) << "a second key turns its way";
    EXPECT_GT(player->transform().position().y, 0.3f) << "on the floor, not through it";
}

struct CubeFallCase {
    const char* name;
    bool dark;
    bool assister;
};
void PrintTo(const CubeFallCase& c, std::ostream* os) { *os << c.name; }

class CubeFalls : public Falls, public ::testing::WithParamInterface<CubeFallCase> {};

TEST_P(CubeFalls, AFallenCubeGoesAtOnceUnscoredAndIsCountedOutOnce) {
    if (GetParam().dark) {
        gf2->ChangeLevel();
        runFrames(1);
    }
    const float x = GetParam().dark ? 60.0f : 0.0f;
    game::EnemyController* cube =
        spawnCube({x, 0, 8}, 10, GetParam().assister ? gf->Dark_500_ShowG : engine::TemplateRef{});
    game::EnemyController* other = spawnCube({x + 4, 0, 8}, 10);
    ASSERT_TRUE(cube && other);
    engine::Ref<engine::GameObject> fallen = &cube->gameObject();
    const int32_t active = gf->CurrentActiveEnemies;
    const size_t listed = gf->Enemies.size();
    const int32_t score = gf->deathController->Score;
    const int32_t kills = gf->statisticsCounter->EnemiesDestroyTimes[10];

    // Off the mesh: the agent lets go and the cube drops into the volume.
    cube->Nav->setEnabled(false);
    cube->transform().setPosition({x, guard->transform().position().y, 8});
    runFrames(3);

    EXPECT_FALSE(fallen);
    EXPECT_EQ(gf->CurrentActiveEnemies, active - 1);
    EXPECT_EQ(gf->Enemies.size(), listed - (GetParam().assister ? 0 : 1));
    EXPECT_EQ(gf->Enemies.back().get(), other);
    EXPECT_EQ(gf->deathController->Score, score);
    EXPECT_EQ(gf->statisticsCounter->EnemiesDestroyTimes[10], kills);
    runSeconds(3.0);
    EXPECT_EQ(gf->CurrentActiveEnemies, active - 1) << "counted out once";
    EXPECT_EQ(countRoots("SpawnPoint") + countRoots("CubeDestroySound"), 0) << "no drop, no death sound";
}

INSTANTIATE_TEST_SUITE_P(Sides, CubeFalls,
                         ::testing::Values(CubeFallCase{"firstSide", false, false}, CubeFallCase{"darkSide", true, false},
                                           CubeFallCase{"assister", false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// A cube that goes over the edge together with the ball it is draining: the guard takes the cube while
// the two still touch, so no contact end ever comes for that attack.
TEST_F(Falls, ACubeThatFallsWhileAttackingTakesItsAttackWithIt) {
    game::EnemyController* cube = spawnCube({0, 0, 4}, 10);
    ASSERT_TRUE(cube);
    putOnPlayer(*cube);
    cube->Nav->setEnabled(false);
    runFrames(5);
    ASSERT_EQ(gf->AttackersNumber, 1);
    auto* damage = cube->gameObject().getComponent<game::EnemyDamage>();
    ASSERT_TRUE(damage && damage->isAttacking);
    engine::Ref<engine::GameObject> fallen = &cube->gameObject();

    const float y = guard->transform().position().y;
    const engine::Vec3 ballAt = player->transform().position();
    ball->teleport({ballAt.x, y, ballAt.z});
    cube->transform().setPosition({ballAt.x, y, ballAt.z});
    runFrames(3);
    ASSERT_FALSE(fallen);
    EXPECT_EQ(gf->AttackersNumber, 0);
    runSeconds(1.0);
    EXPECT_EQ(gf->AttackersNumber, 0) << "nothing else counts it out later";
}

TEST_F(Falls, EveryArenaHasItsGuardUnderTheFloor) {
    for (int index : {0, 1, 2}) {
        ASSERT_TRUE(loadScene(index));
        runFrames(1);
        game::FallOrgnizer* g = component<game::FallOrgnizer>("FallGuard");
        ASSERT_TRUE(g) << "scene " << index;
        ASSERT_EQ(g->PlayerPos.size(), 6u);
        EXPECT_LT(g->transform().position().y, -2.0f);
        for (const engine::Vec3& p : g->PlayerPos) EXPECT_GT(p.y, 0.0f) << "scene " << index;
    }
}

}  // namespace
}  // namespace enemytest
