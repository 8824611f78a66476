// The shared charge of the charging pads that fire the perfect torus on sides that have them.
// Where the registry holds no charger, taps charge the torus instead.
// Scene data places one per side that has pads; the one in use is Gf2::master->torusCharger.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class TorusCharger : public engine::Behaviour {};

}  // namespace game
