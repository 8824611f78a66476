// The second ad network, used when the ads manager is switched away from its own network.
// It serves rewarded and interstitial ads and the banner.
// One per scene, reached as Gf::master->googleAds.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class GoogleAds : public engine::Behaviour {};

}  // namespace game
