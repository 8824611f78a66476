// The pause menu bound to the back key, and the graphics-quality settings.
// Pausing stops game time.
// One per scene, reached as Gf::master->pauseController.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class PauseController : public engine::Behaviour {};

}  // namespace game
