// A test fixture that runs the real engine on the shipped assets: load a scene by build index, run
// frames of 1/60 s, and reach objects and components by their scene paths.
// Test binaries derive their fixtures from GameFixture; each test gets a fresh engine and store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/drivers/Autoplay.h"
#include "app/program/GameSystems.h"
#include "platform/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {
class DeathController;
class DifficultyController;
class EnemyController;
class Gf;
class Gf2;
class HealthController;
class LanguageController;
class PlayerStats;
}  // namespace game

namespace testsupport {

inline constexpr float kFrameSeconds = 1.0f / 60.0f;  // [s] the headless frame

class GameFixture : public ::testing::Test {
protected:
    // On the shipped assets of this source tree (test binaries are built with TA_SOURCE_DIR).
    GameFixture();
    explicit GameFixture(std::string assetsDir, uint64_t seed = 1);
    ~GameFixture() override;

    engine::Engine& engine() { return *engine_; }
    engine::Scene& scene() { return *engine_->scene(); }
    engine::Clock& clock() { return engine_->clock(); }
    // The physics, navigation and input the program runs with; tests feed input through it.
    app::GameSystems& systems() { return *systems_; }
    engine::InputSystem& input() { return systems_->input; }

    // Loads a scene at once; false (and a test failure naming the loader's error) when it does not load.
    // The first load plays as a returning player (settings seen, tutorial done) unless the test has
    // stored those keys itself or asked for freshInstall().
    bool loadScene(int buildIndex);
    // The very first start of the game: the settings canvas and the tutorial come up.
    void freshInstall() { freshInstall_ = true; }
    void runFrames(int count);
    // Frames of kFrameSeconds until this much more real time has passed.
    void runSeconds(double seconds);
    // A finger down and up where this world point is drawn, one frame each; a test failure when the
    // point is off the screen or the interface covers it.
    void tapWorld(engine::Vec3 world);
    // The same where a scene object is drawn: half a unit above its feet, about a cube's or an item's middle.
    void tapOn(const engine::GameObject& thing) { tapWorld(thing.transform().position() + engine::Vec3{0, 0.5f, 0}); }
    void tapOn(const engine::Component& thing) { tapOn(thing.gameObject()); }
    // The back key (Escape, a phone's back button) down and up, one frame each.
    void pressBack();
    // A finger down and up at the middle of a UI element, one frame each; a test failure when it is not
    // on screen or, for a button, when the press does not reach it. A button that reloads the scene is
    // gone after the tap: the caller checks the reload.
    void tapUi(std::string_view path);
    // The program's autoplay playing from the next frame to the end of the test, as --autoplay plays.
    app::Autoplay& startAutoplay(uint64_t seed);

    // The object at a path from the scene root, or nullptr with a test failure.
    engine::GameObject* object(std::string_view path);
    // The component of type T on the object at path, or nullptr with a test failure.
    template <class T>
    T* component(std::string_view path) {
        engine::GameObject* o = object(path);
        if (!o) return nullptr;
        T* c = o->getComponent<T>();
        if (!c) ADD_FAILURE() << "'" << path << "' has no such component";
        return c;
    }
    // Root objects with this name (template instances take their template root's name).
    int countRoots(std::string_view name) const;

    // The loaded scene's registries and the controllers most tests reach for. A test failure, and a thrown
    // stop of the test, when the scene has none: a test never reads through a missing registry.
    game::Gf& gf();
    game::Gf2& gf2();
    game::DifficultyController& difficulty();
    game::PlayerStats& playerStats();
    game::HealthController& health();
    game::DeathController& death();
    game::LanguageController& language();

    // A template of the shipped assets by name, or an empty reference with a test failure naming the error.
    engine::TemplateRef templateNamed(const char* name);
    // Whether a placed cube walks after the ball as a wave's cube does or stands where it was put (its
    // agent off, so that a tap or a contact finds it there).
    enum class Stand : uint8_t { Walking, Still };
    // A cube made from the template (the waves' cube when empty) at a floor position, its set-up frame
    // run; nullptr with a test failure when it is not made or goes away during the set-up.
    game::EnemyController* placeCube(engine::Vec3 at, engine::TemplateRef tpl = {}, Stand stand = Stand::Still);

private:
    bool freshInstall_ = false;
    bool firstLoadDone_ = false;
    std::unique_ptr<app::GameSystems> systems_;  // outlives the engine, which unloads through it
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<app::Autoplay> autoplay_;  // taken off the engine before it goes
};

#ifdef TA_SOURCE_DIR
inline GameFixture::GameFixture() : GameFixture(TA_SOURCE_DIR "/assets") {}
#endif

}  // namespace testsupport
