// Scratch arenas for the navigation tests: scene text built from a few objects (a floor, ramps,
// obstacles, agents), an engine with a NavWorld over it, and frames of 1/60 s. Each test writes its
// scene into a temporary asset tree, so nothing depends on the shipped scenes.
// Used by the tests in tests/nav; builds on the engine tests' fixture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/scene/GameObject.h"

namespace navtest {

inline constexpr float kDt = 1.0f / 60.0f;  // [s] the fixture's frame

inline std::string vec(engine::Vec3 v) {
    char b[128];
    std::snprintf(b, sizeof b, "[%.7g, %.7g, %.7g]", v.x, v.y, v.z);
    return b;
}

inline float flatDistance(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A plane floor of size x size units at y = 0, centred on the origin.
inline const char* kFloor = R"({"type": "Renderer", "fields": {"mesh": "plane"}}, {"type": "NavWalkable"})";

inline std::string agentComponent(const std::string& fields = "", bool enabled = true) {
    return std::string(R"({"type": "NavAgent", "enabled": )") + (enabled ? "true" : "false") + R"(, "fields": {)" +
           fields + "}}";
}

// Root objects of one scene file, with ids handed out in order.
class SceneText {
public:
    SceneText& add(const std::string& name, engine::Vec3 position, const std::string& components,
                   engine::Vec3 scale = {1, 1, 1}, engine::Vec3 rotation = {}) {
        objects_.push_back("{\"id\": " + std::to_string(++lastId_) + ", \"name\": \"" + name +
                           "\", \"position\": " + vec(position) + ", \"rotation\": " + vec(rotation) +
                           ", \"scale\": " + vec(scale) + ", \"components\": [" + components + "]}");
        return *this;
    }
    SceneText& floor(float size = 40) { return add("Floor", {0, 0, 0}, kFloor, {size, 1, size}); }
    std::string str() const {
        std::string s = "{\"objects\": [";
        for (size_t i = 0; i < objects_.size(); ++i) s += (i ? ",\n" : "\n") + objects_[i];
        return s + "]}";
    }

private:
    std::vector<std::string> objects_;
    int lastId_ = 0;
};

class NavTest : public EngineTest {
protected:
    // Loads the scene with the NavWorld added before the load, as the program does it, or after it.
    void startNav(const SceneText& text, bool worldFirst = true) {
        eng.reset();  // one engine at a time: a second one would take over as the current engine
        writeScenes({{"arena", text.str()}});
        if (!worldFirst) {
            start();
            eng->addSystem(&nav);
            return;
        }
        engine::EngineConfig config;
        config.assetsDir = assets.path();
        eng = std::make_unique<engine::Engine>(config);
        eng->addSystem(&nav);
        std::string error;
        ASSERT_TRUE(eng->loadSceneNow(0, error)) << error;
    }

    engine::NavAgent* agent(const std::string& path) {
        engine::GameObject* o = scene().find(path);
        if (!o) {
            ADD_FAILURE() << "no object " << path;
            return nullptr;
        }
        auto* a = o->getComponent<engine::NavAgent>();
        if (!a) ADD_FAILURE() << path << " has no NavAgent";
        return a;
    }

    static engine::Vec3 position(const engine::NavAgent* a) { return a->transform().position(); }

    // Runs frames until the agent arrives or the time is up; true when it arrived.
    bool walkUntilArrived(engine::NavAgent* a, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds / kDt) && !a->hasArrived(); ++i) frames(1);
        return a->hasArrived();
    }

    void TearDown() override { eng.reset(); }

    engine::NavWorld nav;
};

}  // namespace navtest
