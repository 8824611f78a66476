// A coin or first-aid item lying in the arena, collected by the player's figure.
// First-aid items are listed in Gf::FirstAid while they exist.
// Dropped by dying cubes from Gf::SpownObjects templates.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class PickUp : public engine::Behaviour {};

}  // namespace game
