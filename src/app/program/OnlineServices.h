// The online services of a run, made from the build's settings: the web client (downloads and opening
// addresses) and the local game service with its own file in the data directory.
// Made by main before the engine (the web client is an engine system) and installed for the game.
#pragma once

#include <string>

#include "app/program/Settings.h"
#include "platform/gameservice/LocalGameService.h"
#include "platform/web/CurlWeb.h"

namespace engine {
class Engine;
}

namespace app {

// Frames from a download's start to its result in runs with fixed delivery: half a second of headless
// frames, about what a phone's network takes for a short text, so the game seldom waits on it.
constexpr int64_t kDownloadDeliveryFrames = 30;

engine::WebConfig webConfigFrom(const Settings& settings);
// windowed: whether a player can answer the sign-in prompt.
engine::LocalGameServiceConfig gameServiceConfigFrom(const Settings& settings, const std::string& dataDir, bool windowed);

class OnlineServices {
public:
    OnlineServices(const Settings& settings, const std::string& dataDir, bool windowed);
    ~OnlineServices();
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    // Adds the web client's drain to the engine; detach before the engine goes if this goes first.
    void attach(engine::Engine& engine);
    void detach(engine::Engine& engine);
    void setWindowed(bool windowed);

    engine::CurlWeb web;
    engine::LocalGameService gameService;

private:
    const Settings& settings_;
};

}  // namespace app
