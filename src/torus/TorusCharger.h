// The shared charge of the charging pads that fire the perfect torus on sides that have them; each
// full charge raises the level, fires the torus at the pad's ring level and shows the level on a ring.
// Where the registry holds no charger, taps charge the torus instead.
// Scene data places one per side that has pads; the one in use is Gf2::master->torusCharger.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/scene/Component.h"

namespace game {

class TorusCharger : public engine::Behaviour {
public:
    bool isActive = false;          // fired the torus, which has not ended yet
    float ChargeValue = 0.0f;       // the shared charge
    float ChargeSpeed = 0.2f;       // [1/s] charge gained per second on a pad
    float MaxChargeValue = 100.0f;  // charge at which the level goes up
    int32_t ChargeLevel = 0;        // levels reached so far
    int32_t MaxChargeLevel = 4;     // last level
    engine::Ref<engine::Renderer> torusMash;         // the ring whose material shows the level
    std::vector<engine::MaterialRef> TorusMaterial;  // 0 = idle look, n = look at level n

    void describe(engine::FieldVisitor& v) override;

    // Fires the perfect torus at the given ring level.
    void Activte(uint8_t TorusLevel);
    // The torus it fired has ended: the ring takes its idle look again. Nothing if it fired none.
    void torusEnded();
};

}  // namespace game
