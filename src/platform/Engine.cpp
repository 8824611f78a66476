/*
 * Runs the game: it owns the services, swaps scenes and drives each frame, while the free
 * functions near the end forward game code's calls to the engine created last. Control enters
 * through frame(), which advances the clock, runs the posted reports and then lets the systems and
 * the scene take turns. A scene load requested inside a frame only records an index; the frame's
 * last step carries it out, so a component asking for a load does not lose its scene while its own
 * code runs. post() shares a mutex-guarded list with the frame; the other state has no lock.
 */
#include "platform/Engine.h"

#include <cassert>
#include <chrono>

#include "platform/log/Log.h"
#include "platform/scene/SceneLoader.h"

namespace engine {
namespace {
Engine* gCurrent = nullptr;
constexpr int kMaxPhysicsStepsPerFrame = 8;  // a clamped frame needs 5 at 0.02 s; more would only spiral
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), random_(config_.seed), assets_(config_.assetsDir) {
    // Engines nest like a stack: the destructor puts previous_ back, so they must be destroyed in
    // reverse order of creation.
    previous_ = gCurrent;
    gCurrent = this;
    prefs_ = std::make_unique<PrefStore>(config_.dataDir, config_.folderLock);
    reports_.reserve(16);
    reportsRunning_.reserve(16);
}

Engine::~Engine() {
    // The scene goes first, because the systems' unloading hooks and the components may still need
    // the store and the current engine.
    unloadScene();
    prefs_->drain();
    prefs_.reset();
    gCurrent = previous_;
}

Engine* Engine::current() { return gCurrent; }

Engine& engineInstance() {
    assert(gCurrent && "no engine");
    return *gCurrent;
}

void Engine::addSystem(EngineSystem* system) {
    systems_.push_back(system);
    // A system added after the load gets the sceneLoaded call it missed.
    if (scene_) system->sceneLoaded(*scene_);
}

void Engine::removeSystem(EngineSystem* system) { std::erase(systems_, system); }

double Engine::lastSystemSeconds(const EngineSystem* system) const {
    // systemSeconds_ is empty before the first timed frame and shorter than systems_ once a system
    // has been added since, hence both bounds. An unknown system gives 0.
    for (size_t i = 0; i < systems_.size() && i < systemSeconds_.size(); ++i)
        if (systems_[i] == system) return systemSeconds_[i];
    return 0;
}

void Engine::unloadScene() {
    if (!scene_) return;
    // Systems are told while the scene still exists, so they can let go of what they hold in it.
    for (EngineSystem* s : systems_) s->sceneUnloading(*scene_);
    scene_.reset();
}

bool Engine::loadSceneNow(int buildIndex, std::string& error) {
    // The index is checked before anything is unloaded: a load that cannot start keeps the scene there is.
    if (assets_.sceneCount() == 0 && !assets_.loadBuildList(error)) return false;
    if (buildIndex < 0 || buildIndex >= assets_.sceneCount()) {
        error = assets_.directory() + "/scenes/build.json: no scene with build index " + std::to_string(buildIndex) +
                " (the build has " + std::to_string(assets_.sceneCount()) + ")";
        return false;
    }
    unloadScene();
    auto scene = std::make_unique<Scene>(*this, assets_.sceneName(buildIndex), buildIndex);
    // The scene is current while it loads, so creation calls can already reach it.
    scene_ = std::move(scene);
    if (!loadSceneFile(*scene_, assets_.scenePath(buildIndex), assets_, error)) {
        // The systems have not heard of this scene yet, so it is dropped without sceneUnloading.
        // frame() then stops after the clock until another load succeeds.
        scene_.reset();
        return false;
    }
    // Time left over from the old scene must not give the new one an early physics step.
    physicsAccumulator_ = 0;
    ++sceneLoads_;
    for (EngineSystem* s : systems_) s->sceneLoaded(*scene_);
    return true;
}

// The last request of a frame wins. The index is checked only when the load runs; a negative one
// counts as no request.
void Engine::requestSceneLoad(int buildIndex) { pendingIndex_ = buildIndex; }

void Engine::requestSceneLoad(std::string_view name) {
    if (assets_.sceneCount() == 0) {
        std::string error;
        assets_.loadBuildList(error);
    }
    int index = assets_.sceneIndex(name);
    // An unknown name is only logged: loadError_ stays unset and an earlier pending request still
    // stands.
    if (index < 0) {
        log::error("loadScene: no scene named '" + std::string(name) + "' in the build");
        return;
    }
    pendingIndex_ = index;
}

void Engine::performSceneLoad() {
    int index = pendingIndex_;
    // Cleared before loading, so a failed load is not retried every frame and a request made
    // during the load survives for the next frame.
    pendingIndex_ = -1;
    std::string error;
    if (!loadSceneNow(index, error)) {
        loadError_ = error;
        log::error(error);
    }
}

void Engine::pauseForBackground() {
    if (scene_) scene_->applicationPause();
}

void Engine::saveProgressNow() {
    {
        // The inner block ends the group before drain() waits for the writes.
        PrefStore::Group group(*prefs_);
        if (scene_) scene_->saveProgress();
    }
    prefs_->drain();
}

void Engine::post(std::function<void()> report) {
    std::lock_guard lock(reportsMutex_);
    reports_.push_back(std::move(report));
}

void Engine::deliverReports() {
    {
        std::lock_guard lock(reportsMutex_);
        if (reports_.empty()) return;
        // Only the swap happens under the lock. A running report may therefore call post() without
        // deadlock, and what it posts waits for the next frame.
        reportsRunning_.swap(reports_);
    }
    for (auto& r : reportsRunning_) r();
    reportsRunning_.clear();
}

namespace {
using TimingClock = std::chrono::steady_clock;
}  // namespace

void Engine::frame(float realDeltaSeconds) {
    clock_.advance(realDeltaSeconds);
    if (!scene_) return;
    Scene& scene = *scene_;

    // Runs one hook of every system, timing each one when the overlay asks for it.
    const bool timed = phaseTiming_;
    if (timed) systemSeconds_.assign(systems_.size(), 0.0);
    auto eachSystem = [&](auto&& hook) {
        // Goes by index and rereads the size, since a hook may add a system and so move the
        // vector's storage. Such a newcomer has no timing slot this frame.
        for (size_t i = 0; i < systems_.size(); ++i) {
            if (!timed) {
                hook(*systems_[i]);
                continue;
            }
            auto t0 = TimingClock::now();
            hook(*systems_[i]);
            if (i < systemSeconds_.size())
                systemSeconds_[i] += std::chrono::duration<double>(TimingClock::now() - t0).count();
        }
    };
    double logic = 0;
    auto logicPhase = [&](auto&& phase) {
        if (!timed) return phase();
        auto t0 = TimingClock::now();
        phase();
        logic += std::chrono::duration<double>(TimingClock::now() - t0).count();
    };

    deliverReports();
    // Objects made since the last pass (a spawn tick's cube, a drop, a report's object) set themselves
    // up before anything can touch them: a tap on this frame must meet a cube that has read its type.
    logicPhase([&] { scene.runFirstFrames(); });
    eachSystem([&](EngineSystem& s) { s.input(scene); });
    // Input may have created objects too; they start here, before physics can touch them.
    logicPhase([&] { scene.runFirstFrames(); });

    // Fixed physics steps of scaled time; none while the time scale is 0.
    physicsAccumulator_ += clock_.deltaTime;
    const double step = config_.physicsStepSeconds;
    int steps = 0;
    // With a step of 0.02, a frame of 0.05 s runs two steps and carries 0.01 over; another 0.05 s
    // then makes 0.06 and runs three. The tiny tolerance keeps rounding from delaying a step that
    // is due.
    while (physicsAccumulator_ + 1e-9 >= step && steps < kMaxPhysicsStepsPerFrame) {
        // A contact callback of the step before may have made objects; they start before they touch.
        if (steps > 0 && scene.hasPendingFirstFrames()) logicPhase([&] { scene.runFirstFrames(); });
        eachSystem([&](EngineSystem& s) { s.physicsStep(scene, config_.physicsStepSeconds); });
        physicsAccumulator_ -= step;
        ++steps;
    }
    // At the cap the remaining time is thrown away, so a slow frame does not burden the next. With
    // a step of 0.01, a frame of 0.1 s runs 8 steps and drops 0.02 s.
    if (steps == kMaxPhysicsStepsPerFrame) physicsAccumulator_ = 0;

    logicPhase([&] {
        scene.runFrameCalls();
        scene.runSequences();
        scene.runAfterUpdate();
    });
    eachSystem([&](EngineSystem& s) { s.lateFrame(scene); });
    // After lateFrame, which still sees the objects marked for destruction, and before render,
    // which no longer does.
    logicPhase([&] { scene.runDestruction(); });
    if (renderEnabled_) eachSystem([&](EngineSystem& s) { s.render(scene); });
    if (timed) logicSeconds_ = logic;

    // Has to stay last: the load frees the scene that the local reference above points to.
    if (pendingIndex_ >= 0) performSceneLoad();
}

int64_t Engine::instantiatedWithTag(std::string_view tag) const {
    for (const auto& [t, n] : instantiated_)
        if (t == tag) return n;
    return 0;
}

int64_t Engine::instantiations() const {
    int64_t all = 0;
    for (const auto& [t, n] : instantiated_) all += n;
    return all;
}

void Engine::countInstantiation(const std::string& tag) {
    // Keeps one entry per tag, which lets instantiatedWithTag() stop at its first match.
    for (auto& [t, n] : instantiated_)
        if (t == tag) {
            ++n;
            return;
        }
    instantiated_.emplace_back(tag, 1);
}

// --- what game logic calls ---

PrefStore& prefs() { return engineInstance().prefs(); }
Random& random() { return engineInstance().random(); }
// Needs a loaded scene, as instantiate() does; activeSceneIndex() and activeSceneName() also
// answer without one.
Scene& activeScene() { return *engineInstance().scene(); }
float deltaTime() { return engineInstance().clock().deltaTime; }
float timeScale() { return engineInstance().clock().timeScale; }
void setTimeScale(float scale) { engineInstance().clock().timeScale = scale; }
double realTime() { return engineInstance().clock().realTime; }
double gameTime() { return engineInstance().clock().gameTime; }
float physicsStepSeconds() { return engineInstance().config().physicsStepSeconds; }

int activeSceneIndex() {
    Scene* s = engineInstance().scene();
    return s ? s->buildIndex() : -1;
}

const std::string& activeSceneName() {
    // Static, so the returned reference outlives the call.
    static const std::string kNone;
    Scene* s = engineInstance().scene();
    return s ? s->name() : kNone;
}

int sceneCountInBuild() {
    AssetLibrary& assets = engineInstance().assets();
    std::string error;
    if (assets.sceneCount() == 0 && !assets.loadBuildList(error)) log::error(error);
    return assets.sceneCount();
}

void loadScene(int buildIndex) { engineInstance().requestSceneLoad(buildIndex); }
void loadScene(std::string_view name) { engineInstance().requestSceneLoad(name); }

GameObject* instantiate(TemplateRef tpl, Vec3 position, Quat rotation) {
    return engineInstance().scene()->instantiate(tpl, position, rotation);
}

void destroy(GameObject* object) {
    if (object) object->scene().destroy(object);
}

void destroy(GameObject* object, float delaySeconds) {
    if (object) object->scene().destroy(object, delaySeconds);
}

void quitApplication() { engineInstance().quit(); }

// --- validation of all shipped data ---

std::vector<std::string> validateAssets(const std::string& assetsDir) {
    std::vector<std::string> errors;
    EngineConfig config;
    config.assetsDir = assetsDir;
    // While it lives, this engine is the current one, so components loaded below reach it. Its
    // empty dataDir keeps the store in memory, away from saved progress.
    Engine engine(config);
    std::string error;
    if (!engine.assets().loadBuildList(error)) return {error};
    // A start loads a scene of the build: a build that lists none passes nothing a start would take.
    if (engine.assets().sceneCount() == 0 && !engine.loadSceneNow(0, error)) errors.push_back(error);
    for (int i = 0; i < engine.assets().sceneCount(); ++i) {
        error.clear();
        // Each load replaces the scene before it, and a failure is noted without stopping the
        // check.
        if (!engine.loadSceneNow(i, error)) errors.push_back(error);
    }
    // Templates and animations are looked up by name, whether or not a scene uses them.
    for (const std::string& name : engine.assets().templateNames()) {
        error.clear();
        if (!engine.assets().findTemplate(name, error)) errors.push_back(error);
    }
    for (const std::string& name : engine.assets().animationNames()) {
        error.clear();
        if (!engine.assets().findAnimation(name, error)) errors.push_back(error);
    }
    return errors;
}

}  // namespace engine
