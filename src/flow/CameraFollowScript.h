// Keeps its own scene object (the camera rig) at a fixed offset from a target, after every frame's
// updates, so it sees where the rolling body and the drag put the player in the same frame.
// The camera-rig template places it; the scene points Target at the player's figure.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace game {

class CameraFollowScript : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Target;  // what is followed; nothing moves while it is empty
    engine::Vec3 offset{};                   // [m] the camera's position relative to Target

    void describe(engine::FieldVisitor& v) override {
        v.field("Target", Target);
        v.field("offset", offset);
    }
    void onAfterUpdate() override;
};

}  // namespace game
