// One whole simulation frame of the shipped first arena (logic, physics, navigation, contacts) with N
// cubes chasing and attacking the player, and the heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <cstdlib>
#include <new>

#include "app/GameSystems.h"
#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/SpownController.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "player/HealthController.h"

namespace {

std::atomic<int64_t> gAllocations{0};

}  // namespace

// The counting allocator hands out malloc'd blocks, so freeing them with free() is the matching pair;
// g++ cannot see that through the replaced operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// The arena with `cubes` cubes placed on a ring around the player, spawning stopped so the count holds.
struct Arena {
    app::GameSystems systems;
    std::unique_ptr<engine::Engine> engine;

    explicit Arena(int cubes) {
        engine::log::setConsoleEnabled(false);
        engine::EngineConfig config;
        config.assetsDir = TA_SOURCE_DIR "/assets";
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
    for (auto _ : state) arena.step();
    state.counters["cubes"] = static_cast<double>(state.range(0));
    state.counters["attackers"] = game::Gf::master ? game::Gf::master->AttackersNumber : 0;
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

}  // namespace

BENCHMARK_MAIN();
