// Navigation costs on a 40 x 40 arena: one frame of 12 to 400 agents chasing a moving target through
// NavWorld (requests, crowd step, transform write-back), the same frame written by hand on raw
// DetourCrowd with the same mesh and settings (the ratio of the two is the engine's overhead), and the
// mesh build. Time per iteration is time per frame.
#include <benchmark/benchmark.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "RawNav.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kArena = 40.0f;
constexpr int kWarmUpFrames = 120;  // the crowd has gathered behind the target before timing starts
// Both variants simulate the same chase frame for frame, so they run the same number of frames: the
// cost of a frame depends on how the crowd stands.
constexpr int kTimedFrames = 600;

std::string scratchAssets() {
    std::string dir = (std::filesystem::temp_directory_path() / "torus-arena-bench-nav").string();
    std::filesystem::create_directories(dir + "/scenes");
    std::ofstream(dir + "/scenes/build.json") << R"({"scenes": ["empty"]})";
    std::ofstream(dir + "/scenes/empty.json") << R"({"objects": []})";
    return dir;
}

// The target both variants chase: a circle at 2.4 units/s, slower than the agents.
engine::Vec3 target(float t) { return {8 * std::cos(0.3f * t), 0, 8 * std::sin(0.3f * t)}; }

// Where agent i of n starts: spread over a disc of radius 6 to 18 around the centre.
engine::Vec3 spawn(int i, int n) {
    float r = 6 + 12 * std::sqrt((i + 0.5f) / n), a = 2.39996323f * i;
    return {r * std::cos(a), 0, r * std::sin(a)};
}

struct Arena {
    engine::Engine engine;
    engine::Scene* scene = nullptr;
    std::vector<engine::GameObject*> movers;

    Arena() : engine(config()) {
        std::string error;
        if (!engine.loadSceneNow(0, error)) return;
        scene = engine.scene();
        engine.clock().deltaTime = kDt;
    }
    static engine::EngineConfig config() {
        engine::log::setConsoleEnabled(false);
        engine::EngineConfig c;
        c.assetsDir = scratchAssets();
        return c;
    }
    void addFloor() {
        engine::GameObject* floor = scene->createObject("Floor");
        floor->transform().setLocalScale({kArena, 1, kArena});
        floor->addComponent<engine::Renderer>()->mesh = "plane";
        floor->addComponent<engine::NavWalkable>();
        scene->activate(*floor);
    }
    void addBox(engine::Vec3 position, engine::Vec3 scale) {
        engine::GameObject* box = scene->createObject("Obstacle");
        box->transform().setLocalPosition(position);
        box->transform().setLocalScale(scale);
        box->addComponent<engine::NavObstacle>();
        scene->activate(*box);
    }
    void addMovers(int n, bool withAgents) {
        for (int i = 0; i < n; ++i) {
            engine::GameObject* o = scene->createObject("Cube");
            o->transform().setLocalPosition(spawn(i, n));
            if (withAgents) o->addComponent<engine::NavAgent>();
            scene->activate(*o);
            movers.push_back(o);
        }
    }
};

void BM_NavWorldFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Arena arena;
    if (!arena.scene) return state.SkipWithError("scene");
    engine::NavWorld nav;
    arena.addFloor();
    arena.engine.addSystem(&nav);
    arena.addMovers(n, true);
    std::vector<engine::NavAgent*> agents;
    for (engine::GameObject* o : arena.movers) agents.push_back(o->getComponent<engine::NavAgent>());
    if (nav.agentCount() != n) return state.SkipWithError("agents did not join");
    float t = 0;
    auto frame = [&] {
        t += kDt;
        const engine::Vec3 goal = target(t);
        for (engine::NavAgent* a : agents) a->setDestination(goal);
        nav.lateFrame(*arena.scene);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    for (auto _ : state) frame();
    state.counters["ns_per_agent"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    arena.engine.removeSystem(&nav);
}
BENCHMARK(BM_NavWorldFrame)->Arg(12)->Arg(100)->Arg(200)->Arg(400)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

// --- the same by hand on Recast/Detour, with the values NavWorld uses (RawNav.h) ---

void BM_RawDetourFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Arena arena;
    if (!arena.scene) return state.SkipWithError("scene");
    arena.addMovers(n, false);
    dtNavMesh* mesh = rawnav::buildRawFloor(kArena);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtCrowd* crowd = mesh ? rawnav::makeRawCrowd(mesh) : nullptr;
    if (!mesh || dtStatusFailed(query->init(mesh, 2048)) || !crowd) return state.SkipWithError("raw crowd");
    const dtCrowdAgentParams ap = rawnav::rawAgentParams();
    const dtQueryFilter filter;
    const float ext[3] = {engine::nav::kProjectionExtents.x, engine::nav::kProjectionExtents.y,
                          engine::nav::kProjectionExtents.z};
    std::vector<int> ids;
    for (engine::GameObject* o : arena.movers) {
        const engine::Vec3 p = o->transform().position();
        const float c[3] = {p.x, p.y, p.z};
        float on[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(c, ext, &filter, &ref, on);
        ids.push_back(crowd->addAgent(on, &ap));
    }
    float t = 0;
    auto frame = [&] {
        t += kDt;
        const engine::Vec3 goal = target(t);
        const float c[3] = {goal.x, goal.y, goal.z};
        float on[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(c, ext, &filter, &ref, on);
        for (int id : ids) crowd->requestMoveTarget(id, ref, on);
        crowd->update(kDt, nullptr);
        for (size_t i = 0; i < ids.size(); ++i) {
            const dtCrowdAgent* a = crowd->getAgent(ids[i]);
            engine::Transform& tr = arena.movers[i]->transform();
            tr.setPosition({a->npos[0], a->npos[1], a->npos[2]});
            if (a->vel[0] * a->vel[0] + a->vel[2] * a->vel[2] > 0.0025f)
                tr.setRotation(engine::Quat::angleAxis(std::atan2(a->vel[0], a->vel[2]) * 57.29578f, {0, 1, 0}));
        }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    for (auto _ : state) frame();
    state.counters["ns_per_agent"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}
BENCHMARK(BM_RawDetourFrame)->Arg(12)->Arg(100)->Arg(200)->Arg(400)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

// The build a scene load pays: the floor, four walls round it and six pillars cut out of it.
void BM_NavMeshBuild(benchmark::State& state) {
    Arena arena;
    if (!arena.scene) return state.SkipWithError("scene");
    arena.addFloor();
    const float h = kArena / 2;
    arena.addBox({0, 1, h}, {kArena, 2, 1});
    arena.addBox({0, 1, -h}, {kArena, 2, 1});
    arena.addBox({h, 1, 0}, {1, 2, kArena});
    arena.addBox({-h, 1, 0}, {1, 2, kArena});
    for (int i = 0; i < 6; ++i) arena.addBox({-12.5f + 5 * i, 1, (i % 2 ? 6.0f : -6.0f)}, {1.5f, 2, 1.5f});
    engine::NavWorld nav;
    for (auto _ : state)
        if (!nav.rebuild(*arena.scene)) return state.SkipWithError("build");
    state.counters["polygons"] = nav.polygonCount();
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
