#include "flow/LevelChanger.h"

#include <string>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "platform/EngineCalls.h"
#include "platform/anim/Animator.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/store/PrefStore.h"
#include "player/HealthController.h"

namespace game {

TA_REGISTER_COMPONENT(LevelChanger);

namespace {
constexpr int kSecondArena = 1, kThirdArena = 2;
constexpr int32_t kRoundToSecondArena = 10, kRoundToThirdArena = 20;

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}
}  // namespace

void LevelChanger::describe(engine::FieldVisitor& v) {
    v.field("World_24", World_24);
    v.field("World_500", World_500);
    v.field("FadeTime2", FadeTime2);
    v.field("Canvas", Canvas);
    v.field("animator", animator);
    v.op("Check", [this] { Check(); });
    v.op("ChangeSceneAssist", [this](int32_t scene) { ChangeSceneAssist(scene); });
}

void LevelChanger::onCreate() {
    engine::PrefStore& store = engine::prefs();
    World_24 = store.getInt(prefkeys::kWorld24, World_24);
    World_500 = store.getInt(prefkeys::kWorld500, World_500);
}

void LevelChanger::onFirstFrame() {
    if (scene().buildIndex() != kSecondArena) return;
    if (Gf::master && Gf::master->healthController) setActive(Gf::master->healthController->Canvas, true);
    setActive(Canvas, true);
    if (animator) animator->setBool("isFadeIn", false);
    startSequence(startSecondArenaRun());
}

engine::Sequence LevelChanger::startSecondArenaRun() {
    // The run counts itself and saves the free-coins counter: the death controller and the statistics
    // load theirs on their own first frames, which have all run one frame later.
    co_await engine::nextFrame();
    // The change came after the player's death, which froze the game three seconds in; the new arena's
    // run must not start frozen.
    engine::setTimeScale(1.0f);
    if (auto* death = Gf::death()) death->Play();
}

void LevelChanger::Check() {
    // The spawn tick calls this every few seconds while Round stands at 10 or 20; the change it
    // started already runs.
    if (changing_) return;
    const DifficultyController* difficulty = Gf::difficulty();
    if (!difficulty) return;
    int32_t target = -1;
    if (difficulty->Round == kRoundToSecondArena && World_24 == 0)
        target = kSecondArena;
    else if (difficulty->Round == kRoundToThirdArena && World_500 == 0)
        target = kThirdArena;
    // A change is a way on: an arena never sends the run to itself (the second arena at Round 10).
    if (target < 0 || target == scene().buildIndex()) return;
    if (animator) animator->setBool("isFadeIn", true);
    holdTheWavesOff();
    changing_ = true;
    startSequence(ChangeScene(target));
}

void LevelChanger::ChangeSceneAssist(int32_t Scene) {
    if (changing_) return;
    if (Scene < 0 || Scene >= engine::sceneCountInBuild()) {
        engine::log::error("LevelChanger on '" + gameObject().path() + "': no scene with build index " +
                           std::to_string(Scene) + " in the build; the run stays in this arena");
        return;
    }
    if (Scene == scene().buildIndex()) return;
    changing_ = true;
    startSequence(ChangeScene(Scene));
}

void LevelChanger::holdTheWavesOff() {
    if (!Gf2::master) return;
    Gf2& gf2 = *Gf2::master;
    if (gf2.spownController) gf2.spownController->isActive = false;
    // Both sides' spawners: an upgrade during the change may still switch the side in use.
    for (SpownController* spawner : {gf2.spownController.get(), gf2.spownControllerD.get()})
        if (spawner) spawner->isHeldOff = true;
}

bool LevelChanger::runIsOver() {
    const Gf* gf = Gf::master.get();
    if (!gf) return true;
    const DeathController* death = gf->deathController.get();
    const HealthController* health = gf->healthController.get();
    return (death && death->isDead) || (health && health->Health <= 0.0f);
}

engine::Sequence LevelChanger::ChangeScene(int32_t Scene) {
    co_await engine::waitRealSeconds(kFirstWait);
    while (Gf::master && !Gf::master->Enemies.empty()) co_await engine::waitRealSeconds(kRecheckEvery);
    co_await engine::waitRealSeconds(kAfterCubesGone);
    // The last cube is gone and the waves are over, so nothing is left that could end the run: the
    // cleared arena ends it, as a death does, so that its score, high score and statistics count.
    if (!runIsOver() && Gf::master && Gf::master->deathController) {
        engine::log::info("LevelChanger: the arena is cleared; the run ends here and goes on in scene " +
                          std::to_string(Scene));
        Gf::master->deathController->Pause();
    }
    while (!runIsOver()) co_await engine::waitRealSeconds(kRecheckEvery);
    co_await engine::waitRealSeconds(kAfterDeath);
    setActive(Canvas, true);
    co_await engine::waitRealSeconds(FadeTime2);
    // The run's end froze the game three seconds in, and the time scale outlives the scene: the
    // next arena, whichever it is, must not start frozen.
    engine::setTimeScale(1.0f);
    engine::loadScene(Scene);
}

}  // namespace game
