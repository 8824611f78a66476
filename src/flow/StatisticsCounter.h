// Lifetime usage statistics: runs, losses, coins earned, torus firings, bombs and kills per enemy type.
// They are kept in the preference store.
// One per scene, reached as Gf::master->statisticsCounter.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class StatisticsCounter : public engine::Behaviour {};

}  // namespace game
