// Rolls the player's ball where the joystick points, as seen from the camera, and makes it jump while
// "Jump" is held.
// The player template places it next to the RollingBody; it reads Gf::master->androidJoystickController
// every frame and the physics step takes what it hands the body.
#pragma once

#include "platform/math/Math.h"
#include "platform/physics/RollingBody.h"
#include "platform/scene/Component.h"

namespace game {

class RollingBodyMover : public engine::Behaviour {
public:
    engine::Ref<engine::RollingBody> body;  // the ball on this object; found on creation when not set

    void describe(engine::FieldVisitor& v) override { v.field("body", body); }
    void onCreate() override;
    void onDisable() override;
    void onFrame() override;

    // The ground-plane direction (length 1, or 0 at rest) worked out in the last frame.
    engine::Vec3 move() const { return move_; }
    bool jumpRequested() const { return jump_; }

private:
    engine::Vec3 move_{};
    bool jump_ = false;
};

}  // namespace game
