#include "services/FarControlMaster.h"

namespace game {

TA_REGISTER_COMPONENT(FarControlMaster);

void FarControlMaster::describe(engine::FieldVisitor& v) {
    v.field("farControl", farControl);
    v.op("CallFarControl", [this] { CallFarControl(); });
}

void FarControlMaster::CallFarControl() {
    farControl.clear();
    for (engine::Component* c : gameObject().components())
        if (auto* probe = dynamic_cast<FarControl*>(c)) farControl.emplace_back(probe);
    // A probe's start may not change the list, but it can destroy objects; the Refs keep that safe.
    for (const engine::Ref<FarControl>& probe : farControl)
        if (probe) probe->StartChecking();
}

}  // namespace game
