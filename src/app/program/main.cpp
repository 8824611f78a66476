// torus-arena: the program. Checks the command line and what it names, makes the engine and the
// services around it, runs the first scene headless or in a window, and saves and tidies up at the end.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef __ANDROID__
// SDLActivity calls SDL_main: this header renames main() below to it.
#include <SDL_main.h>
#endif

#include "app/drivers/Autoplay.h"
#include "app/drivers/Script.h"
#include "app/inspectors/Watch.h"
#include "app/program/AdServices.h"
#include "app/program/Desktop.h"
#include "app/program/GameSystems.h"
#include "app/program/OnlineServices.h"
#include "app/program/Options.h"
#include "app/program/Runner.h"
#include "app/program/Termination.h"
#include "platform/Engine.h"
#include "platform/device/Haptics.h"
#include "platform/device/SystemLocales.h"
#include "platform/log/Log.h"
#include "platform/store/DataDirLock.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/UiRect.h"

namespace {

// Everything a run holds, in the order it is made; members go in the reverse order, so the game
// systems outlive the engine, which unloads its scene through them, and the data folder stays locked
// to the very end.
struct Program {
    explicit Program(app::StartPlan& startPlan) : plan(startPlan), options(startPlan.options) {}
    ~Program() {
        if (haptics) engine::installHaptics(nullptr);
        engine::installSystemLocales(nullptr);
        if (watch) engine->removeSystem(watch.get());
        if (scriptPlayer) engine->removeSystem(scriptPlayer.get());
    }

    app::StartPlan& plan;
    app::Options& options;
    engine::DataDirLock dataLock;
    std::unique_ptr<app::GameSystems> systems;
    std::unique_ptr<app::OnlineServices> online;
    std::unique_ptr<app::AdServices> ads;
    engine::SdlSystemLocales systemLocales;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<app::ScriptPlayer> scriptPlayer;
    std::unique_ptr<app::WatchSystem> watch;
    std::unique_ptr<app::DesktopRunner> desktop;
    std::unique_ptr<engine::SdlHaptics> haptics;
};

// The engine and its services, the input drivers and inspectors the options ask for, the window (or
// headless without a display) and the first scene. Returns the exit status when the start fails.
std::optional<int> setUp(Program& p) {
    app::Options& options = p.options;
    engine::EngineConfig config;
    config.assetsDir = options.assetsDir;
    config.dataDir = options.dataDir.empty() ? app::defaultDataDir() : options.dataDir;
    config.seed = options.seed;
    // Before anything opens a file in the folder: a second copy must not touch the first one's progress.
    std::string lockError;
    switch (p.dataLock.acquire(config.dataDir, lockError)) {
        case engine::DataDirLock::Result::HeldElsewhere:
            std::cerr << "torus-arena: the data folder " << config.dataDir
                      << " is in use by another running copy of the game\n";
            return app::kExitRefused;
        case engine::DataDirLock::Result::Refused:
            std::cerr << "torus-arena: cannot use the data folder: " << lockError << "\n";
            return app::kExitRefused;
        case engine::DataDirLock::Result::Held:
            config.folderLock = &p.dataLock;
            break;
        case engine::DataDirLock::Result::ReadOnly:
            break;  // nothing can be saved there; the store says so and plays from what it reads
    }
    if (std::string why; !engine::PrefStore::checkFolder(config.dataDir, why)) {
        std::cerr << "torus-arena: cannot use the data folder: " << why << "\n";
        return app::kExitRefused;
    }
    app::installTerminationHandler();
    p.systems = std::make_unique<app::GameSystems>();
    p.online = std::make_unique<app::OnlineServices>(p.plan.settings, config.dataDir, !options.headless);
    p.ads = std::make_unique<app::AdServices>(p.plan.settings, options.seed, !options.headless);
    // A first start speaks the system's language where the game has it.
    engine::installSystemLocales(&p.systemLocales);
    p.engine = std::make_unique<engine::Engine>(config);
    engine::Engine& engine = *p.engine;
    // Before anything reads the store: the first scene's creation and first frames load from it.
    app::applyPrefSettings(options.prefs, engine.prefs());
    // Scripted steps reach the input before it is read in the same frame.
    if (!p.plan.script.empty()) {
        p.scriptPlayer = std::make_unique<app::ScriptPlayer>(std::move(p.plan.script), p.systems->input);
        engine.addSystem(p.scriptPlayer.get());
    }
    p.systems->attach(engine);
    // The screen the UI is laid out for; a window keeps both current once it is open.
    p.systems->input.setScreenSize({static_cast<float>(options.windowWidth), static_cast<float>(options.windowHeight)});
    if (options.safeArea) {
        const auto& e = *options.safeArea;
        engine::uiScreen().safe = {e[0], e[1], e[2], e[3]};
    }
    p.online->attach(engine);
    p.ads->attach(engine);
    if (!p.plan.watches.empty()) {
        const size_t given = p.plan.watches.size();
        std::vector<app::WatchSelector> merged = app::mergeWatchSelectors(p.plan.watches);
        // Each watch walks the live components every frame: repeats would cost that walk again for nothing.
        if (merged.size() < given)
            engine::log::info("watch: " + std::to_string(given) + " selectors, " + std::to_string(merged.size()) +
                              " after merging repeats");
        p.watch = std::make_unique<app::WatchSystem>(std::move(merged), p.plan.watchOut);
        engine.addSystem(p.watch.get());
    }
    // Windowed by default; without a display the same run goes on headless.
    if (!options.headless) {
        p.desktop = std::make_unique<app::DesktopRunner>(options, engine, p.systems->input);
        std::string why;
        if (!p.desktop->open(why)) {
            p.desktop.reset();
            if (!options.screenshot.empty() || !options.record.empty()) {
                std::cerr << "torus-arena: " << (options.record.empty() ? "--screenshot" : "--record")
                          << " needs a window: " << why << "\n";
                return app::kExitRefused;
            }
            engine::log::info(why + "; running headless");
            options.headless = true;
            p.online->setWindowed(false);
            p.ads->setWindowed(false);
        }
    }
    // A player's game differs from launch to launch; headless runs keep seed 1 so they repeat. Nothing
    // has drawn yet (the first scene loads below), so the new seed is the run's from its first draw.
    if (p.desktop && !options.seedGiven) {
        options.seed = app::seedFromClock();
        engine.random().reseed(options.seed);
        p.ads->reseed(options.seed);
        engine::log::info("seed " + std::to_string(options.seed) + " from the clock (--seed " +
                          std::to_string(options.seed) + " plays it again)");
    }
    // A headless run, and a recording its replay must match, are functions of their seed, inputs and
    // the texts served: a download's result reaches them at a frame of the run, never at the moment
    // the network answers.
    if (options.headless || !options.record.empty()) p.online->web.deliverAfterFrames(app::kDownloadDeliveryFrames);
    // A player's window feels the game through a pad's rumble or the phone's vibrator.
    if (p.desktop) {
        p.haptics = std::make_unique<engine::SdlHaptics>();
        engine::installHaptics(p.haptics.get());
    }
    std::string error;
    if (!engine.loadSceneNow(options.scene, error)) {
        std::cerr << error << "\n";
        return app::kExitRefused;
    }
    return std::nullopt;
}

// Frames until the run's end: the window's loop, or the headless one and its summary line. False when
// a scene failed to load on the way.
bool loop(Program& p) {
    engine::Engine& engine = *p.engine;
    bool ok = true;
    if (p.desktop) {
        // The same player as headless, on the window's input.
        std::unique_ptr<app::Autoplay> autoplay;
        if (p.options.autoplay) {
            autoplay = std::make_unique<app::Autoplay>(p.systems->input, p.options.seed);
            engine.addSystem(autoplay.get());
        }
        ok = p.desktop->run();
        engine.saveProgressNow();
        // The line a headless replay of the recording prints, for the bug report.
        if (!p.options.record.empty()) std::cout << p.desktop->summary() << std::endl;
        if (autoplay) engine.removeSystem(autoplay.get());
        p.desktop.reset();
    } else {
        app::HeadlessRunner runner(p.options, engine);
        runner.writeFrameTimes(p.plan.frameTimes);
        ok = runner.run();
        engine.saveProgressNow();
        std::cout << runner.summary() << std::endl;
    }
    return ok;
}

// The exit status; the run's progress is already saved, and the program's members go with it.
int shutDown(Program& p, bool ok) {
    if (!ok) {
        std::cerr << p.engine->loadError() << "\n";
        return app::kExitRefused;
    }
    return app::kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    app::StartPlan plan;
    if (const std::optional<int> status = app::prepareStart({argv + 1, argv + argc}, argv[0], plan)) return *status;
    Program program(plan);
    if (const std::optional<int> status = setUp(program)) return *status;
    const bool ok = loop(program);
    return shutDown(program, ok);
}
