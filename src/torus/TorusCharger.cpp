/*
 * Passes a pad's full charge on to the perfect torus and keeps the ring's material in step:
 * Activte sets isActive, and the torus's own end calls torusEnded, which clears it.
 */
#include "torus/TorusCharger.h"

#include "core/Gf2.h"
#include "torus/PefectTorus.h"

namespace game {

void TorusCharger::describe(engine::FieldVisitor& v) {
    v.field("isActive", isActive);
    v.field("ChargeValue", ChargeValue);
    v.field("ChargeSpeed", ChargeSpeed);
    v.field("MaxChargeValue", MaxChargeValue);
    v.field("ChargeLevel", ChargeLevel);
    v.field("MaxChargeLevel", MaxChargeLevel);
    v.field("torusMash", torusMash);
    v.field("TorusMaterial", TorusMaterial);
}

void TorusCharger::Activte(uint8_t TorusLevel) {
    isActive = true;
    // The pad raises ChargeLevel before it calls, so the first full charge shows TorusMaterial[1];
    // a level without an entry leaves the ring's look unchanged.
    if (engine::Renderer* ring = torusMash.get();
        ring && ChargeLevel >= 0 && static_cast<size_t>(ChargeLevel) < TorusMaterial.size())
        ring->material = TorusMaterial[static_cast<size_t>(ChargeLevel)];
    PefectTorus* torus = Gf2::perfectTorus();
    if (!torus) return;
    torus->chargeFromPad(TorusLevel);
}

void TorusCharger::torusEnded() {
    // The torus reports every end, including that of a bought or bomb-fired ring.
    if (!isActive) return;
    isActive = false;
    if (engine::Renderer* ring = torusMash.get(); ring && !TorusMaterial.empty()) ring->material = TorusMaterial[0];
}

TA_REGISTER_COMPONENT(TorusCharger);

TorusCharger* Gf2::charger() { return Gf2::master ? Gf2::master->torusCharger.get() : nullptr; }

}  // namespace game
