// One cube of the waves: its type, health, look and speed, and the chase toward the player.
// Every cube template carries one.
// Created with each cube; the registry lists the live cubes in Gf::master->Enemies.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class EnemyController : public engine::Behaviour {};

}  // namespace game
