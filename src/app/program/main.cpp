// torus-arena: the program. Parses the command line, checks data, makes the engine, loads the first
// scene and runs it headless or in a window.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <iostream>
#include <string>
#include <vector>

#ifdef __ANDROID__
// SDLActivity calls SDL_main: this header renames main() below to it.
#include <SDL_main.h>
#endif

#include "app/program/AdServices.h"
#include "app/drivers/Autoplay.h"
#include "app/program/Desktop.h"
#include "app/program/GameSystems.h"
#include "app/program/OnlineServices.h"
#include "app/program/Options.h"
#include "app/program/Runner.h"
#include "app/drivers/Script.h"
#include "app/program/Settings.h"
#include "app/program/Termination.h"
#include "app/inspectors/Watch.h"
#include "platform/Engine.h"
#include "platform/device/Haptics.h"
#include "platform/device/SystemLocales.h"
#include "platform/log/Log.h"
#include "platform/ui/UiRect.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/DataDirLock.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "torus-arena: " << parsed.error << "\n\n" << app::usage();
        return 2;
    }
    app::Options& options = parsed.options;
    if (options.help) {
        std::cout << app::usage();
        return 0;
    }
    if (options.version) {
        std::cout << "torus-arena " << TA_VERSION << "\n";
        return 0;
    }
    if (options.assetsDir.empty()) options.assetsDir = app::findAssetsDir(argv[0]);

    if (options.validate) {
        std::vector<std::string> errors = engine::validateAssets(options.assetsDir);
        std::string settingsError;
        app::Settings settings;
        if (!app::loadSettings(options.settingsFile.empty() ? options.assetsDir + "/settings.json" : options.settingsFile,
                               settings, settingsError))
            errors.push_back(settingsError);
        for (const std::string& e : errors) std::cerr << e << "\n";
        if (!errors.empty()) return 2;
        std::cout << "validate: " << options.assetsDir << ": all scenes, templates, animations and settings are valid\n";
        return 0;
    }

    // Every scene of the build, its templates and animations, checked as --validate checks them: a broken
    // later arena must stop the start here, not end the game when the player reaches it.
    if (std::vector<std::string> errors = engine::validateAssets(options.assetsDir); !errors.empty()) {
        // One line at the door; --validate lists every problem.
        std::cerr << errors.front();
        if (errors.size() > 1) std::cerr << " (and " << errors.size() - 1 << " more: --validate lists them)";
        std::cerr << "\n";
        return 2;
    }

    app::Settings settings;
    std::string error;
    if (!app::loadSettings(options.settingsFile.empty() ? options.assetsDir + "/settings.json" : options.settingsFile,
                           settings, error)) {
        std::cerr << error << "\n";
        return 2;
    }

    std::vector<app::WatchSelector> selectors;
    for (const std::string& w : options.watches) {
        app::WatchSelector sel;
        if (!app::parseWatchSelector(w, sel, error)) {
            std::cerr << "torus-arena: " << error << "\n";
            return 2;
        }
        selectors.push_back(sel);
    }
    std::vector<app::ScriptStep> script;
    if (!options.script.empty() && !app::loadScript(options.script, script, error)) {
        std::cerr << "torus-arena: " << error << "\n";
        return 2;
    }
    // A recording quits at its last frame: played headless without a length, it runs to there.
    if (int64_t quitAt = app::scriptQuitFrame(script);
        quitAt >= 0 && !options.frames && !options.seconds && quitAt > app::framesFor(options))
        options.frames = quitAt;
    if (!options.record.empty() && options.headless) {
        std::cerr << "torus-arena: --record records the input of a window; leave out --headless\n";
        return 2;
    }
    // The output files named on the command line, opened before anything runs: a bad name ends here.
    auto openOutput = [](const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (!file) std::cerr << "torus-arena: cannot write " << path << "\n";
        return file;
    };
    std::FILE* watchOut = options.watchOut.empty() ? stderr : openOutput(options.watchOut);
    if (!watchOut) return 2;
    std::FILE* frameTimes = options.frameTimes.empty() ? nullptr : openOutput(options.frameTimes);
    if (!options.frameTimes.empty() && !frameTimes) return 2;
    // The recording is written when the window closes; a name that cannot be written ends the start
    // now, before the player has played a session that would then be lost.
    if (!options.record.empty()) {
        std::FILE* record = openOutput(options.record);
        if (!record) return 2;
        std::fclose(record);
    }

    engine::EngineConfig config;
    config.assetsDir = options.assetsDir;
    config.dataDir = options.dataDir.empty() ? app::defaultDataDir() : options.dataDir;
    config.seed = options.seed;
    // Before anything opens a file in the folder: a second copy must not touch the first one's progress.
    engine::DataDirLock dataLock;
    std::string lockError;
    switch (dataLock.acquire(config.dataDir, lockError)) {
        case engine::DataDirLock::Result::HeldElsewhere:
            std::cerr << "torus-arena: the data folder " << config.dataDir
                      << " is in use by another running copy of the game\n";
            return 2;
        case engine::DataDirLock::Result::Refused:
            std::cerr << "torus-arena: cannot use the data folder: " << lockError << "\n";
            return 2;
        case engine::DataDirLock::Result::Held:
            config.folderLock = &dataLock;
            break;
        case engine::DataDirLock::Result::ReadOnly:
            break;  // nothing can be saved there; the store says so and plays from what it reads
    }
    if (std::string why; !engine::PrefStore::checkFolder(config.dataDir, why)) {
        std::cerr << "torus-arena: cannot use the data folder: " << why << "\n";
        return 2;
    }
    app::installTerminationHandler();
    app::GameSystems systems;  // declared first: it outlives the engine
    app::OnlineServices online(settings, config.dataDir, !options.headless);
    app::AdServices ads(settings, options.seed, !options.headless);
    // A first start speaks the system's language where the game has it.
    engine::SdlSystemLocales systemLocales;
    engine::installSystemLocales(&systemLocales);
    engine::Engine engine(config);
    // Before anything reads the store: the first scene's creation and first frames load from it.
    app::applyPrefSettings(options.prefs, engine.prefs());
    // Scripted steps reach the input before it is read in the same frame.
    std::unique_ptr<app::ScriptPlayer> scriptPlayer;
    if (!script.empty()) {
        scriptPlayer = std::make_unique<app::ScriptPlayer>(std::move(script), systems.input);
        engine.addSystem(scriptPlayer.get());
    }
    systems.attach(engine);
    // The screen the UI is laid out for; a window keeps both current once it is open.
    systems.input.setScreenSize({static_cast<float>(options.windowWidth), static_cast<float>(options.windowHeight)});
    if (options.safeArea) {
        const auto& e = *options.safeArea;
        engine::uiScreen().safe = {e[0], e[1], e[2], e[3]};
    }
    online.attach(engine);
    ads.attach(engine);
    std::unique_ptr<app::WatchSystem> watch;
    if (!selectors.empty()) {
        std::vector<app::WatchSelector> merged = app::mergeWatchSelectors(selectors);
        // Each watch walks the live components every frame: repeats would cost that walk again for nothing.
        if (merged.size() < selectors.size())
            engine::log::info("watch: " + std::to_string(selectors.size()) + " selectors, " + std::to_string(merged.size()) +
                              " after merging repeats");
        watch = std::make_unique<app::WatchSystem>(std::move(merged), watchOut);
        engine.addSystem(watch.get());
    }
    // Windowed by default; without a display the same run goes on headless.
    std::unique_ptr<app::DesktopRunner> desktop;
    if (!options.headless) {
        desktop = std::make_unique<app::DesktopRunner>(options, engine, systems.input);
        std::string why;
        if (!desktop->open(why)) {
            desktop.reset();
            if (!options.screenshot.empty() || !options.record.empty()) {
                std::cerr << "torus-arena: " << (options.record.empty() ? "--screenshot" : "--record")
                          << " needs a window: " << why << "\n";
                return 2;
            }
            engine::log::info(why + "; running headless");
            options.headless = true;
            online.setWindowed(false);
            ads.setWindowed(false);
        }
    }
    // A player's game differs from launch to launch; headless runs keep seed 1 so they repeat. Nothing
    // has drawn yet (the first scene loads below), so the new seed is the run's from its first draw.
    if (desktop && !options.seedGiven) {
        options.seed = app::seedFromClock();
        engine.random().reseed(options.seed);
        ads.reseed(options.seed);
        engine::log::info("seed " + std::to_string(options.seed) + " from the clock (--seed " +
                          std::to_string(options.seed) + " plays it again)");
    }
    // A headless run, and a recording its replay must match, are functions of their seed, inputs and
    // the texts served: a download's result reaches them at a frame of the run, never at the moment
    // the network answers.
    if (options.headless || !options.record.empty()) online.web.deliverAfterFrames(app::kDownloadDeliveryFrames);
    // A player's window feels the game through a pad's rumble or the phone's vibrator.
    std::unique_ptr<engine::SdlHaptics> haptics;
    if (desktop) {
        haptics = std::make_unique<engine::SdlHaptics>();
        engine::installHaptics(haptics.get());
    }
    if (!engine.loadSceneNow(options.scene, error)) {
        std::cerr << error << "\n";
        return 2;
    }

    bool ok = true;
    if (desktop) {
        // The same player as headless, on the window's input.
        std::unique_ptr<app::Autoplay> autoplay;
        if (options.autoplay) {
            autoplay = std::make_unique<app::Autoplay>(systems.input, options.seed);
            engine.addSystem(autoplay.get());
        }
        ok = desktop->run();
        engine.saveProgressNow();
        // The line a headless replay of the recording prints, for the bug report.
        if (!options.record.empty()) std::cout << desktop->summary() << std::endl;
        if (autoplay) engine.removeSystem(autoplay.get());
        desktop.reset();
    } else {
        app::HeadlessRunner runner(options, engine);
        runner.writeFrameTimes(frameTimes);
        ok = runner.run();
        engine.saveProgressNow();
        std::cout << runner.summary() << std::endl;
    }
    engine::installHaptics(nullptr);
    engine::installSystemLocales(nullptr);
    if (watch) engine.removeSystem(watch.get());
    if (scriptPlayer) engine.removeSystem(scriptPlayer.get());
    if (watchOut != stderr) std::fclose(watchOut);
    if (!ok) {
        std::cerr << engine.loadError() << "\n";
        return 2;
    }
    return 0;
}
