#include "flow/LevelChanger.h"

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "platform/Engine.h"
#include "platform/anim/Animator.h"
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
    if (Gf::master && Gf::master->deathController) Gf::master->deathController->Play();
}

void LevelChanger::Check() {
    const DifficultyController* difficulty = Gf::master ? Gf::master->difficultyController.get() : nullptr;
    if (!difficulty) return;
    int32_t target = -1;
    if (difficulty->Round == kRoundToSecondArena && World_24 == 0)
        target = kSecondArena;
    else if (difficulty->Round == kRoundToThirdArena && World_500 == 0)
        target = kThirdArena;
    if (target < 0) return;
    if (animator) animator->setBool("isFadeIn", true);
    if (Gf2::master && Gf2::master->spownController) Gf2::master->spownController->isActive = false;
    startSequence(ChangeScene(target));
}

void LevelChanger::ChangeSceneAssist(int32_t Scene) {
    startSequence(ChangeScene(Scene));
}

engine::Sequence LevelChanger::ChangeScene(int32_t Scene) {
    co_await engine::waitRealSeconds(kFirstWait);
    while (Gf::master && !Gf::master->Enemies.empty()) co_await engine::waitRealSeconds(kRecheckEvery);
    co_await engine::waitRealSeconds(kAfterCubesGone);
    while (Gf::master && Gf::master->healthController && Gf::master->healthController->Health > 0.0f)
        co_await engine::waitRealSeconds(kRecheckEvery);
    co_await engine::waitRealSeconds(kAfterDeath);
    setActive(Canvas, true);
    co_await engine::waitRealSeconds(FadeTime2);
    engine::loadScene(Scene);
}

}  // namespace game
