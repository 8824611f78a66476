// Spawn points: the player standing in a point's volume makes it occupied, and a draw that lands on an
// occupied point gets exactly one fresh draw, taken unchecked.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ArenaFixture.h"
#include "platform/physics/RollingBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
#include "platform/scene/GameObject.h"

namespace wavetest {
namespace {

using SpawnPoints = ArenaFixture;

// isSpown reads as "free": true while the player is off the point, false while on it. The contacts
// are sent by hand, so no physics step or movement is involved.
TEST_F(SpawnPoints, OnlyThePlayersFigureOccupiesAPoint) {
    engine::GameObject* point = first->Point[3].get();
    game::SpownControllerAssist* assist = first->spownControllerAssist[3].get();
    engine::GameObject* player = object("Player");
    ASSERT_TRUE(player && point && assist);
    engine::GameObject* cube =
        scene().instantiate(gf->SpownEnemy, point->transform().position(), point->transform().rotation());
    ASSERT_TRUE(cube);

    scene().contactBegin(*point, *cube);
    EXPECT_TRUE(assist->isSpown) << "a cube on the point does not occupy it";
    scene().contactBegin(*point, *player);
    EXPECT_FALSE(assist->isSpown);
    // The cube leaves while the player is still in contact. A handler that freed the point without
    // checking who left would turn isSpown back to true here.
    scene().contactEnd(*point, *cube);
    EXPECT_FALSE(assist->isSpown) << "the cube leaving changes nothing";
    scene().contactEnd(*point, *player);
    EXPECT_TRUE(assist->isSpown);
}

struct OccupiedCase {
    const char* name;
    // Indices into first->Point, used without a bounds check, so each must be below the number of
    // points.
    std::set<size_t> occupied;
};

void PrintTo(const OccupiedCase& c, std::ostream* os) { *os << c.name; }

class OccupiedPoints : public ArenaFixture, public ::testing::WithParamInterface<OccupiedCase> {};

// Predicts the point of every cube from a copied random source, runs one real tick, then compares
// positions pairwise in creation order.
TEST_P(OccupiedPoints, AnOccupiedDrawGetsOneUncheckedRedraw) {
    engine::GameObject* player = object("Player");
    ASSERT_TRUE(player);
    for (size_t i : GetParam().occupied) scene().contactBegin(*first->Point[i], *player);
    // Confirms that exactly the listed points are occupied before any draw depends on it.
    for (size_t i = 0; i < first->Point.size(); ++i)
        ASSERT_EQ(first->spownControllerAssist[i]->isSpown, GetParam().occupied.count(i) == 0) << i;

    startSpawning(first);
    // Enough attempts to make a redraw all but certain: with eight points, 40 draws hit a single
    // occupied one about five times. The cap of 1000 keeps a full arena from stopping the tick.
    dc->ActiveSpownPoints = 40;
    gf->MaxActiveEnemies = 1000;

    // The same draws the spawner will make, from a copy of the game's random source.
    engine::Random replica = engine().random();
    const int32_t n = static_cast<int32_t>(first->Point.size());
    std::vector<size_t> expected;
    int redraws = 0;
    for (int i = 0; i < dc->ActiveSpownPoints; ++i) {
        int32_t p = replica.range(0, n);
        // The second draw is kept even if it is occupied too. With points 2 and 5 occupied, the
        // draws 5, 2, 7 give point 2 and then point 7. Drawing more or less often than the spawner
        // would shift every later prediction.
        if (GetParam().occupied.count(static_cast<size_t>(p))) {
            p = replica.range(0, n);
            ++redraws;
        }
        expected.push_back(static_cast<size_t>(p));
    }
    if (!GetParam().occupied.empty()) {
        ASSERT_GT(redraws, 0) << "the case should exercise the redraw";
    }

    first->UpdateStuff();

    std::vector<const engine::GameObject*> cubes;
    // The pairing with expected relies on roots() listing the cubes in the order they were made.
    for (const engine::GameObject* o : scene().roots())
        if (o->name() == "Cube") cubes.push_back(o);
    ASSERT_EQ(cubes.size(), expected.size()) << "every attempt makes a cube, occupied or not";
    for (size_t i = 0; i < cubes.size(); ++i)
        EXPECT_EQ(cubes[i]->transform().position(), first->Point[expected[i]]->transform().position())
            << "cube " << i << " should stand on point " << expected[i];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OccupiedPoints,
    ::testing::Values(OccupiedCase{"NoneOccupied", {}}, OccupiedCase{"OneOccupied", {0}},
                      OccupiedCase{"TwoOccupied", {2, 5}},
                      OccupiedCase{"AllOccupied", {0, 1, 2, 3, 4, 5, 6, 7}}),
    [](const auto& test) { return std::string(test.param.name); });

// UpdateStuff is called directly, without startSpawning, so the spawner stays disabled. The raised
// cap rules out a full arena as the reason for zero cubes.
TEST_F(SpawnPoints, ADisabledSpawnerCountsButCreatesNothing) {
    ASSERT_FALSE(first->enabled());
    gf->MaxActiveEnemies = 1000;
    first->UpdateStuff();
    EXPECT_EQ(dc->DifficultyLevelCounter, 2);
    EXPECT_EQ(newCubes(), 0);
}

// The ball rolled by the stick onto a shipped spawn point occupies it through the physics contact, and
// rolling off frees it again.
TEST_F(SpawnPoints, TheBallRolledOntoAPointOccupiesItAndRollingOffFreesIt) {
    engine::GameObject* player = object("Player");
    auto* ball = player ? player->getComponent<engine::RollingBody>() : nullptr;
    engine::Camera* camera = engine::mainCamera(scene());
    ASSERT_TRUE(ball && camera);
    runSeconds(0.5);  // the ball settles on the floor

    // Holds the stick toward a ground point until the predicate holds or the time runs out.
    auto rollUntil = [&](engine::Vec3 goal, auto&& done, double seconds) {
        // Time is counted in frames at 60 per second, so 4.0 seconds allows at most 240 passes.
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (done()) break;
            const engine::Transform& t = camera->gameObject().transform();
            const engine::Vec3 f = t.forward();
            // The camera's pitch is removed and the length restored, otherwise a tilted view would
            // weaken the forward part of the stick.
            const engine::Vec3 forward = engine::Vec3{f.x, 0, f.z}.normalized();
            const engine::Vec3 right = t.right();
            const engine::Vec3 p = player->transform().position();
            const engine::Vec3 to = engine::Vec3{goal.x - p.x, 0, goal.z - p.z}.normalized();
            // The stick is relative to the camera, so the world direction is projected onto its
            // right and forward axes. If right is +x and forward +z, a goal straight along +x
            // gives (1, 0). Recomputing this each frame corrects for drift and camera movement.
            input().gamepadStick(to.x * right.x + to.z * right.z, to.x * forward.x + to.z * forward.z);
            runFrames(1);
        }
        // Centring the stick keeps the push from carrying over into the next step. The predicate
        // is asked again because the last frame may have fulfilled it after the loop's final
        // check.
        input().gamepadStick(0, 0);
        return done();
    };

    for (size_t i : {size_t{0}, size_t{3}, size_t{6}}) {
        SCOPED_TRACE("point " + std::to_string(i));
        engine::GameObject* point = first->Point[i].get();
        game::SpownControllerAssist* assist = first->spownControllerAssist[i].get();
        ASSERT_TRUE(point && assist);
        const engine::Vec3 at = point->transform().position();
        // Start two and a half units toward the arena's middle, away from every volume.
        const engine::Vec3 inward = engine::Vec3{-at.x, 0, -at.z}.normalized();
        // For a point at x = 10, z = 0, inward is (-1, 0, 0) and the ball starts at x = 6.5,
        // slightly raised. The short run that follows lets it drop and contacts update.
        ball->teleport(at + inward * 3.5f + engine::Vec3{0, 0.6f, 0});
        runSeconds(0.3);
        // Without this, a point still occupied would satisfy the next predicate before the ball
        // had moved.
        ASSERT_TRUE(assist->isSpown) << "free before the ball comes";
        EXPECT_TRUE(rollUntil(at, [&] { return !assist->isSpown; }, 4.0)) << "the ball on the pad occupies it";
        const engine::Vec3 p = player->transform().position();
        // Height is left out, so this checks only that the ball is horizontally near this very
        // point when it becomes occupied.
        EXPECT_LT(engine::Vec3(p.x - at.x, 0, p.z - at.z).length(), 2.0f);
        // The goal only gives a direction to steer in; rolling stops as soon as the point is free,
        // usually well short of six units.
        const engine::Vec3 away = at + inward * 6.0f;
        EXPECT_TRUE(rollUntil(away, [&] { return assist->isSpown; }, 4.0)) << "rolling off frees it";
    }
}

}  // namespace
}  // namespace wavetest
