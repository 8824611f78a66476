// Scratch scenes for the physics tests: an engine with a PhysicsWorld over an empty scene, helpers
// that build volumes and balls in code, and behaviours that record the contacts and taps they hear.
// Used only by the tests in this folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/ContactShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RollingBody.h"
#include "platform/scene/GameObject.h"
#include "support/TempDir.h"

namespace physics_test {

// Records every contact call with the frame it came in ("begin:Cube@3").
class ContactLog : public engine::Behaviour {
public:
    struct Entry {
        std::string what;
        std::string other;
        int64_t frame;
    };
    std::vector<Entry> entries;
    bool destroyOtherOnBegin = false;

    void onContactBegin(engine::GameObject& other) override;
    void onContactStay(engine::GameObject& other) override { add("stay", other); }
    void onContactEnd(engine::GameObject& other) override { add("end", other); }

    // What was heard about one other object, in order, as "what@frame".
    std::vector<std::string> with(const std::string& other) const;
    int count(const std::string& what, const std::string& other) const;

private:
    void add(const char* what, engine::GameObject& other);
};

// Takes taps, so Scene::takesTaps accepts its object.
class TapTarget : public engine::Behaviour {
public:
    int taps = 0;
    void onTapped() override { ++taps; }
};

struct VolumeParams {
    std::string shape = "box";
    float radius = 0.5f;
    engine::Vec3 size{1, 1, 1};
    float height = 0.2f;
    engine::Vec3 center{};
    bool trigger = true;
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setConsoleLevel(engine::log::Level::Error);
        engine::log::clearHistory();
        assets.write("materials.json", "{}");
        writeScenes({{"empty", R"({"objects": []})"}});
    }
    void TearDown() override { eng.reset(); }

    void writeScenes(const std::vector<std::pair<std::string, std::string>>& scenes) {
        std::string list;
        for (const auto& [name, text] : scenes) {
            list += (list.empty() ? "\"" : ", \"") + name + "\"";
            assets.write("scenes/" + name + ".json", text);
        }
        assets.write("scenes/build.json", "{\"scenes\": [" + list + "]}");
    }

    // The engine with the physics added before the first load (the program's order) or after it.
    void start(bool physicsFirst = true, int index = 0) {
        engine::EngineConfig config;
        config.assetsDir = assets.path();
        eng = std::make_unique<engine::Engine>(config);
        if (physicsFirst) eng->addSystem(&physics);
        std::string error;
        ASSERT_TRUE(eng->loadSceneNow(index, error)) << error;
        if (!physicsFirst) eng->addSystem(&physics);
    }

    engine::Scene& scene() { return *eng->scene(); }

    // One frame of 0.02 s: exactly one physics step at time scale 1.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) eng->frame(0.02f);
    }

    engine::GameObject* object(const std::string& name, engine::Vec3 position, engine::GameObject* parent = nullptr) {
        engine::GameObject* o = scene().createObject(name, parent);
        o->transform().setLocalPosition(position);
        return o;
    }

    // A volume with a ContactLog, activated at once.
    engine::GameObject* volume(const std::string& name, engine::Vec3 position, const VolumeParams& params,
                               engine::GameObject* parent = nullptr) {
        engine::GameObject* o = object(name, position, parent);
        addShape(*o, params);
        o->addComponent<ContactLog>();
        scene().activate(*o);
        return o;
    }

    static engine::ContactShape* addShape(engine::GameObject& o, const VolumeParams& params) {
        auto* s = o.addComponent<engine::ContactShape>();
        s->shape = params.shape;
        s->radius = params.radius;
        s->size = params.size;
        s->height = params.height;
        s->center = params.center;
        s->trigger = params.trigger;
        return s;
    }

    // A solid 200 × 1 × 200 floor whose top is y = 0.
    engine::GameObject* floor() {
        VolumeParams slab;
        slab.size = {200, 1, 200};
        slab.trigger = false;
        return volume("Floor", {0, -0.5f, 0}, slab);
    }

    engine::RollingBody* ball(const std::string& name, engine::Vec3 position) {
        engine::GameObject* o = object(name, position);
        auto* b = o->addComponent<engine::RollingBody>();
        o->addComponent<ContactLog>();
        scene().activate(*o);
        return b;
    }

    static ContactLog& logOf(engine::GameObject* o) { return *o->getComponent<ContactLog>(); }

    engine::PhysicsWorld physics;  // declared before the engine, so it outlives it
    testing_support::TempDir assets;
    std::unique_ptr<engine::Engine> eng;
};

}  // namespace physics_test
