// The perfect torus, the player's ring weapon with a short and a long ring.
// Taps or charging pads charge it.
// One per scene, reached as Gf2::master->pefectTorus.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class PefectTorus : public engine::Behaviour {
public:
    float PTValue = 0.0f;          // charge before firing, remaining time after
    bool isActive = false;         // a ring has fired and the torus has not ended
    bool isOnCrashEffect = false;  // a hostile ring broke the torus; taps add no charge meanwhile

    void describe(engine::FieldVisitor& v) override {
        v.field("PTValue", PTValue);
        v.field("isActive", isActive);
        v.field("isOnCrashEffect", isOnCrashEffect);
    }
};

}  // namespace game
