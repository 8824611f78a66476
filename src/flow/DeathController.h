// The end of a run: the death panel, the score and high score, and the restart.
// It also starts a run when the start control is pressed.
// One per scene, reached as Gf::master->deathController.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class DeathController : public engine::Behaviour {};

}  // namespace game
