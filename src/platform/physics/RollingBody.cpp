/*
 * Joins the ball to the scene's PhysicsWorld while it is enabled and takes it out on disable or
 * destruction; body_ and world_ together tell whether there is a body to act on.
 */
#include "platform/physics/RollingBody.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace engine {

TA_REGISTER_COMPONENT(RollingBody);

RollingBody::~RollingBody() {
    if (body_ && world_) world_->detach(*this);
}

void RollingBody::describe(FieldVisitor& v) {
    v.field("radius", radius);
    v.field("mass", mass);
    v.field("movePower", movePower);
    v.field("maxAngularSpeed", maxAngularSpeed);
    v.field("jumpImpulse", jumpImpulse);
    v.field("groundProbe", groundProbe);
    v.field("releaseBrake", releaseBrake);
}

void RollingBody::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->attach(*this);
}

void RollingBody::onDisable() {
    if (body_ && world_) world_->detach(*this);
    // A ball switched off and on again starts from rest, not with a stale jump.
    jumpRequested_ = false;
    velocity_ = {};
    angularVelocity_ = {};
}

void RollingBody::teleport(Vec3 position) {
    velocity_ = {};
    angularVelocity_ = {};
    // A ball outside the world has no body to move, so its object's transform is set directly.
    if (body_ && world_) {
        world_->teleport(*this, position);
    } else {
        transform().setPosition(position);
    }
}

}  // namespace engine
