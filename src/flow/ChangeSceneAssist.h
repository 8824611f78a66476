// A control's way to send the run to another arena at once: it hands its build index to the arena's
// LevelChanger, which waits for the cubes and the player's death as for any change.
// Scene data may bind a control to ChangeSceneAssist(); the shipped arenas bind none.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace game {

class LevelChanger;

class ChangeSceneAssist : public engine::Behaviour {
public:
    engine::Ref<LevelChanger> levelChanger;

    void describe(engine::FieldVisitor& v) override;
    void ChangeScene(int32_t Scene);
};

}  // namespace game
