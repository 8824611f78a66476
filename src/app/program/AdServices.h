// The ad networks of a run, made from the build's settings: the local ad network standing in for both
// clients, and the game ids and ad unit ids the game asks for.
// Made by main (and tests) before the engine, attached to it as a system and installed for the game.
#pragma once

#include <cstdint>

#include "app/program/Settings.h"
#include "platform/ads/LocalAdNetwork.h"

namespace engine {
class Engine;
}

namespace app {

engine::AdIds adIdsFrom(const Settings& settings);
engine::LocalAdNetworkConfig localAdNetworkConfigFrom(const Settings& settings, uint64_t seed);

class AdServices {
public:
    AdServices(const Settings& settings, uint64_t seed);
    ~AdServices();
    AdServices(const AdServices&) = delete;
    AdServices& operator=(const AdServices&) = delete;

    // The network's draws follow the run's seed (made from it as the constructor does).
    void reseed(uint64_t seed);
    void attach(engine::Engine& engine);
    void detach(engine::Engine& engine);

    engine::LocalAdNetwork network;
};

}  // namespace app
