// A volume on a scene object that touches other volumes: a sphere, a box, or a ring (a flat disc of the
// ring's outer radius, so anything inside the ring touches it, not just its rim). It follows its
// object's position, rotation and scale before every physics step; touching pairs are reported to both
// objects' behaviours as contact begin/stay/end, and taps are picked against it.
// Scene data and templates place it; PhysicsWorld owns the simulated counterpart while it is switched on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct Body;
}

class ContactShape : public Component {
public:
    // "sphere" (radius), "box" (size) or "ring" (radius, height). Read when the shape is switched on; an
    // unknown name logs an error and makes a sphere.
    std::string shape = "box";
    float radius = 0.5f;            // [m] sphere radius, or ring outer radius; > 0, times the object's scale
    Vec3 size{1, 1, 1};             // [m] box edge lengths; > 0 each, times the object's scale
    float height = 0.2f;            // [m] ring thickness along the object's up axis; > 0, times scale.y
    Vec3 center{0, 0, 0};           // [m] offset of the volume from the object, in its local axes
    // A trigger is only touched: the ball passes through it. A solid volume also stops the ball (floor,
    // walls). Read when the shape is switched on. A ring is always a trigger.
    bool trigger = false;
    // False: never touches a shape whose object has the same tag. Cubes crowding each other would
    // otherwise cost a narrow-phase test per neighbour every step, for pairs no behaviour listens to.
    bool touchesSameTag = true;

    ~ContactShape() override;
    void describe(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

    // In the physics world (active, enabled, and the program has a PhysicsWorld).
    bool inWorld() const { return body_ != nullptr; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics_detail::Body* body_ = nullptr;
};

}  // namespace engine
