#include "torus/TorusCharger.h"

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

void TorusCharger::Activte(uint8_t) {}

TA_REGISTER_COMPONENT(TorusCharger);

}  // namespace game
