// Tap picking: the nearest shape on the ray whose object passes the filter, never a disabled, inactive
// or destroyed one, and always where the objects are now rather than where the last step left them.
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsFixture.h"
#include "platform/scene/Scene.h"

using engine::GameObject;
using engine::RaycastHit;
using engine::Vec3;
using physics_test::PhysicsTest;
using physics_test::TapTarget;
using physics_test::VolumeParams;

namespace {
// The test table keeps its filter as a plain function pointer taking one const GameObject&, and
// this has that shape. Only the volumes given a TapTarget get through it; Plain carries just a
// ContactLog and is turned away.
bool takesTaps(const GameObject& o) { return engine::Scene::takesTaps(o); }
}  // namespace

TEST_F(PhysicsTest, RaycastPicksTheNearestShapeThatPassesTheFilter) {
    struct Case {
        const char* name;
        // An empty function is false when tested, so a case written with {} leaves the scene as it
        // was built.
        std::function<void(engine::Scene&)> change;  // after one step
        bool (*accept)(const GameObject&);
        Vec3 origin, direction;
        float maxDistance;
        const char* expected;  // nullptr: nothing
        float distance;
    };
    // Neither lookup is checked for null, so the name must be one of the volumes built in the loop
    // below.
    auto shapeOf = [](engine::Scene& s, const char* name) {
        return s.find(name)->getComponent<engine::ContactShape>();
    };
    const Vec3 eye{0, 0.5f, -10}, ahead{0, 0, 1};
    // Distances run to the surface, not the centre. Near is a box of size 1 at z = 0, so its front
    // face is at -0.5, which is 9.5 from the eye at -10. The ring is 0.2 high around y = 0.5, so
    // its top is at 0.6, 4.4 below the origin at y = 5.
    const Case cases[] = {
        {"the nearest tap taker", {}, takesTaps, eye, ahead, 100, "Near", 9.5f},
        {"without a filter the nearest of all", {}, nullptr, eye, ahead, 100, "Plain", 4.5f},
        {"a direction that is not unit length", {}, takesTaps, eye, {0, 0, 7}, 100, "Near", 9.5f},
        {"too short to reach it", {}, takesTaps, eye, ahead, 9, nullptr, 0},
        {"a switched-off shape is passed through",
         [&](engine::Scene& s) { shapeOf(s, "Near")->setEnabled(false); }, takesTaps, eye, ahead, 100, "Far", 14.5f},
        {"so is an inactive object", [](engine::Scene& s) { s.find("Near")->setActive(false); }, takesTaps, eye,
         ahead, 100, "Far", 14.5f},
        {"and a destroyed one before it is removed", [](engine::Scene& s) { engine::destroy(s.find("Near")); },
         takesTaps, eye, ahead, 100, "Far", 14.5f},
        {"an object moved since the last step is where it is now",
         [](engine::Scene& s) { s.find("Near")->transform().setPosition({3, 0.5f, 0}); }, takesTaps, eye, ahead, 100,
         "Far", 14.5f},
        {"a ring is picked anywhere on its disc", {}, takesTaps, {-1, 5, 10}, {0, -1, 0}, 10, "Ring", 4.4f},
        {"a sphere on its surface", {}, takesTaps, {6, 0.5f, -10}, ahead, 100, "Orb", 9.0f},
        {"a zero direction finds nothing", {}, nullptr, eye, {}, 100, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        // Along +z from the eye: a plain box, then two boxes that take taps. A ring and a ball aside.
        volume("Plain", {0, 0.5f, -5}, VolumeParams{});
        volume("Near", {0, 0.5f, 0}, VolumeParams{})->addComponent<TapTarget>();
        volume("Far", {0, 0.5f, 5}, VolumeParams{})->addComponent<TapTarget>();
        VolumeParams r;
        r.shape = "ring";
        r.radius = 3;
        volume("Ring", {0, 0.5f, 10}, r)->addComponent<TapTarget>();
        VolumeParams s;
        s.shape = "sphere";
        s.radius = 1;
        volume("Orb", {6, 0.5f, 0}, s)->addComponent<TapTarget>();
        step();
        // No step follows the change, so the ray has to notice it by itself.
        if (c.change) c.change(scene());

        RaycastHit hit;
        GameObject* got = physics.raycast(c.origin, c.direction, c.maxDistance, c.accept, &hit);
        if (!c.expected) {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(hit.object, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->name(), c.expected);
            EXPECT_EQ(hit.object, got);
            EXPECT_NEAR(hit.distance, c.distance, 0.01f);
            // The distance counts world units even for a direction of length 7. From z = -10, 9.5
            // along the unit vector gives -0.5; the raw vector would give 56.5.
            const Vec3 along = c.direction.normalized();
            EXPECT_NEAR(Vec3::distance(hit.point, c.origin + along * hit.distance), 0, 0.01f);
            EXPECT_LT(Vec3::dot(hit.normal, along), -0.9f) << "the normal faces the ray";
        }
        // The same physics object serves every case, so the old engine goes before start() builds
        // another one around it.
        eng.reset();
    }
}

TEST_F(PhysicsTest, RaycastWorksWhileThePhysicsIsPaused) {
    start();
    engine::setTimeScale(0);
    volume("Target", {0, 0.5f, 0}, VolumeParams{})->addComponent<TapTarget>();
    step(3);
    // Zero steps means the hit below cannot rest on anything a step prepared.
    ASSERT_EQ(physics.stepCount(), 0);
    GameObject* got = physics.raycast({0, 10, 0}, {0, -1, 0}, 20, takesTaps);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->name(), "Target");
    EXPECT_TRUE(scene().tap(*got));
    EXPECT_EQ(got->getComponent<TapTarget>()->taps, 1);
    // Neither SetUp nor TearDown names the time scale, and step() needs it at 1 to give one
    // physics step per frame.
    engine::setTimeScale(1);
}
