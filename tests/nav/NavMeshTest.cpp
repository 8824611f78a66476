// The mesh built from scene objects: heights follow walkable boxes (a ramp), obstacles cut holes that
// agents walk around, a scene without walkables leaves agents standing, and a reload of the same
// walkables takes the mesh already built.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NavFixture.h"
#include "platform/log/Log.h"

using engine::Vec3;
using navtest::agentComponent;
using navtest::kDt;
using navtest::NavTest;
using navtest::SceneText;

// The expected height comes from the slab's geometry alone, so the test compares the walked path
// with plain trigonometry and not with the mesh's own answers.
TEST_F(NavTest, TheAgentsHeightFollowsTheMeshUpARamp) {
    // A slab tilted 10 degrees about z whose top rises from the floor at x = -2 up to x = 11.
    constexpr float kDeg = 0.017453293f;
    const float angle = 10.0f, tanA = std::tan(angle * kDeg), thickness = 0.2f;
    // Clamped at 0 because the floor carries the agent before the ramp: at the start, x = -10, the
    // bare slope would give about -1.41. At x = 9 it gives 11 * 0.1763, about 1.94.
    auto rampHeight = [&](float x) { return std::max(0.0f, (x + 2.0f) * tanA); };
    const Vec3 topCentre{4, rampHeight(4), 0};
    const Vec3 normal{-std::sin(angle * kDeg), std::cos(angle * kDeg), 0};
    // An object's position is the centre of its box, so the centre lies half the thickness below
    // the top face, measured along the tilted normal. The length of 14 / cos(angle) makes the slab
    // cover 14 units of x, from -3 to 11, with its low end sunk under the floor.
    const Vec3 centre = topCentre - normal * (thickness / 2);
    startNav(SceneText()
                 .floor()
                 .add("Ramp", centre, R"({"type": "NavWalkable"})", {14.0f / std::cos(angle * kDeg), thickness, 6},
                      {0, 0, angle})
                 .add("Walker", {-10, 0, 0}, agentComponent(R"("speed": 3.5)")));
    engine::NavAgent* a = agent("Walker");
    ASSERT_TRUE(a);
    const Vec3 goal{9, rampHeight(9), 0};
    ASSERT_TRUE(a->setDestination(goal));
    float worst = 0, highest = 0;
    // Eight seconds of frames; the 19 units along x take about 5.4 s at speed 3.5.
    for (int i = 0; i < 8 * 60 && !a->hasArrived(); ++i) {
        frames(1);
        const Vec3 p = position(a);
        worst = std::max(worst, std::fabs(p.y - rampHeight(p.x)));
        highest = std::max(highest, p.y);
    }
    EXPECT_TRUE(a->hasArrived());
    EXPECT_LT(worst, 0.15f);  // within a voxel and a half of the surface all the way
    // The worst error alone would also pass for an agent that never left the flat floor. The goal
    // is at about 1.94 and this bound at about 1.85, which leaves half a unit of x for stopping
    // short.
    EXPECT_GT(highest, rampHeight(8.5f));
}

TEST_F(NavTest, ObstaclesCutHolesThatAgentsWalkAround) {
    // The turned wall has edges that run diagonally to the x and z axes. Each pass loads a new
    // scene, so the agent and the wall are looked up again inside the loop.
    for (float turn : {0.0f, 45.0f}) {
        SCOPED_TRACE(testing::Message() << "wall turned " << turn << " degrees");
        startNav(SceneText()
                     .floor()
                     .add("Wall", {0, 1, 0}, R"({"type": "NavObstacle"})", {2, 2, 8}, {0, turn, 0})
                     .add("Walker", {-10, 0, 0}, agentComponent(R"("speed": 5)")));
        engine::NavAgent* a = agent("Walker");
        const engine::Transform& wall = scene().find("Wall")->transform();
        ASSERT_TRUE(a);
        // Flat distance from p to the wall's footprint.
        auto clearance = [&](Vec3 p) {
            // In local space the wall is a unit cube, whatever its turn, so anything past 0.5 is
            // outside; the factors 2 and 8 are its scale and bring the excess back to world units.
            // Unturned, p.x = 3 gives l.x = 1.5 and ex = 2, the distance from the face at x = 1. A
            // point inside gives 0.
            Vec3 l = wall.inverseTransformPoint(p);
            float ex = std::max(0.0f, (std::fabs(l.x) - 0.5f) * 2.0f);
            float ez = std::max(0.0f, (std::fabs(l.z) - 0.5f) * 8.0f);
            return std::hypot(ex, ez);
        };
        // The origin is the middle of the wall, so the nearest mesh point has to lie beyond the
        // hole's edge, about an agent's radius from the wall.
        auto onMesh = nav.nearestPoint({0, 0, 0});
        ASSERT_TRUE(onMesh.has_value());
        EXPECT_GT(clearance(*onMesh), engine::nav::kAgentRadius - engine::nav::kCellSize);

        ASSERT_TRUE(a->setDestination({10, 0, 0}));
        float closest = 1e9f;
        for (int i = 0; i < 15 * 60 && !a->hasArrived(); ++i) {
            frames(1);
            closest = std::min(closest, clearance(position(a)));
        }
        EXPECT_TRUE(a->hasArrived());
        EXPECT_GT(closest, engine::nav::kAgentRadius - engine::nav::kCellSize);  // the voxel size is the slack
    }
}

TEST_F(NavTest, WithoutWalkablesAgentsStandStill) {
    // Emptied before the load, so that the count below covers only the warning of this scene's
    // build.
    engine::log::clearHistory();
    startNav(SceneText().add("Walker", {1, 0, 1}, agentComponent()));
    EXPECT_FALSE(nav.hasMesh());
    EXPECT_EQ(engine::log::count(engine::log::Level::Warning, "no NavWalkable object"), 1);
    engine::NavAgent* a = agent("Walker");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->setDestination({5, 0, 5}));
    frames(30);
    // Compared exactly: after half a second of frames even a tiny drift would fail.
    EXPECT_EQ(position(a), (Vec3{1, 0, 1}));
    EXPECT_FALSE(a->isOnMesh());
    EXPECT_FALSE(nav.nearestPoint({1, 0, 1}).has_value());
}

TEST_F(NavTest, AReloadWithTheSameWalkablesReusesTheMeshAndAnyChangeBuildsAgain) {
    startNav(SceneText()
                 .floor()
                 .add("Wall", {0, 1, 0}, R"({"type": "NavObstacle"})", {2, 2, 8})
                 .add("Walker", {-10, 0, 0}, agentComponent(R"("speed": 5)")));
    ASSERT_TRUE(nav.hasMesh());
    EXPECT_FALSE(nav.lastBuildReused());
    const int polygons = nav.polygonCount();
    // The first two probes lie inside the wall's footprint (x within 1, z within 4) and so depend
    // on the hole's edge; the other two are on open floor.
    const Vec3 probes[] = {{0, 0, 0}, {0.9f, 0, 3}, {-6, 0, -6}, {15, 0, 2}};
    std::vector<Vec3> first;
    for (Vec3 p : probes) first.push_back(nav.nearestPoint(p).value_or(Vec3{-99, -99, -99}));
    EXPECT_GT(std::fabs(first[0].x), 1.0f) << "the wall's footprint is cut out";

    // The death panel's restart: the same scene again.
    std::string error;
    ASSERT_TRUE(eng->loadSceneNow(0, error)) << error;
    EXPECT_TRUE(nav.lastBuildReused());
    EXPECT_EQ(nav.polygonCount(), polygons);
    for (size_t i = 0; i < first.size(); ++i) {
        auto again = nav.nearestPoint(probes[i]);
        ASSERT_TRUE(again.has_value());
        EXPECT_LT(Vec3::distance(*again, first[i]), 1e-5f) << "probe " << i;
    }
    engine::NavAgent* a = agent("Walker");
    ASSERT_TRUE(a && a->setDestination({10, 0, 0}));
    EXPECT_TRUE(walkUntilArrived(a, 15.0f)) << "agents walk round the wall on the reused mesh";

    // Moved, switched off: each change is a new build.
    scene().find("Wall")->transform().setPosition({12, 1, 0});
    // The wall now covers x from 11 to 13, so the origin is plain floor again.
    ASSERT_TRUE(nav.rebuild(scene()));
    EXPECT_FALSE(nav.lastBuildReused());
    EXPECT_LT(Vec3::distance(nav.nearestPoint({0, 0, 0}).value_or(Vec3{}), {0, 0, 0}), 0.2f) << "the old place is open";
    // The object stays in the scene; switching off its component alone has to count as a change.
    scene().find("Wall")->getComponent<engine::NavObstacle>()->setEnabled(false);
    ASSERT_TRUE(nav.rebuild(scene()));
    EXPECT_FALSE(nav.lastBuildReused());
    ASSERT_TRUE(nav.rebuild(scene()));
    EXPECT_TRUE(nav.lastBuildReused()) << "nothing changed since";
}
