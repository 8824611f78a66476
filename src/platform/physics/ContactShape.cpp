#include "platform/physics/ContactShape.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace engine {

TA_REGISTER_COMPONENT(ContactShape);

ContactShape::~ContactShape() {
    // Normally onDisable has taken the shape out already; this covers a component torn down without it.
    if (body_ && world_) world_->detach(*this);
}

void ContactShape::describe(FieldVisitor& v) {
    v.field("shape", shape);
    v.field("radius", radius);
    v.field("size", size);
    v.field("height", height);
    v.field("center", center);
    v.field("trigger", trigger);
    v.field("touchesSameTag", touchesSameTag);
}

void ContactShape::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->attach(*this);
}

void ContactShape::onDisable() {
    if (body_ && world_) world_->detach(*this);
}

}  // namespace engine
