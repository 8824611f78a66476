// The player's ball: it rolls the way the move points, its spin is capped, it jumps only from solid
// ground, and teleporting or moving its object puts it somewhere at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

using engine::GameObject;
using engine::RollingBody;
using engine::Vec3;
using physics_test::PhysicsTest;
using physics_test::VolumeParams;

TEST_F(PhysicsTest, TheBallRollsTowardTheMoveAndItsSpinNeverPassesTheCap) {
    struct Case {
        Vec3 move;
        float movePower;
        float maxAngularSpeed;
    };
    const Case cases[] = {
        {{1, 0, 0}, 5, 25},     // the game's values
        {{0, 0, 1}, 5, 25},
        {{-1, 0, 0}, 5, 25},
        {{1, 0, 0}, 200, 25},   // enough torque to reach the cap
        {{0, 0, -1}, 200, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move (" << c.move.x << ", " << c.move.z << ") power " << c.movePower);
        start();
        floor();
        RollingBody* b = ball("Player", {0, 0.5f, 0});
        b->movePower = c.movePower;
        b->maxAngularSpeed = c.maxAngularSpeed;
        step(5);
        const Vec3 from = b->transform().position();
        b->setMove(c.move);
        float fastest = 0;
        for (int i = 0; i < 150; ++i) {
            step();
            fastest = std::max(fastest, b->angularVelocity().length());
        }
        const Vec3 travelled = b->transform().position() - from;
        EXPECT_GT(Vec3::dot(travelled, c.move), 2.0f);
        EXPECT_LT((travelled - c.move * Vec3::dot(travelled, c.move)).length(), 0.05f) << "rolls straight, on the floor";
        EXPECT_GT(Vec3::dot(b->velocity(), c.move), 0.5f);
        EXPECT_LE(fastest, c.maxAngularSpeed * 1.0001f);
        if (c.movePower > 100) {
            EXPECT_GT(fastest, c.maxAngularSpeed * 0.99f) << "the cap was reached";
        }
        // The object carries the ball's rotation too: it has turned about the axis the move spins it on.
        EXPECT_LT(std::fabs(b->transform().rotation().w), 0.999f);
        eng.reset();
    }
}

TEST_F(PhysicsTest, TheBallJumpsOnlyFromSolidGround) {
    struct Case {
        const char* name;
        float startY;
        bool solidFloor;    // else a trigger volume lies where the floor would be
        float mass;
        bool jumps;
    };
    const Case cases[] = {
        {"resting on the floor", 0.5f, true, 1, true},
        {"a heavier ball gets less speed from the same impulse", 0.5f, true, 2, true},
        {"just within the ray's reach above the floor", 0.95f, true, 1, true},
        {"beyond the ray's reach", 1.8f, true, 1, false},
        {"high in the air", 5, true, 1, false},
        {"on a trigger volume, which is not ground", 0.5f, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        VolumeParams slab;
        slab.size = {40, 1, 40};
        slab.trigger = !c.solidFloor;
        volume("Floor", {0, -0.5f, 0}, slab);
        // A ring around the player, as in the game: a trigger, so it never counts as ground.
        VolumeParams r;
        r.shape = "ring";
        r.radius = 3;
        volume("Ring", {0, c.startY, 0}, r);
        GameObject* o = object("Player", {0, c.startY, 0});
        auto* b = o->addComponent<RollingBody>();
        b->mass = c.mass;
        scene().activate(*o);
        if (c.startY <= 0.5f && c.solidFloor) step(10);  // settle
        const float before = b->velocity().y;
        b->requestJump();
        step();
        const float gain = b->velocity().y - before;
        const float gravityOnly = -engine::PhysicsWorld::kGravity * 0.02f;
        if (c.jumps) {
            EXPECT_NEAR(gain, b->jumpImpulse / c.mass + gravityOnly, 0.05f);
        } else {
            EXPECT_LT(gain, 0.05f);
        }
        // The request was taken by that step. A leftover one would fire on a later step: right after a
        // jump (the ray still reaches the floor), or when a falling ball comes within the ray's reach
        // while still clear of the floor (centre below 1 m, above 0.7 m). There, only gravity acts.
        float y = b->transform().position().y, vy = b->velocity().y;
        bool airborneInReach = false;
        for (int i = 0; i < 90; ++i) {
            step();
            const float y1 = b->transform().position().y, vy1 = b->velocity().y;
            if (i == 0 && c.jumps) {
                EXPECT_NEAR(vy1 - vy, gravityOnly, 0.05f) << "one impulse per request";
            }
            if (y > 0.7f && y1 > 0.7f && y < 1.0f) {
                airborneInReach = true;
                EXPECT_NEAR(vy1 - vy, gravityOnly, 0.01f) << "step " << i;
            }
            y = y1;
            vy = vy1;
        }
        if (c.startY > 1.0f) {
            EXPECT_TRUE(airborneInReach);
        }
        eng.reset();
    }
}

TEST_F(PhysicsTest, TeleportPutsTheBallAtRestAndOutsideMovesArePickedUp) {
    start();
    floor();
    RollingBody* b = ball("Player", {0, 0.5f, 0});
    b->setMove({1, 0, 0});
    step(60);
    ASSERT_GT(b->velocity().length(), 1.0f);

    b->setMove({});
    b->teleport({5, 3, 5});
    EXPECT_EQ(b->transform().position(), (Vec3{5, 3, 5}));
    EXPECT_EQ(b->velocity(), Vec3{});
    EXPECT_EQ(b->angularVelocity(), Vec3{});
    step();
    // From rest, one step of gravity: no speed is left over from before the teleport.
    EXPECT_NEAR(b->velocity().x, 0, 1e-4);
    EXPECT_NEAR(b->velocity().z, 0, 1e-4);
    EXPECT_NEAR(b->velocity().y, -engine::PhysicsWorld::kGravity * 0.02f, 1e-3);
    EXPECT_NEAR(b->transform().position().x, 5, 1e-4);
    EXPECT_LT(b->transform().position().y, 3.0f);

    // Moving the object directly (a respawn that sets the position) moves the body with it.
    b->transform().setPosition({-3, 0.5f, 0});
    step();
    EXPECT_NEAR(b->transform().position().x, -3, 0.05f);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, ABallSwitchedOffLeavesTheWorldAndComesBackWhereItsObjectIs) {
    start();
    floor();
    RollingBody* b = ball("Player", {0, 0.5f, 0});
    b->setMove({1, 0, 0});
    step(30);
    EXPECT_EQ(physics.shapeCount(), 2u);
    b->setEnabled(false);
    EXPECT_EQ(physics.shapeCount(), 1u);
    const Vec3 parked = b->transform().position();
    step(10);
    EXPECT_EQ(b->transform().position(), parked);
    b->transform().setPosition({8, 0.5f, 8});
    b->setMove({});
    b->setEnabled(true);
    step();
    EXPECT_NEAR(b->transform().position().x, 8, 0.01f);
    EXPECT_LT(b->velocity().length(), 0.3f) << "it starts from rest";
}
