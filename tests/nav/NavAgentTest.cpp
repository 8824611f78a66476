// Agents on a real built mesh: walking speed, arrival, pausing, switching off and on, chasing a moving
// destination, turning to face the velocity, and speed changes.
#include <gtest/gtest.h>

#include <cmath>

#include "NavFixture.h"
#include "platform/log/Log.h"

using engine::Vec3;
using navtest::agentComponent;
using navtest::flatDistance;
using navtest::kDt;
using navtest::NavTest;
using navtest::SceneText;

namespace {
// Heading about y in degrees, counted from +z towards +x: facing +z gives 0, +x gives 90, -x gives
// -90. It jumps at 180, so two headings are compared through angleBetween and not subtracted
// directly.
float yawOf(const engine::NavAgent* a) {
    Vec3 f = a->transform().forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}
// std::remainder folds the difference into -180 to 180 before the sign is dropped, so 179 and -179
// come out 2 degrees apart, not 358.
float angleBetween(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }
}  // namespace

TEST_F(NavTest, WalksAtItsSpeedAndStopsWithinItsStoppingDistance) {
    struct Case {
        float speed, stoppingDistance;
    };
    // With stopping distance 0 the upper bound on the rest position falls back to
    // kArrivalTolerance; the other two cases are bounded by their own stopping distance.
    for (Case c : {Case{3.5f, 0.0f}, Case{6.0f, 2.0f}, Case{1.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", stopping distance " << c.stoppingDistance);
        char fields[160];
        // An acceleration of 60 brings even the fastest case to 6 units/s in 0.1 s, about 6
        // frames, so the 20 frames below are ample.
        std::snprintf(fields, sizeof fields, R"("speed": %g, "acceleration": 60, "stoppingDistance": %g)", c.speed,
                      c.stoppingDistance);
        startNav(SceneText().floor().add("Walker", {-15, 0, 0}, agentComponent(fields)));
        engine::NavAgent* a = agent("Walker");
        ASSERT_TRUE(a && a->isOnMesh());
        const Vec3 goal{15, 0, 0};
        ASSERT_TRUE(a->setDestination(goal));

        frames(20);  // up to speed
        Vec3 before = position(a);
        // Nothing stands between start and goal, so the remaining path must equal the
        // straight-line distance.
        EXPECT_NEAR(a->remainingDistance(), Vec3::distance(before, goal), 0.05f);
        // Sixty frames are one second, so the distance covered equals the speed. At speed 6 the
        // walker has used at most 8 of its 30 units by then, too early for slowing down near the
        // goal to disturb the measurement.
        frames(60);
        Vec3 after = position(a);
        EXPECT_NEAR(Vec3::distance(before, after), c.speed * 1.0f, c.speed * 0.02f);
        EXPECT_NEAR(a->velocity().length(), c.speed, c.speed * 0.02f);
        EXPECT_NEAR(after.z, 0.0f, 0.05f);  // straight across open floor
        EXPECT_NEAR(after.y, 0.0f, 0.1f);   // on the floor

        // The walk is 30 units long, so 40 / speed seconds leaves a third more time than steady
        // walking needs.
        ASSERT_TRUE(walkUntilArrived(a, 40.0f / c.speed));
        const float left = Vec3::distance(position(a), goal);
        EXPECT_LE(left, std::max(c.stoppingDistance, engine::nav::kArrivalTolerance) + 0.01f);
        // One frame's step past the stopping distance is allowed: at speed 6 and distance 2 that
        // is 0.1, so the agent must rest between 1.89 and 2.01 from the goal.
        EXPECT_GE(left, c.stoppingDistance - c.speed * kDt - 0.01f);  // stopped there, did not walk on
        Vec3 stoppedAt = position(a);
        frames(30);
        EXPECT_LT(Vec3::distance(position(a), stoppedAt), 1e-4f);
        EXPECT_LT(a->velocity().length(), 1e-4f);
        EXPECT_TRUE(a->hasArrived());
    }
}

TEST_F(NavTest, NothingMovesWhileTheTimeScaleIsZero) {
    startNav(SceneText().floor().add("Walker", {-10, 0, 3}, agentComponent(R"("speed": 4)")));
    engine::NavAgent* a = agent("Walker");
    ASSERT_TRUE(a);
    a->setDestination({10, 0, -3});
    frames(30);
    eng->clock().timeScale = 0;
    const Vec3 p = position(a);
    const engine::Quat r = a->transform().rotation();
    frames(60);
    a->setDestination({-10, 0, -10});  // a new request while paused does not move it either
    frames(60);
    // Compared exactly, with no tolerance: a paused agent may not drift or turn even slightly over
    // the 120 frames.
    EXPECT_EQ(position(a), p);
    EXPECT_EQ(a->transform().rotation(), r);

    eng->clock().timeScale = 1;
    frames(10);
    // Ten frames at speed 4 cover at most 0.67; the lower bound leaves time to change course
    // towards the destination requested during the pause.
    EXPECT_GT(Vec3::distance(position(a), p), 0.3f);
}

TEST_F(NavTest, SwitchedOffAgentLeavesTheCrowdAndRejoinsAtItsObject) {
    enum class Switch { Component, Object };
    for (Switch how : {Switch::Component, Switch::Object}) {
        SCOPED_TRACE(how == Switch::Component ? "component enabled flag" : "object active flag");
        // Each way of switching off gets a fresh scene. B walks a parallel lane 5 units away, so
        // the count has to drop to 1 and not to 0 when A leaves.
        startNav(SceneText()
                     .floor()
                     .add("A", {-10, 0, 0}, agentComponent(R"("speed": 4)"))
                     .add("B", {-10, 0, 5}, agentComponent(R"("speed": 4)")));
        engine::NavAgent* a = agent("A");
        engine::NavAgent* b = agent("B");
        ASSERT_TRUE(a && b);
        const Vec3 goal{12, 0, 0};
        a->setDestination(goal);
        b->setDestination({12, 0, 5});
        frames(30);
        EXPECT_EQ(nav.agentCount(), 2);

        auto setOn = [&](bool on) {
            if (how == Switch::Component)
                a->setEnabled(on);
            else
                a->gameObject().setActive(on);
        };
        setOn(false);
        // No frame runs between the switch and this check: the agent has to leave the crowd within
        // the call itself, and rejoin in the same way below.
        EXPECT_EQ(nav.agentCount(), 1);
        EXPECT_FALSE(a->isOnMesh());
        const Vec3 offAt = position(a);
        frames(30);
        EXPECT_EQ(position(a), offAt);

        // Moved while off (and lifted above the floor): it comes back on the floor below that spot.
        a->transform().setPosition({5, 3, -6});
        setOn(true);
        EXPECT_EQ(nav.agentCount(), 2);
        ASSERT_TRUE(a->isOnMesh());
        EXPECT_NEAR(position(a).x, 5.0f, 0.01f);
        EXPECT_NEAR(position(a).y, 0.0f, 0.1f);
        EXPECT_NEAR(position(a).z, -6.0f, 0.01f);
        // It kept its destination and walks on from there.
        frames(1);
        // Speed 4 allows about 0.067 in one frame. An agent that resumed from where it was
        // switched off would be more than ten units away.
        EXPECT_LT(flatDistance(position(a), {5, 0, -6}), 4.0f * kDt + 1e-3f);
        const float startLeft = Vec3::distance(position(a), goal);
        frames(60);
        // The goal is still about 9 units off, so the agent cannot arrive within this second; 3 of
        // the possible 4 units are demanded to leave room for getting up to speed.
        EXPECT_LT(Vec3::distance(position(a), goal), startLeft - 3.0f);

        engine::destroy(&b->gameObject());
        frames(1);
        EXPECT_EQ(nav.agentCount(), 1);
    }
}

TEST_F(NavTest, AgentsJoinWhetherTheWorldComesBeforeOrAfterTheLoad) {
    for (bool worldFirst : {true, false}) {
        SCOPED_TRACE(worldFirst ? "world added before the load" : "world added after the load");
        // The warning below must be counted exactly once per round, so the first round's entry may
        // not carry over into the second.
        engine::log::clearHistory();
        startNav(SceneText()
                     .floor()
                     .add("On", {2, 0.5f, 2}, agentComponent())
                     .add("Disabled", {-2, 0, -2}, agentComponent("", false))
                     .add("Away", {100, 0, 100}, agentComponent()),
                 worldFirst);
        ASSERT_TRUE(nav.hasMesh());
        EXPECT_GT(nav.polygonCount(), 0);
        EXPECT_EQ(nav.agentCount(), 1);
        EXPECT_TRUE(agent("On")->isOnMesh());
        EXPECT_NEAR(position(agent("On")).y, 0.0f, 0.1f);  // put down on the floor
        EXPECT_FALSE(agent("Disabled")->isOnMesh());
        EXPECT_FALSE(agent("Away")->isOnMesh());
        // The request is refused while the agent is off the mesh, yet the destination is kept: the
        // walk after the warp relies on it, as no other request is made.
        EXPECT_FALSE(agent("Away")->setDestination({0, 0, 0}));
        EXPECT_EQ(engine::log::count(engine::log::Level::Warning, "off the navigation mesh"), 1);
        // Warped onto the mesh it joins, and walks to the destination it was given while away.
        EXPECT_TRUE(agent("Away")->warp({-5, 0, 5}));
        EXPECT_EQ(nav.agentCount(), 2);
        EXPECT_TRUE(walkUntilArrived(agent("Away"), 5.0f));
        EXPECT_LT(Vec3::distance(position(agent("Away")), {0, 0, 0}), 0.1f);
    }
}

TEST_F(NavTest, ADestinationThatChangesEveryFrameIsStillReached) {
    struct Case {
        const char* name;
        Vec3 (*target)(float t);  // where the destination is t seconds in (it stops after 10 s)
    };
    // Both targets can be caught at speed 3.5: the circling one moves at 6 * 0.3 = 1.8 units/s,
    // and the jittering one hops between x 7.6 and 8.4 around a fixed spot.
    const Case cases[] = {
        {"circling", [](float t) { return Vec3{6 * std::cos(0.3f * t), 0, 6 * std::sin(0.3f * t)}; }},
        {"jittering", [](float t) { return Vec3{8 + (static_cast<int>(t * 60) % 2 ? 0.4f : -0.4f), 0, 8}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startNav(SceneText().floor().add("Chaser", {-10, 0, -10},
                                         agentComponent(R"("speed": 3.5, "stoppingDistance": 1.0)")));
        engine::NavAgent* a = agent("Chaser");
        ASSERT_TRUE(a);
        float t = 0, closest = 1e9f;
        for (; t < 10.0f; t += kDt) {
            a->setDestination(c.target(t));
            frames(1);
            // Measured only after 8 s, because the approach takes time: the jittering target
            // starts about 25 units away, some 7 s of walking.
            if (t > 8.0f) closest = std::min(closest, Vec3::distance(position(a), c.target(t)));
        }
        EXPECT_LT(closest, 1.0f + 0.4f);  // caught up while it moved
        const Vec3 last = c.target(t);
        a->setDestination(last);
        ASSERT_TRUE(walkUntilArrived(a, 5.0f));
        EXPECT_LE(Vec3::distance(position(a), last), 1.0f + 0.01f);
    }
}

TEST_F(NavTest, FacesItsVelocityTurningNoFasterThanItsAngularSpeed) {
    for (float angular : {120.0f, 720.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "angular speed " << angular);
        char fields[96];
        std::snprintf(fields, sizeof fields, R"("speed": 3, "acceleration": 40, "angularSpeed": %g)", angular);
        startNav(SceneText().floor().add("Walker", {-5, 0, 0}, agentComponent(fields)));
        engine::NavAgent* a = agent("Walker");
        ASSERT_TRUE(a);
        const float startYaw = yawOf(a);  // faces +z as placed
        a->setDestination({15, 0, 0});
        frames(90);
        // An angular speed of 0 means the agent never turns, even while walking sideways to its
        // facing, so the about-turn checks do not apply.
        if (angular == 0) {
            EXPECT_NEAR(angleBetween(yawOf(a), startYaw), 0.0f, 1e-3f);
            continue;
        }
        EXPECT_NEAR(angleBetween(yawOf(a), 90.0f), 0.0f, 1.0f);  // along +x
        // An about-turn: the heading sweeps at the angular speed and ends on the new velocity.
        a->setDestination({-15, 0, 0});
        // The largest turn in a single frame is kept. At 120 degrees/s it may reach 2 degrees, and
        // the lower bound of 1.8 shows that the limit is really used. The half turn then takes 1.5
        // s, inside the 120 frames.
        float maxStep = 0, prev = yawOf(a);
        for (int i = 0; i < 120; ++i) {
            frames(1);
            maxStep = std::max(maxStep, angleBetween(yawOf(a), prev));
            prev = yawOf(a);
        }
        EXPECT_LE(maxStep, angular * kDt + 0.01f);
        EXPECT_GT(maxStep, angular * kDt * 0.9f);
        Vec3 v = a->velocity();
        // The agent is still walking here, at most 6 units into the way back, so its velocity has
        // a direction to compare with.
        EXPECT_NEAR(angleBetween(yawOf(a), std::atan2(v.x, v.z) * 57.29578f), 0.0f, 1.0f);
        // Rotation is about y only: the object stays upright.
        EXPECT_NEAR(a->transform().up().y, 1.0f, 1e-4f);
    }
}

TEST_F(NavTest, ASpeedChangeTakesEffectAtOnce) {
    startNav(SceneText().floor().add("Walker", {-15, 0, 0}, agentComponent(R"("speed": 6, "acceleration": 8)")));
    engine::NavAgent* a = agent("Walker");
    ASSERT_TRUE(a);
    a->setDestination({15, 0, 0});
    // Reaching 6 at acceleration 8 takes 0.75 s, so one second is enough.
    frames(60);
    ASSERT_NEAR(a->velocity().length(), 6.0f, 0.1f);
    a->setSpeed(2);
    EXPECT_FLOAT_EQ(a->speed(), 2.0f);
    Vec3 p = position(a);
    frames(1);
    // One frame at the new speed is about 0.033 units, while a frame at the old speed would be
    // 0.1, so slowing down gradually would fail here.
    EXPECT_LE(Vec3::distance(position(a), p), 2.0f * kDt * 1.01f);  // not braked down over a third of a second
    p = position(a);
    frames(60);
    EXPECT_NEAR(Vec3::distance(position(a), p), 2.0f, 0.05f);
    // Going from 2 to 5 at acceleration 8 takes about 0.4 s, well within the 60 frames.
    a->setSpeed(5);  // faster again: up to speed at its acceleration
    frames(60);
    EXPECT_NEAR(a->velocity().length(), 5.0f, 0.05f);
}
