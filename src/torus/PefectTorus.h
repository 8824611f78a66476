// The perfect torus, the player's ring weapon with a short and a long ring. One number, PTValue, is
// both its charge and, once a ring has fired, its remaining time; taps, charging pads, purchases and
// the bomb raise it, and it drains every frame. PTValue and the ring choice change only here: taps,
// pads, purchases, the bomb and hostile rings ask the torus, which applies its own limits.
// One per scene, reached as Gf2::perfectTorus().
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace engine {
class Animator;
}

namespace game {

class PefectTorus : public engine::Behaviour {
public:
    float PTValue = 0.0f;          // charge before firing, remaining time after
    float PTActiveValue = 10.0f;   // firing threshold; the remote control may set it
    // The charge a long ring burns from: the most a firing leaves behind.
    static constexpr float kLongRingCharge = 7.0f;
    float Decrease_Speed = 0.5f;   // [1/s] drain of PTValue
    bool isActive = false;         // a ring has fired and the torus has not ended
    uint8_t TorusCount = 0;        // which ring fires next: 0 = short ring, else the long ring
    uint8_t TorusLevel = 1;        // strength against hostile rings; charging pads set it
    engine::Ref<engine::GameObject> Torus;   // the long ring
    engine::Ref<engine::GameObject> Torus2;  // the short ring
    engine::Ref<engine::Animator> animator;  // plays the break animation ("Torus_crash")
    bool isOnCrashEffect = false;  // a hostile ring broke the torus; taps add no charge meanwhile
    float DestroyTorusTimer = 0.0f;  // [s] left of a break animation; the torus is frozen meanwhile
    bool Destroying = false;       // a break has started; further breaks wait for the next firing
    bool Orgnize = false;          // the long ring's spawn-interval override is in force
    float Orgnize_2 = 0.0f;        // [s] the spawn interval saved at firing, restored at the end
    bool Orgnize_3 = false;        // the short ring fired in the current activation

    void describe(engine::FieldVisitor& v) override;
    void onFrame() override;

    // Breaks the torus: frozen 0.8 s, then it drains its last 0.1 and ends. A second call before the
    // next firing changes nothing.
    void DestroyTorus();

    // A tap on a cube charges the torus, except where pads charge it instead (a charger is in use) or
    // while a hostile ring's break plays out. A burning torus takes a sliver; otherwise it takes the
    // cube's `cubeCharge`, and the answer is true so the cube lowers its next tap's charge.
    bool chargeByTap(float cubeCharge);
    // A full pad charge: one above the threshold, so the next frame fires it whatever its drain takes
    // first, at the pad's ring level.
    void chargeFromPad(uint8_t ringLevel);
    // A bought charge: just over the threshold, so the next frame fires the short or the long ring.
    void chargeByPurchase(bool shortRing);
    // The bomb: a burning torus is topped up to 20 s, an idle one fires the long ring next frame.
    void chargeByBomb();
    // A hostile ring breaks the burning torus: it burns out 1 s after the contact ends, plays the
    // registry's crash animation and takes no tap charge meanwhile.
    void crashByHostileRing();

private:
    void fire();
    void end();
    static void setShown(const engine::Ref<engine::GameObject>& ring, bool shown);
};

}  // namespace game
