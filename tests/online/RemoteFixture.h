// The shipped first arena with the web double installed and the build's addresses from the shipped
// settings, as the program sets them up; probes made by a test start only when the test says so.
// Used by the remote-control tests.
#pragma once

#include <functional>
#include <string>

#include "app/program/Settings.h"
#include "online/OnlineDoubles.h"
#include "platform/scene/Scene.h"
#include "services/FarControl.h"
#include "support/GameFixture.h"

namespace onlinetest {

class RemoteFixture : public testsupport::GameFixture {
protected:
    RemoteFixture() {
        engine::installWeb(&web);
        std::string error;
        EXPECT_TRUE(app::loadSettings(TA_SOURCE_DIR "/assets/settings.json", settings, error)) << error;
        std::map<std::string, std::string, std::less<>> addresses;
        for (const auto& [key, value] : settings.values)
            if (key.rfind("remote.", 0) == 0) addresses[key.substr(7)] = value;
        engine::setWebAddresses(std::move(addresses));
    }
    ~RemoteFixture() override {
        engine::installWeb(nullptr);
        engine::setWebAddresses({});
    }

    // Loads the first arena and runs its first frame (the shipped probes start there).
    void startArena() {
        ASSERT_TRUE(loadScene(0));
        runFrames(1);
    }

    // A probe of our own on a fresh root object; it does not start on its first frame.
    game::FarControl& addProbe(const std::function<void(game::FarControl&)>& setup, const char* name = "TestProbe") {
        engine::GameObject* o = scene().createObject(name);
        auto* probe = o->addComponent<game::FarControl>();
        probe->isOnStart = false;
        setup(*probe);
        scene().activate(*o);
        return *probe;
    }
    // Sets a probe up to download one number for an action: an int or a float, from the test address.
    static void downloadsANumber(game::FarControl& p, int32_t action, bool isInt) {
        p.ActionNum = action;
        p.isString = false;
        p.isInt = isInt;
        p.isFloat = !isInt;
        (isInt ? p.URL_Int : p.URL_Float) = "https://remote.test/value";
    }
    engine::GameObject& addTarget(const char* name = "Target") {
        engine::GameObject* o = scene().createObject(name);
        scene().activate(*o);
        return *o;
    }

    // Starts the probe and returns the index of its first new download.
    size_t start(game::FarControl& probe) {
        const size_t first = web.calls.size();
        probe.StartChecking();
        return first;
    }
    // Finishes a download and lets the game see it.
    void answer(size_t call, std::string body) {
        web.finish(call, std::move(body));
        runFrames(1);
    }

    FakeWeb web;
    app::Settings settings;
};

}  // namespace onlinetest
