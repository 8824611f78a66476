// One physics step with 12, 100 and 200 cubes (kinematic boxes) circling and closing in on the player's
// ball (a dynamic sphere rolling on a solid floor), through PhysicsWorld and the scene's contact
// dispatch; and the same work done straight on Bullet in this binary, for the ratio of the two.
// Heap allocations per steady-state step are counted with a replaced operator new.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <stdlib.h>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/ContactShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RollingBody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "CountingAllocator.h"
#include "RawBullet.h"
#include "CrowdChase.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kWarmUpSteps = 500;  // the pair caches and pools reach their high-water marks

// Where cube i is at time t around a ball at (bx, bz): on a turning circle whose radius breathes
// between 1.5 m and 7.5 m, so cubes keep meeting the ball and each other.
void cubeAt(int i, int n, float t, float bx, float bz, float& x, float& z) {
    const float angle = 6.2831853f * float(i) / float(n) + t * 0.5f;
    const float r = 1.5f + 6.0f * (0.5f + 0.5f * std::sin(t * 0.7f + float(i)));
    x = bx + r * std::cos(angle);
    z = bz + r * std::sin(angle);
}

// An empty scene to build the bench scene in, in a folder of its own that goes with it.
struct ScratchAssets {
    std::string dir;
    ScratchAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "torus-arena-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string(".");
        std::filesystem::create_directories(dir + "/scenes");
        std::ofstream(dir + "/materials.json") << "{}";
        std::ofstream(dir + "/scenes/build.json") << R"({"scenes": ["bench"]})";
        std::ofstream(dir + "/scenes/bench.json") << R"({"objects": []})";
    }
    ~ScratchAssets() {
        std::error_code ec;
        if (dir != ".") std::filesystem::remove_all(dir, ec);
    }
};

void reportAllocations(benchmark::State& state, int64_t before) {
    const double perStep = double(gAllocations.load() - before) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["allocs/step"] = perStep;
}

void BM_PhysicsWorldStep(benchmark::State& state) {
    const int n = int(state.range(0));
    engine::log::setConsoleEnabled(false);
    ScratchAssets assets;
    engine::PhysicsWorld physics;
    engine::EngineConfig config;
    config.assetsDir = assets.dir;
    auto eng = std::make_unique<engine::Engine>(config);
    eng->addSystem(&physics);
    std::string error;
    if (!eng->loadSceneNow(0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Scene& scene = *eng->scene();

    engine::GameObject* floor = scene.createObject("Floor");
    floor->transform().setLocalPosition({0, -0.5f, 0});
    auto* slab = floor->addComponent<engine::ContactShape>();
    slab->size = {400, 1, 400};
    scene.activate(*floor);

    engine::GameObject* player = scene.createObject("Player");
    player->transform().setLocalPosition({0, 0.5f, 0});
    auto* ball = player->addComponent<engine::RollingBody>();
    scene.activate(*player);

    std::vector<engine::GameObject*> cubes;
    for (int i = 0; i < n; ++i) {
        engine::GameObject* cube = scene.createObject("Cube");
        auto* shape = cube->addComponent<engine::ContactShape>();
        shape->trigger = true;
        cube->addComponent<BenchContactListener>();
        cube->transform().setLocalPosition({100.0f + float(i) * 2, 0.5f, 0});
        scene.activate(*cube);
        cubes.push_back(cube);
    }

    float t = 0;
    auto oneStep = [&] {
        const engine::Vec3 at = player->transform().position();
        for (int i = 0; i < n; ++i) {
            float x, z;
            cubeAt(i, n, t, at.x, at.z, x, z);
            cubes[i]->transform().setPosition({x, 0.5f, z});
        }
        ball->setMove(moveAt(t));
        physics.physicsStep(scene, kStep);
        t += kStep;
    };
    for (int i = 0; i < kWarmUpSteps; ++i) oneStep();

    const int64_t before = gAllocations.load();
    for (auto _ : state) oneStep();
    reportAllocations(state, before);
    state.counters["pairs"] = double(physics.touchingPairCount());
}

// The same scene on Bullet alone: kinematic boxes moved each step, a dynamic sphere with the move
// torque, one step, and a walk over the manifolds for touching points.
void BM_RawBulletStep(benchmark::State& state) {
    const int n = int(state.range(0));
    rawbullet::World world;
    const int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
    world.kinematic(new btBoxShape(btVector3(200, 0.5f, 200)), btVector3(0, -0.5f, 0), false, group, mask);
    std::vector<btRigidBody*> cubes;
    for (int i = 0; i < n; ++i)
        cubes.push_back(world.kinematic(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), btVector3(100.0f + float(i) * 2, 0.5f, 0), true, group, mask));
    btRigidBody* ball = world.ball(group, mask);

    float t = 0;
    int64_t touching = 0;
    auto oneStep = [&] {
        const btVector3 at = ball->getWorldTransform().getOrigin();
        for (int i = 0; i < n; ++i) {
            float x, z;
            cubeAt(i, n, t, at.x(), at.z(), x, z);
            cubes[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, 0.5f, z)));
        }
        touching = world.step(ball, moveAt(t), kStep);
        t += kStep;
    };
    for (int i = 0; i < kWarmUpSteps; ++i) oneStep();

    const int64_t before = gAllocations.load();
    for (auto _ : state) oneStep();
    reportAllocations(state, before);
    state.counters["pairs"] = double(touching);
}

}  // namespace

BENCHMARK(BM_PhysicsWorldStep)->Arg(12)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletStep)->Arg(12)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
