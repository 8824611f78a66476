// The panel that removes ads for coins.
// The remove-ads button opens it.
// One per scene, reached as Gf2::master->removeAdsController.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class RemoveAdsController : public engine::Behaviour {};

}  // namespace game
