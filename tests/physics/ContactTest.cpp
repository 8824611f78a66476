// Contacts between every kind of pair the game has: begin once, stay on every following step while
// touching, end once; volumes that follow their objects; pairs whose side goes away; time scale 0.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PhysicsFixture.h"
#include "platform/scene/Scene.h"

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using physics_test::ContactLog;
using physics_test::PhysicsTest;
using physics_test::VolumeParams;

namespace {

// Trigger unless told otherwise; only the solid cube and wall pair below passes false.
VolumeParams box(Vec3 size, bool trigger = true) {
    VolumeParams s;
    s.size = size;
    s.trigger = trigger;
    return s;
}

VolumeParams ring(float radius, float height = 0.2f) {
    VolumeParams s;
    s.shape = "ring";
    s.radius = radius;
    s.height = height;
    return s;
}

VolumeParams sphere(float radius) {
    VolumeParams s;
    s.shape = "sphere";
    s.radius = radius;
    return s;
}

// Writes the expected events in the same "begin@12" form as ContactLog::with, so one comparison
// covers kind, frame, order and the absence of extra events.
std::vector<std::string> at(std::initializer_list<std::pair<const char*, int64_t>> events) {
    std::vector<std::string> out;
    for (const auto& [what, frame] : events) out.push_back(std::string(what) + "@" + std::to_string(frame));
    return out;
}

}  // namespace

TEST_F(PhysicsTest, EveryPairTheGameUsesBeginsStaysEveryStepAndEnds) {
    struct Case {
        const char* name;
        // A function and not a ready object, because the table is built before start() sets up the
        // engine that each case's objects live in.
        std::function<GameObject*()> makeStill;  // the side that stays put
        VolumeParams cube;                         // the side that moves in, waits, and leaves
        Vec3 outside, inside;
    };
    const Case cases[] = {
        {"ball (dynamic) against a cube (kinematic)",
         [&] {
             // The floor holds the ball up. The cube's underside is level with it at y 0, so the
             // floor can turn up in the logs too; the checks below therefore pick entries by name.
             floor();
             return &ball("Player", {0, 0.5f, 0})->gameObject();
         },
         box({1, 1, 1}), {5, 0.5f, 0}, {0.7f, 0.5f, 0}},
        {"ring (kinematic) against a cube (kinematic)", [&] { return volume("Ring", {0, 0.5f, 0}, ring(3)); },
         box({1, 1, 1}), {6, 0.5f, 0}, {2.9f, 0.5f, 0}},
        {"cube against a spawn point volume (static)",
         [&] { return volume("SpawnVolume", {0, 1, 0}, box({1, 2, 1})); }, box({1, 1, 1}), {4, 0.5f, 0},
         {0.6f, 0.5f, 0}},
        {"cube against the fall volume under the arena",
         [&] { return volume("FallVolume", {0, -20, 0}, box({100, 2, 100})); }, box({1, 1, 1}), {3, 0.5f, 0},
         {3, -19.5f, 0}},
        {"solid cube against a solid wall", [&] { return volume("Wall", {0, 1.5f, 0}, box({1, 3, 6}, false)); },
         box({1, 1, 1}, false), {5, 0.5f, 0}, {0.8f, 0.5f, 0}},
        {"cube against a sphere volume", [&] { return volume("Orb", {0, 0.5f, 0}, sphere(1)); }, box({1, 1, 1}),
         {5, 0.5f, 0}, {1.2f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        GameObject* still = c.makeStill();
        GameObject* cube = volume("Cube", c.outside, c.cube);
        step(5);  // a ball settles on the floor
        const int64_t f0 = eng->clock().frame;
        // Outside for 2 steps, inside for 4, outside for 2; the engine's frame number marks each step.
        for (int k = 0; k < 8; ++k) {
            // The cube is placed before the step, so pass k runs as frame f0 + k + 1. It goes in
            // at k 2, which gives the begin at f0 + 3 and stays up to f0 + 6; k 6 takes it out, so
            // the end comes at f0 + 7. The last pass must log nothing more.
            cube->transform().setPosition(k >= 2 && k < 6 ? c.inside : c.outside);
            step();
        }
        const auto expected =
            at({{"begin", f0 + 3}, {"stay", f0 + 4}, {"stay", f0 + 5}, {"stay", f0 + 6}, {"end", f0 + 7}});
        EXPECT_EQ(logOf(still).with("Cube"), expected);
        // Both sides must hear the same events on the same frames, whichever of them moved.
        EXPECT_EQ(logOf(cube).with(still->name()), expected);
        eng.reset();
    }
}

TEST_F(PhysicsTest, VolumesFollowTheirObjectsPositionRotationScaleAndCenter) {
    struct Case {
        const char* name;
        VolumeParams params;
        Vec3 position;
        Vec3 euler;  // degrees
        Vec3 scale;
        Vec3 parentAt;  // the volume's object is a child of an object here
        Vec3 probe;     // a unit cube
        bool touches;
    };
    VolumeParams offset = box({1, 1, 1});
    // The volume lies 3 m along the object's own z. With a turn of 90 degrees about y that offset
    // points along x, which is why the turned case probes {3, 0.5, 0}.
    offset.center = {0, 0, 3};
    // The probe reaches 0.5 m each way from its centre. At x 2 it starts at 1.5, so a ring of
    // radius 1 misses it, while a scale of 3 takes the rim to 3 and touches. The wall spans x -2
    // to 2 and meets a probe at 1.5; turned to z it is only 0.2 m deep on each side along x and
    // misses. The last three cases leave gaps of 0.015 and 0.005 m, so the touch tolerance must
    // lie between those two.
    const Case cases[] = {
        {"cube at a ring's centre touches it", ring(3), {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {0, 0.5f, 0}, true},
        {"cube inside a ring, away from its rim, touches it", ring(3), {0, 0.5f, 0}, {}, {1, 1, 1}, {},
         {1.5f, 0.5f, 1.5f}, true},
        {"cube outside a ring", ring(3), {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {4.5f, 0.5f, 0}, false},
        {"cube above a ring's plane", ring(3), {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {0, 2, 0}, false},
        {"a ring scaled up reaches further", ring(1), {0, 0.5f, 0}, {}, {3, 1, 3}, {}, {2, 0.5f, 0}, true},
        {"the same ring unscaled does not", ring(1), {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {2, 0.5f, 0}, false},
        {"a ring on a child of the player follows the player", ring(3), {0, 0.5f, 0}, {}, {1, 1, 1}, {10, 0, 0},
         {10, 0.5f, 1}, true},
        {"and is no longer where the player is not", ring(3), {0, 0.5f, 0}, {}, {1, 1, 1}, {10, 0, 0},
         {0, 0.5f, 0}, false},
        {"a wall along x", box({4, 1, 0.4f}), {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {1.5f, 0.5f, 0}, true},
        {"the wall turned to z misses that cube", box({4, 1, 0.4f}), {0, 0.5f, 0}, {0, 90, 0}, {1, 1, 1}, {},
         {1.5f, 0.5f, 0}, false},
        {"and meets one on z", box({4, 1, 0.4f}), {0, 0.5f, 0}, {0, 90, 0}, {1, 1, 1}, {}, {0, 0.5f, 1.5f}, true},
        {"a centre offset moves the volume", offset, {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {0, 0.5f, 3}, true},
        {"away from the object itself", offset, {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {0, 0.5f, 0}, false},
        {"the offset turns with the object", offset, {0, 0.5f, 0}, {0, 90, 0}, {1, 1, 1}, {}, {3, 0.5f, 0}, true},
        {"a sphere scaled up", sphere(0.5f), {0, 0.5f, 0}, {}, {4, 4, 4}, {}, {2.2f, 0.5f, 0}, true},
        // Bullet keeps contact points up to about 0.02 m apart; only those within the tolerance touch.
        {"a cube 0.015 m clear of a sphere", sphere(1), {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {1.515f, 0.5f, 0}, false},
        {"a cube 0.005 m clear of a sphere", sphere(1), {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {1.505f, 0.5f, 0}, true},
        {"a cube 0.015 m clear of a ring's rim", ring(3), {0, 0.5f, 0}, {}, {1, 1, 1}, {}, {3.515f, 0.5f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        GameObject* parent = object("Player", c.parentAt);
        scene().activate(*parent);
        // The position is local to the parent: with the parent at x 10, a ring given {0, 0.5, 0}
        // is met at {10, 0.5, 0} and no longer at the origin.
        GameObject* v = object("Volume", c.position, parent);
        v->transform().setLocalRotation(Quat::fromEuler(c.euler));
        v->transform().setLocalScale(c.scale);
        addShape(*v, c.params);
        v->addComponent<ContactLog>();
        // Rotation, scale, shape and log are all in place before activation, so the single step
        // below already works with the final pose.
        scene().activate(*v);
        GameObject* probe = volume("Probe", c.probe, box({1, 1, 1}));
        step();
        EXPECT_EQ(logOf(probe).count("begin", "Volume"), c.touches ? 1 : 0);
        // The volume and the probe are the only shapes here, so the world's pair count must agree
        // with the log: one pair or none.
        EXPECT_EQ(physics.touchingPairCount(), c.touches ? 1u : 0u);
        eng.reset();
    }
}

TEST_F(PhysicsTest, AVolumeThatMovesAwayOnItsOwnObjectEnds) {
    // The ring follows the player (its parent); the player moves, the cube does not.
    start();
    GameObject* player = object("Player", {0, 0, 0});
    scene().activate(*player);
    GameObject* r = volume("Ring", {0, 0.5f, 0}, ring(3), player);
    GameObject* cube = volume("Cube", {2, 0.5f, 0}, box({1, 1, 1}));
    step(3);
    player->transform().setPosition({20, 0, 0});
    // Two steps, though the first already brings the end: the ring now reaches down only to x 17,
    // far from the cube at 2. The second step would show a repeated end or a late stay.
    step(2);
    EXPECT_EQ(logOf(r).count("begin", "Cube"), 1);
    EXPECT_EQ(logOf(r).count("stay", "Cube"), 2);
    EXPECT_EQ(logOf(r).count("end", "Cube"), 1);
    EXPECT_EQ(logOf(cube).count("end", "Ring"), 1);
}

TEST_F(PhysicsTest, ASideThatGoesAwayHearsNoEndAndTheOtherSideHearsOne) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> goAway;
        // Empty for the destroyed cube, which also keeps the checks below from reading its log
        // after the object is gone.
        std::function<void(GameObject&)> comeBack;  // empty when it cannot
    };
    auto shapeOf = [](GameObject& o) { return o.getComponent<engine::ContactShape>(); };
    const Case cases[] = {
        {"destroyed", [](GameObject& o) { engine::destroy(&o); }, {}},
        {"deactivated", [](GameObject& o) { o.setActive(false); }, [](GameObject& o) { o.setActive(true); }},
        {"shape switched off", [&](GameObject& o) { shapeOf(o)->setEnabled(false); },
         [&](GameObject& o) { shapeOf(o)->setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        GameObject* r = volume("Ring", {0, 0.5f, 0}, ring(3));
        GameObject* cube = volume("Cube", {1, 0.5f, 0}, box({1, 1, 1}));
        ContactLog& cubeLog = logOf(cube);  // lives as long as the cube's memory; read before the frame ends
        // One begin and two stays, so a later stay count of 2 means that none was added.
        step(3);
        ASSERT_EQ(logOf(r).count("stay", "Cube"), 2);
        c.goAway(*cube);
        step(3);
        EXPECT_EQ(logOf(r).count("end", "Cube"), 1);
        EXPECT_EQ(logOf(r).count("stay", "Cube"), 2) << "no stay after the cube went";
        EXPECT_EQ(physics.touchingPairCount(), 0u);
        if (c.comeBack) {
            EXPECT_EQ(cubeLog.count("end", "Ring"), 0) << "the side that went away hears no end";
            c.comeBack(*cube);
            // The cube never left its place inside the ring, so coming back counts as a new
            // contact: a second begin on both sides, not a further stay.
            step();
            EXPECT_EQ(logOf(r).count("begin", "Cube"), 2);
            EXPECT_EQ(cubeLog.count("begin", "Ring"), 2);
        }
        eng.reset();
    }
}

TEST_F(PhysicsTest, AnObjectDestroyedFromABeginCallbackEndsOnceAndNeverStays) {
    start();
    GameObject* r = volume("Ring", {0, 0.5f, 0}, ring(3));
    // The ring's log destroys the cube from inside the begin callback, while the contacts of that
    // step are still being reported.
    logOf(r).destroyOtherOnBegin = true;
    volume("Cube", {10, 0.5f, 0}, box({1, 1, 1}));
    step();
    // The frame of the next step, in which the cube comes in. The begin and the end both carry
    // this number, since the ring hears the end in the same step that destroyed the cube; the two
    // steps after it must add nothing.
    const int64_t f = eng->clock().frame + 1;
    scene().find("Cube")->transform().setPosition({1, 0.5f, 0});
    step(3);
    EXPECT_EQ(logOf(r).with("Cube"), at({{"begin", f}, {"end", f}}));
    EXPECT_EQ(scene().find("Cube"), nullptr);
    // Only the ring's shape is left, so the cube's went with its object.
    EXPECT_EQ(physics.shapeCount(), 1u);
}

TEST_F(PhysicsTest, NothingMovesOrTouchesWhileTheTimeScaleIsZero) {
    start();
    engine::setTimeScale(0);
    floor();
    // Held at y 3 with a move set, the ball would fall or roll if even one physics step ran.
    engine::RollingBody* b = ball("Player", {0, 3, 0});
    b->setMove({1, 0, 0});
    GameObject* r = volume("Ring", {5, 0.5f, 0}, ring(3));
    volume("Cube", {5, 0.5f, 1}, box({1, 1, 1}));
    // Runs 30 frames, not 30 physics steps. The cube is inside the ring from the start, yet
    // without a step there is no begin either.
    step(30);
    EXPECT_EQ(physics.stepCount(), 0);
    EXPECT_EQ(b->transform().position(), (Vec3{0, 3, 0}));
    EXPECT_TRUE(logOf(r).entries.empty());
    EXPECT_EQ(physics.touchingPairCount(), 0u);

    // Half speed: a step every other frame of 0.02 s.
    engine::setTimeScale(0.5f);
    const int64_t f = eng->clock().frame;
    step(4);
    EXPECT_EQ(physics.stepCount(), 2);
    // Each frame adds 0.02 * 0.5 = 0.01 s, so a full 0.02 s step is due on the second and the
    // fourth frame. The pair begins on the first of these and stays on the next, with nothing
    // logged on the frames between.
    EXPECT_EQ(logOf(r).with("Cube"), at({{"begin", f + 2}, {"stay", f + 4}}));
    EXPECT_LT(b->transform().position().y, 3.0f);
    engine::setTimeScale(1);
}

TEST_F(PhysicsTest, ShapesFromSceneDataComeInWhicheverWayTheSystemIsAdded) {
    // Five shapes, of which three count: "Hidden" is inactive and "Off" has its component
    // disabled. Both would sit at the ring's centre and add touching pairs if they came in. The
    // cube at y 0.6 clears the floor by 0.1 m, so ring and cube are the only pair.
    writeScenes({{"arena", R"({"objects": [
      {"id": 1, "name": "Floor", "position": [0, -0.5, 0],
       "components": [{"type": "ContactShape", "fields": {"shape": "box", "size": [40, 1, 40]}}]},
      {"id": 2, "name": "Ring", "position": [0, 0.5, 0],
       "components": [{"type": "ContactShape", "fields": {"shape": "ring", "radius": 3, "height": 0.2}},
                      {"type": "ContactLog"}]},
      {"id": 3, "name": "Cube", "position": [1, 0.6, 1],
       "components": [{"type": "ContactShape", "fields": {"shape": "box", "trigger": true}}, {"type": "ContactLog"}]},
      {"id": 4, "name": "Hidden", "active": false, "position": [0, 0.5, 0],
       "components": [{"type": "ContactShape", "fields": {"shape": "sphere"}}]},
      {"id": 5, "name": "Off", "position": [0, 0.5, 0],
       "components": [{"type": "ContactShape", "enabled": false, "fields": {"shape": "sphere"}}]}
    ]})"}});
    for (bool physicsFirst : {true, false}) {
        SCOPED_TRACE(physicsFirst ? "added before the load" : "added after the load");
        // With false the scene is already loaded when the system arrives, so it has to pick up the
        // existing shapes and not just those activated later.
        start(physicsFirst);
        EXPECT_EQ(physics.shapeCount(), 3u);
        step(2);
        GameObject* r = scene().find("Ring");
        // One begin and one stay from two steps, the same in either order of setup.
        EXPECT_EQ(logOf(r).with("Cube").size(), 2u);
        EXPECT_EQ(physics.touchingPairCount(), 1u);

        // A reload builds a fresh world: the old scene's shapes are gone and nothing leaks across.
        std::string error;
        ASSERT_TRUE(eng->loadSceneNow(0, error)) << error;
        EXPECT_EQ(physics.shapeCount(), 3u);
        EXPECT_EQ(physics.stepCount(), 0);
        EXPECT_EQ(physics.touchingPairCount(), 0u);
        step();
        // The ring is looked up again because the reload replaced the object that r points to. Its
        // new log starts empty, so one begin shows that the pair was found afresh.
        EXPECT_EQ(logOf(scene().find("Ring")).count("begin", "Cube"), 1);
        eng.reset();
        // The physics system is still there after the engine goes, and must hold none of its
        // shapes.
        EXPECT_EQ(physics.shapeCount(), 0u);
    }
    EXPECT_EQ(engine::log::count(engine::log::Level::Error, ""), 0);
}

TEST_F(PhysicsTest, AnUnknownShapeNameLogsAndBecomesASphere) {
    start();
    VolumeParams odd;
    odd.shape = "torus";
    // The shape falls back to a sphere of radius 0.5. The cube's nearest corner is at (0.45, 0.45)
    // from its centre, a distance of about 0.64, so the sphere misses it where a unit box would
    // overlap.
    volume("Odd", {0, 0.5f, 0}, odd);
    // Diagonally off the corner of a unit box, but beyond a sphere of radius 0.5.
    GameObject* cube = volume("Cube", {0.95f, 0.5f, 0.95f}, box({1, 1, 1}));
    step();
    EXPECT_EQ(engine::log::count(engine::log::Level::Error, "unknown shape 'torus'"), 1);
    EXPECT_EQ(logOf(cube).count("begin", "Odd"), 0);
    // Straight along x the cube's face is at 0.9 - 0.5 = 0.4, inside the radius, so now it
    // touches.
    cube->transform().setPosition({0.9f, 0.5f, 0});
    step();
    EXPECT_EQ(logOf(cube).count("begin", "Odd"), 1);
}

TEST_F(PhysicsTest, ANonFinitePositionIsRefusedWithOneWarningAndTheRestGoesOn) {
    start();
    GameObject* r = volume("Ring", {0, 0.5f, 0}, ring(3));
    GameObject* lost = volume("Lost", {1, 0.5f, 0}, box({1, 1, 1}));
    GameObject* cube = volume("Cube", {10, 0.5f, 0}, box({1, 1, 1}));
    // The lost cube needs one good step first: it begins its contact here and has a valid place to
    // stay at.
    step();
    lost->transform().setPosition({std::nanf(""), 0.5f, 0});
    cube->transform().setPosition({-1, 0.5f, 0});
    step(3);
    // The lost cube stays where it last was (inside the ring); the other one comes in as usual.
    EXPECT_EQ(logOf(r).count("begin", "Lost"), 1);
    // One stay for each of the three steps after the bad position. The position is still not a
    // number in all three, yet the warning below is logged once, not once a step.
    EXPECT_EQ(logOf(r).count("stay", "Lost"), 3);
    EXPECT_EQ(logOf(r).count("begin", "Cube"), 1);
    EXPECT_EQ(engine::log::count(engine::log::Level::Warning, "non-finite"), 1);
    // Ray queries still work as well: going down at x -1, the ray meets the cube's top at y 1
    // before it could reach the ring near 0.6.
    EXPECT_EQ(physics.raycast({-1, 5, 0}, {0, -1, 0}, 10, nullptr), cube);
}
