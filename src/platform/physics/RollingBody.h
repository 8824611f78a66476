// The player's ball: a dynamic sphere that rolls on solid volumes under gravity, driven by a torque from
// the move input and able to jump while it stands on something. It is also a contact shape: it touches
// volumes like any ContactShape, and its object's behaviours hear those contacts.
// The player template places it; player logic calls setMove/requestJump/teleport; PhysicsWorld steps it
// and writes its position and rotation to the object after every step.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct Body;
}

class RollingBody : public Component {
public:
    float radius = 0.5f;          // [m] > 0, times the object's largest scale; read when switched on
    float mass = 1.0f;            // [kg] > 0; read when switched on
    float movePower = 5.0f;       // [N·m] torque per unit of move input, >= 0
    float maxAngularSpeed = 25.0f;  // [rad/s] the spin never passes this, > 0
    float jumpImpulse = 2.0f;     // [N·s] upward, given once per jump request while grounded, >= 0
    float groundProbe = 1.0f;     // [m] length of the downward ray from the centre that finds ground, > 0
    // In [0, 1): the share of its spin and of its speed along the ground the ball loses per second while
    // there is no move input (a brake on release: 0.95 leaves 5 % after a second). 0 lets it coast,
    // slowed only by Bullet's slight spin damping. Any move input takes the brake off at once.
    float releaseBrake = 0.0f;

    ~RollingBody() override;
    void describe(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

    // The input direction on the ground plane (x and z; y is ignored); kept until changed. The ball spins
    // about (move.z, 0, -move.x), so move (1, 0, 0) rolls it toward +x.
    void setMove(Vec3 move) { move_ = move; }
    Vec3 move() const { return move_; }
    // Asks for a jump; the next physics step takes the request and jumps only if the ball is grounded.
    void requestJump() { jumpRequested_ = true; }
    // [m/s] and [rad/s] after the last step.
    Vec3 velocity() const { return velocity_; }
    Vec3 angularVelocity() const { return angularVelocity_; }
    // Puts the ball at a world position at rest (no linear or angular velocity); the object moves too.
    void teleport(Vec3 position);

    bool inWorld() const { return body_ != nullptr; }

    // While off, the ball still rolls, steers, jumps and stands on the floor, but no contact with it is
    // reported: pairs it was in end, and new ones are not told (a shield after a fall).
    void setReportsContacts(bool reports) { reportsContacts_ = reports; }
    bool reportsContacts() const { return reportsContacts_; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics_detail::Body* body_ = nullptr;
    Vec3 move_{};
    bool jumpRequested_ = false;
    bool reportsContacts_ = true;
    Vec3 velocity_{};
    Vec3 angularVelocity_{};
};

}  // namespace engine
