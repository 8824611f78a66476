#include "torus/PefectTorus.h"

namespace game {

void PefectTorus::describe(engine::FieldVisitor& v) {
    v.field("PTValue", PTValue);
    v.field("PTActiveValue", PTActiveValue);
    v.field("Decrease_Speed", Decrease_Speed);
    v.field("isActive", isActive);
    v.field("TorusCount", TorusCount);
    v.field("TorusLevel", TorusLevel);
    v.field("Torus", Torus);
    v.field("Torus2", Torus2);
    v.field("animator", animator);
    v.field("isOnCrashEffect", isOnCrashEffect);
    v.field("DestroyTorusTimer", DestroyTorusTimer);
    v.field("Destroying", Destroying);
    v.field("Orgnize", Orgnize);
    v.field("Orgnize_2", Orgnize_2);
    v.field("Orgnize_3", Orgnize_3);
}

void PefectTorus::onFrame() {}

void PefectTorus::DestroyTorus() {}

TA_REGISTER_COMPONENT(PefectTorus);

}  // namespace game
