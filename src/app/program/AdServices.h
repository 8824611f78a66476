// The ad networks of a run, made from the build's settings: the local ad network standing in for both
// clients, the local consent service that asks the player before the first ad, and the game ids and ad
// unit ids the game asks for.
// Made by main (and tests) before the engine, attached to it as a system and installed for the game.
#pragma once

#include <cstdint>

#include "app/program/Settings.h"
#include "platform/ads/LocalAdConsent.h"
#include "platform/ads/LocalAdNetwork.h"

namespace engine {
class Engine;
}

namespace app {

engine::AdIds adIdsFrom(const Settings& settings);
engine::LocalAdNetworkConfig localAdNetworkConfigFrom(const Settings& settings, uint64_t seed);
// windowed: whether a player can answer the consent question.
engine::LocalAdConsentConfig adConsentConfigFrom(const Settings& settings, bool windowed);

class AdServices {
public:
    AdServices(const Settings& settings, uint64_t seed, bool windowed = false);
    ~AdServices();
    AdServices(const AdServices&) = delete;
    AdServices& operator=(const AdServices&) = delete;

    // The network's draws follow the run's seed (made from it as the constructor does).
    void reseed(uint64_t seed);
    void attach(engine::Engine& engine);
    void detach(engine::Engine& engine);
    void setWindowed(bool windowed);

    engine::LocalAdNetwork network;
    engine::LocalAdConsent consent;

private:
    const Settings& settings_;
};

}  // namespace app
