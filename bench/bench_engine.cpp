// Engine core costs: one frame call per behaviour with 10,000 behaviours, whole headless frames of
// the shipped first arena with spawning running, and the game-thread time of handing a scene's
// finished downloads over at the start of a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/Gf2.h"
#include "enemies/SpownController.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/web/CurlWeb.h"
#include "BenchAssets.h"

namespace {

class Ticker : public engine::Behaviour {
public:
    float t = 0;
    void onFrame() override { t += engine::deltaTime(); }
};
TA_REGISTER_COMPONENT(Ticker);

std::string scratchAssets() {
    std::string dir = (std::filesystem::temp_directory_path() / "torus-arena-bench-assets").string();
    std::filesystem::create_directories(dir + "/scenes");
    std::ofstream(dir + "/scenes/build.json") << R"({"scenes": ["empty"]})";
    std::ofstream(dir + "/scenes/empty.json") << R"({"objects": []})";
    return dir;
}

void BM_FrameCallPerBehaviour(benchmark::State& state) {
    engine::log::setConsoleEnabled(false);
    const int count = static_cast<int>(state.range(0));
    engine::EngineConfig config;
    config.assetsDir = scratchAssets();
    engine::Engine e(config);
    std::string error;
    if (!e.loadSceneNow(0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Scene& scene = *e.scene();
    for (int i = 0; i < count; ++i) {
        engine::GameObject* o = scene.createObject("t");
        o->addComponent<Ticker>();
        scene.activate(*o);
    }
    e.frame(1.0f / 60);  // first frames
    for (auto _ : state) scene.runFrameCalls();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameCallPerBehaviour)->Arg(10000);

void BM_HeadlessFrameScene0(benchmark::State& state) {
    engine::log::setConsoleEnabled(false);
    engine::EngineConfig config;
    config.assetsDir = benchAssetsDir();
    engine::Engine e(config);
    std::string error;
    if (!e.loadSceneNow(0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (game::Gf2::master && game::Gf2::master->spownController) game::Gf2::master->spownController->setEnabled(true);
    for (auto _ : state) e.frame(1.0f / 60);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrameScene0)->Iterations(36000);

// The first arena starts 18 probes at once; their results all reach the game in one drain. Addresses
// that are not http finish at once, through the same worker queue and drain as any failed download,
// so the time is the handover itself and no server's.
void BM_WebDrainOfAScenesProbes(benchmark::State& state) {
    engine::log::setConsoleEnabled(false);
    engine::CurlWeb web;
    std::vector<std::shared_ptr<const engine::WebText>> texts;
    for (auto _ : state) {
        state.PauseTiming();
        texts.clear();
        for (int i = 0; i < 18; ++i) texts.push_back(web.download(""));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        web.drain();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!texts.back()->finished) state.SkipWithError("a refused download did not finish in the drain");
    }
    state.counters["max_drain_us"] = web.maxDrainSeconds() * 1e6;
}
BENCHMARK(BM_WebDrainOfAScenesProbes)->UseManualTime()->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
