// One whole simulation frame of the shipped first arena (logic, physics, navigation, contacts) with N
// cubes chasing and attacking the player, and the heap allocations a steady frame makes; and the
// physical work of such a frame (a crowd of kinematic cubes chasing a rolling ball, with contacts)
// through the engine and on bare Bullet plus bare DetourCrowd, whose ratio is the engine's overhead.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/program/GameSystems.h"
#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/SpownController.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/ContactShape.h"
#include "platform/physics/RollingBody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "player/HealthController.h"
#include "RawBullet.h"
#include "RawNav.h"
#include "BenchAssets.h"
#include "CountingAllocator.h"
#include "CrowdChase.h"

namespace {

// The arena with `cubes` cubes placed on a ring around the player, spawning stopped so the count holds.
struct Arena {
    app::GameSystems systems;
    std::unique_ptr<engine::Engine> engine;

    explicit Arena(int cubes) {
        engine::log::setConsoleEnabled(false);
        engine::EngineConfig config;
        config.assetsDir = benchAssetsDir();
        engine = std::make_unique<engine::Engine>(config);
        systems.attach(*engine);
        std::string error;
        if (!engine->loadSceneNow(0, error)) throw std::runtime_error(error);
        engine->frame(1.0f / 60);
        game::Gf& gf = *game::Gf::master;
        if (game::Gf2::master && game::Gf2::master->spownController) game::Gf2::master->spownController->isActive = false;
        engine::Vec3 centre = game::Gf2::master->Player->transform().position();
        for (int i = 0; i < cubes; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(cubes);
            float r = 4.0f + static_cast<float>(i % 5) * 2.0f;
            engine::Vec3 at{centre.x + r * std::cos(a), 0, centre.z + r * std::sin(a)};
            engine::instantiate(gf.SpownEnemy, at, engine::Quat::identity());
        }
        for (int i = 0; i < 240; ++i) step();  // set-up, first chase, the crowd settles, attacks begin
    }
    ~Arena() {
        engine.reset();
    }
    void step() {
        // The player must not die, or the run freezes: the time scale goes to 0 after a death.
        if (game::Gf::master && game::Gf::master->healthController) game::Gf::master->healthController->Health = 1e9f;
        engine->frame(1.0f / 60);
    }
};

void BM_SimulationFrame(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)));
    const int64_t lookupsBefore = arena.systems.nav.destinationLookups();
    int64_t frames = 0;
    for (auto _ : state) {
        arena.step();
        ++frames;
    }
    state.counters["cubes"] = static_cast<double>(state.range(0));
    state.counters["attackers"] = game::Gf::master ? game::Gf::master->AttackersNumber : 0;
    // Every cube chases one of three targets (the ball, or a point beside it on either side).
    state.counters["destination_lookups_per_frame"] =
        static_cast<double>(arena.systems.nav.destinationLookups() - lookupsBefore) / static_cast<double>(frames ? frames : 1);
    state.counters["agents_in_crowd"] = arena.systems.nav.agentCount();
}
BENCHMARK(BM_SimulationFrame)->Arg(12)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_AllocationsPerSteadyFrame(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)));
    int64_t frames = 0;
    int64_t before = gAllocations.load();
    for (auto _ : state) {
        arena.step();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_AllocationsPerSteadyFrame)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);

// --- the physical work alone: through the engine, and on the bare libraries ---

constexpr float kFloorSide = 40.0f;
constexpr int kSettleFrames = 240;

// The ball's height over the timed frames: a ball resting on the floor has its centre at its radius.
struct BallOnFloor {
    float lowest = 1e9f, highest = -1e9f;
    void see(float y) {
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    bool held() const { return lowest >= 0.45f && highest <= 0.55f; }
};

// The work is only the game's when the ball stays on the floor and the cubes reach it: otherwise the
// figure is taken without the player, and the benchmark refuses to give one.
void reportBallWork(benchmark::State& state, const BallOnFloor& onFloor, int64_t ballContacts, int64_t frames) {
    state.counters["ball_lowest_y"] = onFloor.lowest;
    state.counters["ball_contacts_per_frame"] = static_cast<double>(ballContacts) / static_cast<double>(frames ? frames : 1);
    if (!onFloor.held())
        state.SkipWithError(("the ball left the floor (centre between " + std::to_string(onFloor.lowest) + " and " +
                             std::to_string(onFloor.highest) + " m)").c_str());
    else if (ballContacts == 0)
        state.SkipWithError("no cube touched the ball");
}

// Cube i of n starts on a disc of radius 6 to 18 round the ball.
engine::Vec3 startOf(int i, int n) {
    float r = 6 + 12 * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(n)), a = 2.39996323f * static_cast<float>(i);
    return {r * std::cos(a), 0.5f, r * std::sin(a)};
}
void BM_EnginePhysicalWork(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::log::setConsoleEnabled(false);
    const std::string dir = (std::filesystem::temp_directory_path() / "torus-arena-bench-frame").string();
    std::filesystem::create_directories(dir + "/scenes");
    std::ofstream(dir + "/materials.json") << "{}";
    std::ofstream(dir + "/scenes/build.json") << R"({"scenes": ["empty"]})";
    std::ofstream(dir + "/scenes/empty.json") << R"({"objects": []})";
    app::GameSystems systems;
    engine::EngineConfig config;
    config.assetsDir = dir;
    engine::Engine eng(config);
    systems.attach(eng);
    std::string error;
    if (!eng.loadSceneNow(0, error)) return state.SkipWithError(error.c_str());
    engine::Scene& scene = *eng.scene();
    engine::GameObject* floor = scene.createObject("Floor");
    floor->transform().setLocalScale({kFloorSide, 1, kFloorSide});
    floor->addComponent<engine::Renderer>()->mesh = "plane";
    floor->addComponent<engine::NavWalkable>();
    engine::GameObject* slab = scene.createObject("Slab");
    slab->transform().setLocalPosition({0, -0.5f, 0});
    slab->addComponent<engine::ContactShape>()->size = {kFloorSide, 1, kFloorSide};
    engine::GameObject* player = scene.createObject("Player");
    player->setTag("Player");
    player->transform().setLocalPosition({0, 0.5f, 0});
    auto* ball = player->addComponent<engine::RollingBody>();
    ball->maxAngularSpeed = kPhysicalWorkSpinCap;
    scene.activate(*floor);
    scene.activate(*slab);
    scene.activate(*player);
    systems.nav.rebuild(scene);
    std::vector<engine::NavAgent*> agents;
    std::vector<BenchContactListener*> listeners;
    for (int i = 0; i < n; ++i) {
        engine::GameObject* cube = scene.createObject("Cube");
        cube->setTag("Enemy");
        cube->transform().setLocalPosition(startOf(i, n));
        auto* shape = cube->addComponent<engine::ContactShape>();
        shape->trigger = true;
        shape->touchesSameTag = false;
        listeners.push_back(cube->addComponent<BenchContactListener>());
        agents.push_back(cube->addComponent<engine::NavAgent>());
        scene.activate(*cube);
    }
    float t = 0;
    auto frame = [&] {
        const engine::Vec3 goal = player->transform().position();
        for (engine::NavAgent* a : agents) a->setDestination(goal);
        ball->setMove(moveAt(t));
        eng.frame(1.0f / 60);
        t += 1.0f / 60;
    };
    for (int i = 0; i < kSettleFrames; ++i) frame();
    auto ballContacts = [&] {
        int64_t sum = 0;
        for (const BenchContactListener* l : listeners) sum += l->withBall;
        return sum;
    };
    const int64_t ballBefore = ballContacts();
    BallOnFloor onFloor;
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        onFloor.see(player->transform().position().y);
        ++frames;
    }
    state.counters["pairs"] = static_cast<double>(systems.physics.touchingPairCount());
    reportBallWork(state, onFloor, ballContacts() - ballBefore, frames);
}

void BM_RawPhysicalWork(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    rawbullet::World world;
    // Cubes do not meet each other, as the game's cubes do not.
    const int kSolids = 1, kCubes = 2;
    world.kinematic(new btBoxShape(btVector3(kFloorSide / 2, 0.5f, kFloorSide / 2)), btVector3(0, -0.5f, 0), false, kSolids, kSolids | kCubes);
    std::vector<btRigidBody*> cubes;
    for (int i = 0; i < n; ++i) {
        engine::Vec3 p = startOf(i, n);
        cubes.push_back(world.kinematic(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), btVector3(p.x, p.y, p.z), true, kCubes, kSolids));
    }
    btRigidBody* ball = world.ball(kSolids, kSolids | kCubes);

    dtNavMesh* mesh = rawnav::buildRawFloor(kFloorSide);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtCrowd* crowd = mesh ? rawnav::makeRawCrowd(mesh) : nullptr;
    if (!mesh || dtStatusFailed(query->init(mesh, 2048)) || !crowd) return state.SkipWithError("raw crowd");
    const dtCrowdAgentParams ap = rawnav::rawAgentParams();
    const dtQueryFilter filter;
    const float ext[3] = {engine::nav::kProjectionExtents.x, engine::nav::kProjectionExtents.y, engine::nav::kProjectionExtents.z};
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        engine::Vec3 p = startOf(i, n);
        const float c[3] = {p.x, 0, p.z};
        float on[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(c, ext, &filter, &ref, on);
        ids.push_back(crowd->addAgent(on, &ap));
    }
    float t = 0, owed = 0;
    int64_t touching = 0, ballPairs = 0;
    auto frame = [&] {
        const btVector3 at = ball->getWorldTransform().getOrigin();
        const float goal[3] = {at.x(), 0, at.z()};
        float on[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(goal, ext, &filter, &ref, on);
        for (int id : ids) crowd->requestMoveTarget(id, ref, on);
        crowd->update(1.0f / 60, nullptr);
        for (int i = 0; i < n; ++i) {
            const dtCrowdAgent* a = crowd->getAgent(ids[static_cast<size_t>(i)]);
            float yaw = std::atan2(a->vel[0], a->vel[2]);
            cubes[static_cast<size_t>(i)]->setWorldTransform(
                btTransform(btQuaternion(btVector3(0, 1, 0), yaw), btVector3(a->npos[0], a->npos[1] + 0.5f, a->npos[2])));
        }
        owed += 1.0f / 60;
        while (owed >= 0.02f) {
            owed -= 0.02f;
            touching = world.step(ball, moveAt(t), 0.02f, kPhysicalWorkSpinCap, &ballPairs);
        }
        t += 1.0f / 60;
    };
    for (int i = 0; i < kSettleFrames; ++i) frame();
    ballPairs = 0;
    BallOnFloor onFloor;
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        onFloor.see(ball->getWorldTransform().getOrigin().y());
        ++frames;
    }
    state.counters["pairs"] = static_cast<double>(touching);
    reportBallWork(state, onFloor, ballPairs, frames);
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}
// A fixed 10 s of game time after the settling, so that every run sees the cubes reach the ball (a
// one-frame estimate would not) and the peer in bench/peer times the same frames.
BENCHMARK(BM_EnginePhysicalWork)->Arg(12)->Arg(100)->Arg(200)->Arg(400)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPhysicalWork)->Arg(12)->Arg(100)->Arg(200)->Arg(400)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
