// A bare Bullet world set up as PhysicsWorld sets up its own (kinematic volumes, the rolling ball, the
// same step and contact walk): the raw side of the benchmarks that compare the engine's physics with
// Bullet alone. Included by bench_physics.cpp and bench_frame.cpp.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"

namespace rawbullet {

class World {
public:
    World() { world_.setGravity(btVector3(0, -9.81f, 0)); }
    ~World() {
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A kinematic box (a floor, or with `trigger` a cube that feels contacts without pushing).
    btRigidBody* kinematic(btCollisionShape* shape, const btVector3& at, bool trigger, int group, int mask) {
        shapes_.emplace_back(shape);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape, btVector3(0, 0, 0));
        info.m_friction = 0.6f;  // as PhysicsWorld's volumes
        btRigidBody* b = bodies_.emplace_back(std::make_unique<btRigidBody>(info)).get();
        int flags = (b->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b->setCollisionFlags(flags);
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        b->setInterpolationWorldTransform(b->getWorldTransform());
        world_.addRigidBody(b, group, mask);
        b->forceActivationState(DISABLE_DEACTIVATION);
        return b;
    }

    // The player's ball at the origin, as PhysicsWorld's RollingBody makes it.
    btRigidBody* ball(int group, int mask) {
        auto* sphere = new btSphereShape(0.5f);
        shapes_.emplace_back(sphere);
        btVector3 inertia;
        sphere->calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, sphere, inertia);
        info.m_friction = 1;
        info.m_angularDamping = 0.05f;
        btRigidBody* b = bodies_.emplace_back(std::make_unique<btRigidBody>(info)).get();
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0)));
        b->setCcdMotionThreshold(0.25f);
        b->setCcdSweptSphereRadius(0.45f);
        world_.addRigidBody(b, group, mask);
        b->forceActivationState(DISABLE_DEACTIVATION);
        return b;
    }

    // One fixed step with the joystick's torque on the ball and its spin capped (the game's 25 rad/s
    // unless told); returns the pairs touching after it, walked over the manifolds as the engine does
    // for its contact calls, and adds those that hold the ball to *ballPairs.
    int64_t step(btRigidBody* ball, engine::Vec3 move, float dt, float spinCap = 25, int64_t* ballPairs = nullptr) {
        ball->applyTorque(btVector3(move.z, 0, -move.x) * 5.0f);
        world_.stepSimulation(dt, 0, dt);
        btVector3 w = ball->getAngularVelocity();
        if (w.length() > spinCap) ball->setAngularVelocity(w * (spinCap / w.length()));
        int64_t touching = 0;
        for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
            const btPersistentManifold* pm = dispatcher_.getManifoldByIndexInternal(m);
            for (int p = 0; p < pm->getNumContacts(); ++p)
                if (pm->getContactPoint(p).getDistance() <= 0.01f) {
                    ++touching;
                    if (ballPairs && (pm->getBody0() == ball || pm->getBody1() == ball)) ++*ballPairs;
                    break;
                }
        }
        return touching;
    }

private:
    // In this order the world goes first, before the solver, broadphase and dispatcher it uses.
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
};

}  // namespace rawbullet
