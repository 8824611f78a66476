#include "flow/TutorialController.h"

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "core/StoredValue.h"
#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "flow/DeathController.h"
#include "flow/DragMove.h"
#include "flow/PauseController.h"
#include "platform/EngineCalls.h"
#include "platform/store/PrefStore.h"
#include "player/HealthController.h"

namespace game {

TA_REGISTER_COMPONENT(TutorialController);

TutorialController* Gf::tutorial() { return Gf::master ? Gf::master->tutorialController.get() : nullptr; }

namespace {
constexpr float kTutorialSpownTimer = 3.5f;           // [s] on the spawn timer when the tutorial starts
constexpr float kChaseDistanceAfterTutorial = 30.0f;  // [m] the tutorial cube hunts from this far once it ends
constexpr int32_t kInteractionsOfStep1 = 2;

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}

void showHealthBar(bool on) {
    if (Gf::master && Gf::master->healthController) setActive(Gf::master->healthController->Canvas, on);
}

void enableDrag(bool on) {
    if (auto* drag = Gf2::drag()) drag->setEnabled(on);
}

void showPlanes(bool on) {
    if (!Gf2::master) return;
    setActive(Gf2::master->TutoralPlane1, on);
    setActive(Gf2::master->TutoralPlane2, on);
}

void setPaused(bool paused) {
    if (auto* pause = Gf::pause()) pause->isPaused = paused;
}
}  // namespace

void TutorialController::describe(engine::FieldVisitor& v) {
    v.field("isEnabled", isEnabled);
    v.field("OnTutorial", OnTutorial);
    v.field("isTutorial_2", isTutorial_2);
    v.field("Canvas", Canvas);
    v.field("Panel0", Panel0);
    v.field("Panel1", Panel1);
    v.field("Interact_TutorialValue", Interact_TutorialValue);
    v.op("Pause", [this] { Pause(); });
    v.op("OnInteract_Tutorial", [this] { OnInteract_Tutorial(); });
    v.op("OnSkip1", [this] { OnSkip1(); });
}

void TutorialController::onCreate() {
    // Only 0 (done) and 1 (still to run) mean anything; the run start treats every other value as pending.
    isEnabled = storedIntIn(prefkeys::kTutorialIsEnabled, isEnabled, 0, 1);
}

void TutorialController::onFirstFrame() {
    if (isEnabled == 0 && Gf2::master && Gf2::master->TutoralEnemy)
        engine::destroy(&Gf2::master->TutoralEnemy->gameObject());
    setActive(Canvas, false);
    setActive(Panel0, false);
    setActive(Panel1, false);
}

void TutorialController::Pause() {
    if (isEnabled == 1) {
        // Saved only at the end: leaving or dying halfway brings the tutorial back next run.
        isEnabled = 0;
        OnTutorial = true;
        // The spawner stays off (the run start does not enable it while the tutorial is pending).
        if (Gf::master && Gf::master->difficultyController)
            Gf::master->difficultyController->restartTickFrom(kTutorialSpownTimer);
        enableDrag(false);
        showHealthBar(false);
        setActive(Canvas, true);
        setActive(Panel0, true);
        setActive(Panel1, false);
        showPlanes(true);
        setPaused(true);  // with it the back key does nothing; the time scale stays 1
        return;
    }
    // Done from here on, whatever the field held: the run start below must not take the tutorial
    // for pending again and call back here.
    isEnabled = 0;
    isTutorial_2 = false;
    OnTutorial = false;
    setPaused(false);
    showHealthBar(true);
    setActive(Canvas, false);
    setActive(Panel0, false);
    setActive(Panel1, false);
    if (Gf2::master && Gf2::master->TutoralEnemy)
        Gf2::master->TutoralEnemy->interactDistance = kChaseDistanceAfterTutorial;
    if (auto* death = Gf::death()) death->Play();
    engine::prefs().setInt(prefkeys::kTutorialIsEnabled, isEnabled);
}

void TutorialController::OnInteract_Tutorial() {
    if (!OnTutorial || Interact_TutorialValue != kInteractionsOfStep1) return;
    setActive(Panel0, false);
    setActive(Panel1, true);
    OnSkip1();
}

void TutorialController::OnSkip1() {
    showPlanes(false);
    isTutorial_2 = true;
    enableDrag(true);
}

}  // namespace game
