// The engine: owns the clocks, the preference store, the random source, the assets and the current
// scene, and runs the frame in its fixed order (design: reports, input, first frames, physics steps,
// frame calls, sequences, after-update, destruction, render; a requested scene load at the very end).
// The program (src/app) makes one Engine; game logic reaches it through platform/EngineCalls.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EngineCalls.h"
#include "platform/EngineSystem.h"
#include "platform/math/Math.h"
#include "platform/random/Random.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Scene.h"
#include "platform/store/PrefStore.h"
#include "platform/time/Clock.h"

namespace engine {

struct EngineConfig {
    std::string assetsDir = "assets";
    std::string dataDir;              // "" keeps the preference store in memory
    DataDirLock* folderLock = nullptr; // the program's claim on dataDir, which the store keeps checking
    uint64_t seed = 1;
    float physicsStepSeconds = 0.02f; // [s] fixed physics step of scaled time, > 0
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The one live engine (the program's, or a test's).
    static Engine* current();

    const EngineConfig& config() const { return config_; }
    Clock& clock() { return clock_; }
    PrefStore& prefs() { return *prefs_; }
    Random& random() { return random_; }
    AssetLibrary& assets() { return assets_; }
    Scene* scene() { return scene_.get(); }

    // Loads a scene at once (start-up, tests). False with a one-line error; a build index outside the
    // build leaves the old scene in place, a scene file that fails to load leaves none.
    bool loadSceneNow(int buildIndex, std::string& error);
    // Requests a load at the end of the current frame (what the game calls).
    void requestSceneLoad(int buildIndex);
    void requestSceneLoad(std::string_view name);
    bool sceneLoadPending() const { return pendingIndex_ >= 0; }
    // Set when a requested load failed; the program decides what to do (it exits with status 2).
    const std::string& loadError() const { return loadError_; }

    // One frame of realDeltaSeconds of real time.
    void frame(float realDeltaSeconds);

    // Hands a platform report (ad, game service, download) to the game thread; runs at the start of
    // the next frame. Safe from any thread.
    void post(std::function<void()> report);

    void addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);
    // The added system of this type (physics, navigation, input...), or nullptr.
    template <class T>
    T* findSystem() const {
        for (EngineSystem* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // Whether frames end with the render step (on by default). A window showing a still screen turns
    // it off for the frames it does not draw; everything else in the frame runs as usual.
    void setRenderEnabled(bool enabled) { renderEnabled_ = enabled; }
    bool renderEnabled() const { return renderEnabled_; }

    // Saves all progress now and waits until it is on disk: every component's onSaveProgress, in one
    // store group, then the drain. The one entry point for saving before the program may stop: it
    // calls it first thing when it quits, when its window is minimised or closed, when it goes to the
    // background and on SIGTERM, and a phone's lifecycle handler calls it when the app is about to be
    // suspended. On the game thread and between frames only, never from inside one.
    void saveProgressNow();

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // The program goes to the background: the scene's components pause what they run (see
    // Component::onApplicationPause). Between frames only; the caller then saves and stops the loop.
    void pauseForBackground();

    // Where the last frame's time went, for the debug overlay: off by default, since every hook then
    // reads the clock twice. [s] in the scene's own phases (first frames, frame calls, sequences,
    // after-update, destruction), and in one system's hooks.
    void setPhaseTiming(bool enabled) { phaseTiming_ = enabled; }
    double lastLogicSeconds() const { return logicSeconds_; }
    double lastSystemSeconds(const EngineSystem* system) const;

    // Counted from what happened, for the summary line.
    int64_t instantiatedWithTag(std::string_view tag) const;
    int64_t instantiations() const;  // of every tag
    void countInstantiation(const std::string& tag);
    int64_t sceneLoads() const { return sceneLoads_; }

private:
    void deliverReports();
    void performSceneLoad();
    void unloadScene();

    EngineConfig config_;
    Clock clock_;
    Random random_;
    AssetLibrary assets_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<Scene> scene_;
    std::vector<EngineSystem*> systems_;
    std::vector<double> systemSeconds_;  // parallel to systems_, the last frame's time in each
    bool phaseTiming_ = false;
    double logicSeconds_ = 0;
    double physicsAccumulator_ = 0;
    int pendingIndex_ = -1;
    std::string loadError_;
    bool quitRequested_ = false;
    bool renderEnabled_ = true;
    int64_t sceneLoads_ = 0;
    std::vector<std::pair<std::string, int64_t>> instantiated_;
    std::mutex reportsMutex_;
    std::vector<std::function<void()>> reports_;
    std::vector<std::function<void()>> reportsRunning_;
    Engine* previous_ = nullptr;
};

// The live engine, for the program, the engine's own parts and tests; game code calls the functions
// of platform/EngineCalls.h instead.
Engine& engineInstance();
inline Clock& clock() { return engineInstance().clock(); }

}  // namespace engine
