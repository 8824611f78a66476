// Restarts every remote probe on its own scene object, for a control or event of the scene.
// Probes whose latch is set stay idle.
// Placed by scene data next to the FarControl probes it restarts.
#pragma once

#include <vector>

#include "platform/scene/GameObject.h"
#include "services/FarControl.h"

namespace game {

class FarControlMaster : public engine::Behaviour {
public:
    std::vector<engine::Ref<FarControl>> farControl;  // filled by CallFarControl, in scene order

    void describe(engine::FieldVisitor& v) override;
    void CallFarControl();
};

}  // namespace game
