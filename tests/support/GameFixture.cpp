/*
 * Gives a test a running engine with the game systems attached, steps it by fixed frames, and
 * turns world points and scene paths into finger and key events. Each input helper runs one frame
 * after the press and one after the release, so the scene has had a frame for both by the time the
 * helper returns. Helpers that go through scene() need a successful loadScene first. Lookups by
 * path or template name record a failure and return something empty, while the registry accessors
 * throw.
 */
#include "support/GameFixture.h"

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"

#include <stdexcept>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "flow/DeathController.h"
#include "flow/LanguageController.h"
#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"

namespace testsupport {

GameFixture::GameFixture(std::string assetsDir, uint64_t seed) {
    engine::log::setConsoleLevel(engine::log::Level::Error);
    engine::log::clearHistory();
    engine::EngineConfig config;
    config.assetsDir = std::move(assetsDir);
    config.seed = seed;
    systems_ = std::make_unique<app::GameSystems>();
    engine_ = std::make_unique<engine::Engine>(config);
    systems_->attach(*engine_);
}

GameFixture::~GameFixture() {
    // The engine was handed a bare pointer to the autoplay, so it has to be unregistered while
    // both are still alive.
    if (autoplay_) engine_->removeSystem(autoplay_.get());
    engine_.reset();
    systems_.reset();
}

bool GameFixture::loadScene(int buildIndex) {
    if (!firstLoadDone_ && !freshInstall_) {
        engine::PrefStore& store = engine_->prefs();
        // The fallback -1 marks a key that was never stored. A test that stored 1 beforehand reads
        // back 1 and keeps it; a missing key becomes 0.
        for (std::string_view key : {game::prefkeys::kIsOnStartQualityIntData, game::prefkeys::kTutorialIsEnabled})
            if (store.getInt(key, -1) == -1) store.setInt(key, 0);
    }
    // Set before the load is tried, so even a failed first load counts, and later loads leave
    // alone whatever the game has since written to these keys.
    firstLoadDone_ = true;
    std::string error;
    if (engine_->loadSceneNow(buildIndex, error)) return true;
    ADD_FAILURE() << "scene " << buildIndex << " does not load: " << error;
    return false;
}

app::Autoplay& GameFixture::startAutoplay(uint64_t seed) {
    // The assignment below destroys the previous autoplay, so the engine must let go of it first.
    if (autoplay_) engine_->removeSystem(autoplay_.get());
    autoplay_ = std::make_unique<app::Autoplay>(systems_->input, seed);
    engine_->addSystem(autoplay_.get());
    return *autoplay_;
}

void GameFixture::runFrames(int count) {
    for (int i = 0; i < count; ++i) engine_->frame(kFrameSeconds);
}

void GameFixture::runSeconds(double seconds) {
    // The microsecond of slack absorbs rounding in the summed frame times: for 1 s, a sum of
    // 0.9999999 after 60 frames ends the loop instead of running a 61st.
    const double until = clock().realTime + seconds - 1e-6;
    while (clock().realTime < until) engine_->frame(kFrameSeconds);
}

engine::GameObject* GameFixture::object(std::string_view path) {
    engine::Scene* s = engine_->scene();
    engine::GameObject* o = s ? s->find(path) : nullptr;
    if (!o) ADD_FAILURE() << "no object at '" << path << "'";
    return o;
}

int GameFixture::countRoots(std::string_view name) const {
    int n = 0;
    if (engine::Scene* s = engine_->scene())
        for (const engine::GameObject* o : s->roots())
            if (!o->isDestroyed() && o->name() == name) ++n;
    return n;
}

void GameFixture::tapWorld(engine::Vec3 world) {
    engine::Vec2 screen;
    // A failed ASSERT only leaves this function. The calling test carries on unless it checks for
    // the failure itself.
    ASSERT_TRUE(input().worldToScreen(scene(), world, screen)) << "the point is off screen";
    ASSERT_EQ(input().uiElementAt(scene(), screen), nullptr) << "the interface covers the point";
    // World projection and the interface lookup count y from the bottom, finger events from the
    // top. On a screen 720 high, y 100 becomes 620.
    const engine::Vec2 window{screen.x, input().screenSize().y - screen.y};
    input().fingerDown(0, window);
    runFrames(1);
    input().fingerUp(0, window);
    runFrames(1);
}

void GameFixture::pressBack() {
    input().keyDown(engine::Key::Escape);
    runFrames(1);
    input().keyUp(engine::Key::Escape);
    runFrames(1);
}

void GameFixture::tapUi(std::string_view path) {
    engine::GameObject* o = object(path);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is not on screen";
    auto* rect = o->getComponent<engine::UiRect>();
    ASSERT_NE(rect, nullptr) << path;
    const engine::Vec2 window = engine::referenceToWindow(rect->rect().center(), input().screenSize());
    // A Ref rather than a plain pointer, because the tap may destroy the button; it is tested
    // again before the count is compared.
    engine::Ref<engine::Button> button = o->getComponent<engine::Button>();
    const int64_t clicks = button ? button->clickCount() : 0;
    input().fingerDown(1, window);
    runFrames(1);
    input().fingerUp(1, window);
    runFrames(1);
    if (button) {
        ASSERT_EQ(button->clickCount(), clicks + 1) << "the tap on " << path << " did not press it";
    }
}

namespace {

// The thing a registry points at, or a test failure and a stop: gtest reports the exception as the
// test's failure and goes on with the next test.
template <class T>
T& present(T* thing, const char* what) {
    if (!thing) {
        ADD_FAILURE() << "the scene has no " << what;
        throw std::runtime_error(std::string("no ") + what);
    }
    return *thing;
}

}  // namespace

// Looked up anew on each call, so fetch it again after a scene load instead of keeping the old
// reference.
game::Gf& GameFixture::gf() { return present(game::Gf::master.get(), "Gf registry"); }
game::Gf2& GameFixture::gf2() { return present(game::Gf2::master.get(), "Gf2 registry"); }
game::DifficultyController& GameFixture::difficulty() {
    // Going through gf() means a missing registry is reported and thrown before the controller is
    // looked at.
    return present(gf().difficultyController.get(), "DifficultyController");
}
game::PlayerStats& GameFixture::playerStats() { return present(gf().playerStats.get(), "PlayerStats"); }
game::HealthController& GameFixture::health() { return present(gf().healthController.get(), "HealthController"); }
game::DeathController& GameFixture::death() { return present(gf().deathController.get(), "DeathController"); }
game::LanguageController& GameFixture::language() {
    return present(gf2().languageController.get(), "LanguageController");
}

engine::TemplateRef GameFixture::templateNamed(const char* name) {
    std::string error;
    engine::TemplateRef t{engine().assets().findTemplate(name, error)};
    if (!t) ADD_FAILURE() << name << ": " << error;
    return t;
}

game::EnemyController* GameFixture::placeCube(engine::Vec3 at, engine::TemplateRef tpl, Stand stand) {
    // The registry is read only when no template is given, so only then can this throw for lack of
    // one.
    engine::GameObject* o = scene().instantiate(tpl ? tpl : gf().SpownEnemy, at, engine::Quat{});
    engine::Ref<game::EnemyController> cube = o ? o->getComponent<game::EnemyController>() : nullptr;
    if (!cube) {
        ADD_FAILURE() << "no cube";
        return nullptr;
    }
    runFrames(1);
    // The set-up frame can destroy the cube, which empties the Ref, hence the second check.
    if (!cube) {
        ADD_FAILURE() << "the cube went away during its set-up";
        return nullptr;
    }
    // The agent stays on through the set-up frame and is switched off only afterwards. A cube
    // without an agent is returned as it is.
    if (stand == Stand::Still && cube->Nav) cube->Nav->setEnabled(false);
    return cube.get();
}

}  // namespace testsupport
