// Destroys its own scene object a fixed time after it starts, for objects that exist only to play one
// short sound and would otherwise pile up in the scene.
// Attached in scene data and templates (cube death sounds); the engine calls it, nothing else does.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class SoundAssist : public engine::Behaviour {
public:
    float DestroyTime = 2.0f;  // [s] of game time until the object goes, >= 0

    void describe(engine::FieldVisitor& v) override { v.field("DestroyTime", DestroyTime); }
    void onFirstFrame() override;
};

}  // namespace game
