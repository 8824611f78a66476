// The player's health and its bar, and the layout of the buy buttons on screen.
// Run start, taps and cube contacts read and change the health kept here.
// One per scene, reached as Gf::master->healthController; the spawner reads the start health and the layout.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace game {

class HealthController : public engine::Behaviour {
public:
    float MaxStartHealth = 56.0f;          // health at the start of a run
    int32_t SwitchPricesImagesPosNum = 0;  // buy-button layout: 0 = on the right, 1 = on the left

    void describe(engine::FieldVisitor& v) override {
        v.field("MaxStartHealth", MaxStartHealth);
        v.field("SwitchPricesImagesPosNum", SwitchPricesImagesPosNum);
    }
};

}  // namespace game
