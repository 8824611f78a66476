// A scratch asset tree with one scene and an engine over it, for the tests of the engine's components.
// Pulse is a small behaviour the components can drive: animation tracks, events and button bindings.
// Used by every test in this folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace components_test {

// Has a bool, a number and an operation, so tests can see what tracks, events and bindings wrote.
class Pulse : public engine::Behaviour {
public:
    bool glowing = false;
    float level = 0;
    int32_t steps = 0;
    float bumped = 0;  // sum of the arguments of Bump
    int32_t bumps = 0;

    void describe(engine::FieldVisitor& v) override {
        v.field("glowing", glowing);
        v.field("level", level);
        v.field("steps", steps);
        v.op("Bump", [this](float by) {
            bumped += by;
            ++bumps;
        });
        v.op("Reset", [this] {
            bumped = 0;
            bumps = 0;
        });
    }
};

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setConsoleLevel(engine::log::Level::Error);
        engine::log::clearHistory();
        assets.write("materials.json", "{}");
        assets.write("scenes/build.json", R"({"scenes": ["s"]})");
    }
    void TearDown() override { eng.reset(); }

    // Loads a scene of the given objects (the JSON list's contents); fails the test with the loader's line.
    engine::Scene& load(const std::string& objects) {
        assets.write("scenes/s.json", "{\"objects\": [" + objects + "]}");
        engine::EngineConfig config;
        config.assetsDir = assets.path();
        eng = std::make_unique<engine::Engine>(config);
        std::string error;
        EXPECT_TRUE(eng->loadSceneNow(0, error)) << error;
        return *eng->scene();
    }

    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) eng->frame(dt);
    }

    engine::GameObject& object(std::string_view path) {
        engine::GameObject* o = eng->scene()->find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    template <class T>
    T& component(std::string_view path) {
        T* c = object(path).getComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    testing_support::TempDir assets;
    std::unique_ptr<engine::Engine> eng;
};

}  // namespace components_test
