// The perfect torus, the player's ring weapon with a short and a long ring.
// Taps or charging pads charge it.
// One per scene, reached as Gf2::master->pefectTorus.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class PefectTorus : public engine::Behaviour {};

}  // namespace game
