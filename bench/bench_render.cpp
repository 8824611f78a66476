// The windowed costs of the shipped first arena on whatever GL the machine has (Mesa llvmpipe here):
// one drawn frame with N cubes, bloom off and on, at 1280 x 720 and at a current phone's landscape
// 2400 x 1080, its draw calls, and a restart (the scene reload the death panel asks for, up to its
// first drawn frame). Run by scripts/bench under
// SDL_VIDEODRIVER=offscreen; without a GL context every benchmark reports an error and is skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "app/program/GameSystems.h"
#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "flow/DeathController.h"
#include "enemies/SpownController.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/window/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiRenderer.h"
#include "player/HealthController.h"
#include "BenchAssets.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// The window, renderer and UI as the desktop loop makes them, around the real engine on scene 0.
struct Screen {
    engine::Window window;
    engine::GlRenderer renderer;
    engine::UiRenderer ui;
    app::GameSystems systems;
    std::unique_ptr<engine::Engine> engine;
    std::string error;

    explicit Screen(int width = 1280, int height = 720) {
        engine::log::setConsoleEnabled(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::WindowConfig config;
        config.vsync = false;
        config.width = width;
        config.height = height;
        if (!window.open(config, error)) return;
        if (!renderer.init(false, &engine::Window::glProcAddress, error)) {
            window.close();
            return;
        }
        ui.init(false, benchAssetsDir());
        // TA_BENCH_GLOW_FIRST=1 draws the bloom's passes before the scene, as on GL ES, to compare orders.
        if (const char* first = std::getenv("TA_BENCH_GLOW_FIRST"); first && *first) renderer.setGlowBeforeScene(true);
        // TA_BENCH_NO_UI=1 leaves the overlay out, to tell its cost from the scene's.
        const char* noUi = std::getenv("TA_BENCH_NO_UI");
        if (!noUi || !*noUi) renderer.setOverlay([this](engine::Scene& scene, engine::Vec2 size) {
            ui.draw(scene, size);
            return ui.drawCalls();
        });
        engine::EngineConfig ec;
        ec.assetsDir = benchAssetsDir();
        engine = std::make_unique<engine::Engine>(ec);
        systems.attach(*engine);
        engine->addSystem(&renderer);
        renderer.setFramebufferSize({static_cast<float>(width), static_cast<float>(height)});
        // A returning player (settings seen, tutorial done), as a frame in play is what is timed:
        // on a first start the settings canvas covers the whole arena.
        for (std::string_view key : {game::prefkeys::kIsOnStartQualityIntData, game::prefkeys::kTutorialIsEnabled})
            engine->prefs().setInt(key, 0);
        if (!engine->loadSceneNow(0, error)) engine.reset();
    }
    ~Screen() {
        if (engine) {
            engine->removeSystem(&renderer);
            engine.reset();
        }
        if (window.isOpen()) {
            ui.shutdown();
            renderer.shutdown();
        }
        window.close();
    }
    bool ok() const { return engine != nullptr; }
    // A PNG of the frame goes to `shot` when given (the back buffer is gone after the swap).
    void frame(const std::string& shot = {}) {
        if (game::Gf::master && game::Gf::master->healthController) game::Gf::master->healthController->Health = 1e9f;
        window.pollEvents(nullptr);
        engine->frame(kFrame);
        std::string failed;
        if (!shot.empty() && !renderer.saveScreenshot(shot, failed)) std::fprintf(stderr, "%s\n", failed.c_str());
        window.swap();  // llvmpipe finishes the frame here
    }
    // `cubes` cubes on rings round the player, spawning stopped so the count holds, bloom as asked.
    void populate(int cubes, bool bloom) {
        frame();
        if (game::Gf::master->deathController) game::Gf::master->deathController->Play();  // the start control
        frame();
        if (game::Gf2::master && game::Gf2::master->spownController) game::Gf2::master->spownController->isActive = false;
        game::Gf& gf = *game::Gf::master;
        engine::Vec3 centre = game::Gf2::master->Player->transform().position();
        for (int i = 0; i < cubes; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(cubes);
            float r = 4.0f + static_cast<float>(i % 5) * 2.0f;
            engine::instantiate(gf.SpownEnemy, {centre.x + r * std::cos(a), 0, centre.z + r * std::sin(a)},
                                engine::Quat::identity());
        }
        if (game::Gf2::master->BloomEffect) game::Gf2::master->BloomEffect->setActive(bloom);
        for (int i = 0; i < 120; ++i) frame();
    }
};

void BM_RenderFrame(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
    if (!screen.ok()) return state.SkipWithError(("no window: " + screen.error).c_str());
    const bool bloom = state.range(1) != 0;
    screen.populate(static_cast<int>(state.range(0)), bloom);
    if (bloom && !screen.renderer.bloomUsed()) return state.SkipWithError("bloom did not switch on");
    for (auto _ : state) screen.frame();
    // TA_BENCH_SHOT=prefix: one more frame as <prefix>-bloom.png or <prefix>-plain.png, to look at.
    if (const char* shot = std::getenv("TA_BENCH_SHOT"); shot && *shot)
        screen.frame(std::string(shot) + (bloom ? "-bloom.png" : "-plain.png"));
    state.counters["cubes"] = static_cast<double>(state.range(0));
    state.counters["bloom"] = bloom ? 1 : 0;
    state.counters["megapixels"] = static_cast<double>(state.range(2) * state.range(3)) / 1e6;
    state.counters["draw_calls"] = screen.renderer.drawCalls();
    state.counters["instances"] = screen.renderer.instancesDrawn();
}
// Cubes, bloom, width, height.
BENCHMARK(BM_RenderFrame)
    ->Args({100, 0, 1280, 720})
    ->Args({100, 1, 1280, 720})
    ->Args({100, 0, 2400, 1080})
    ->Args({100, 1, 2400, 1080})
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);

// The death panel's restart: the reload is requested in a frame, happens at its end, and the next
// frame is the first one drawn of the fresh scene. Timed from the request to that frame on screen.
void BM_RestartToFirstFrame(benchmark::State& state) {
    Screen screen;
    if (!screen.ok()) return state.SkipWithError(("no window: " + screen.error).c_str());
    screen.populate(12, true);
    double oldFrame = 0, newFrame = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        screen.engine->requestSceneLoad(0);
        screen.frame();
        auto mid = std::chrono::steady_clock::now();
        screen.frame();
        auto end = std::chrono::steady_clock::now();
        oldFrame += std::chrono::duration<double>(mid - start).count();
        newFrame += std::chrono::duration<double>(end - mid).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!screen.engine->scene()) return state.SkipWithError("reload failed");
    }
    state.counters["old_frame_and_load_ms"] = oldFrame * 1000 / static_cast<double>(state.iterations());
    state.counters["new_frame_ms"] = newFrame * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RestartToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
