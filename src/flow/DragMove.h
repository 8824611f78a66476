// Moves its own scene object by the drag of the first finger on the screen.
// The tutorial switches it off and on.
// Scene data places it; reached as Gf2::master->dragMove.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class DragMove : public engine::Behaviour {};

}  // namespace game
