// The ads manager: rewarded videos for free coins, interstitials on pause and the run banner.
// It also keeps whether ads have been removed.
// One per scene, reached as Gf::master->zuboAdsManager.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class ZuboAdsManager : public engine::Behaviour {
public:
    bool isinterstitialAd = false;  // an interstitial is showing: cubes leave the arena, kills score nothing
    bool isEnabledPublic = false;   // ads are on (not removed); the short ring rests spawning only without them

    void describe(engine::FieldVisitor& v) override {
        v.field("isinterstitialAd", isinterstitialAd);
        v.field("isEnabledPublic", isEnabledPublic);
    }
};

}  // namespace game
