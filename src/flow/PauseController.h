// The pause menu bound to the back key, and the graphics-quality settings.
// Pausing stops game time.
// One per scene, reached as Gf::master->pauseController.
#pragma once

#include "platform/scene/GameObject.h"

namespace game {

class PauseController : public engine::Behaviour {
public:
    bool isOnGame = false;                   // a run has started in this scene; false is the start screen
    engine::Ref<engine::GameObject> Canvas;  // the pause menu; while it shows, drags and taps are ignored

    void describe(engine::FieldVisitor& v) override {
        v.field("isOnGame", isOnGame);
        v.field("Canvas", Canvas);
    }
};

}  // namespace game
