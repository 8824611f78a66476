#include "flow/PauseController.h"

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "flow/DeathController.h"
#include "platform/EngineCalls.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/store/PrefStore.h"
#include "player/PlayerStats.h"

namespace game {

TA_REGISTER_COMPONENT(PauseController);

PauseController* Gf::pause() { return Gf::master ? Gf::master->pauseController.get() : nullptr; }

bool Gf::panelHoldsRun() {
    const PauseController* p = pause();
    return runIsOver() || (p && p->Canvas && p->Canvas->activeSelf());
}

namespace {
constexpr int kFirstArena = 0;  // the only scene with the first-start settings

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}

bool shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeSelf();
}


// Pauses and confirm presses ask the ads manager, which decides whether one shows.
void askForInterstitial() {
    Gf::requestInterstitial();
}

void clickSound() {
    if (Gf::master && Gf::master->PressSound) Gf::master->PressSound->play();
}

void showBloom(bool on) {
    if (Gf2::master) setActive(Gf2::master->BloomEffect, on);
}
}  // namespace

void PauseController::describe(engine::FieldVisitor& v) {
    v.field("isOnGame", isOnGame);
    v.field("isPaused", isPaused);
    v.field("Canvas", Canvas);
    v.field("Panel1", Panel1);
    v.field("Panel2", Panel2);
    v.field("isOnStart", isOnStart);
    v.field("isOnStart_2", isOnStart_2);
    v.field("QualityInt", QualityInt);
    v.field("SettingsCanvas", SettingsCanvas);
    v.field("QualityState", QualityState);
    v.op("Quality_Low", [this](int32_t q) { Quality_Low(q); });
    v.op("Quality_High", [this](int32_t q) { Quality_High(q); });
    v.op("ConfirmSettings", [this] { ConfirmSettings(); });
    v.op("OnConfirmPress", [this] { OnConfirmPress(); });
    v.op("Pause", [this] { Pause(); });
    v.op("Resume", [this] { Resume(); });
    v.op("CloseSettings", [this] { CloseSettings(); });
}

void PauseController::onFirstFrame() {
    engine::PrefStore& store = engine::prefs();
    QualityInt = store.getInt(prefkeys::kQualityIntData, QualityInt);
    isOnStart = store.getInt(prefkeys::kIsOnStartQualityIntData, isOnStart);
    isOnStart_2 = store.getInt(prefkeys::kIsOnStartQualityIntData2, isOnStart_2);

    if (scene().buildIndex() == kFirstArena) {
        // The settings take the place of the start screen on the very first start.
        const bool firstStart = isOnStart == 1;
        setActive(SettingsCanvas, firstStart);
        if (DeathController* d = Gf::death()) d->gameObject().setActive(!firstStart);
    }
    // Either way the settings count as seen from here on: closing the game unconfirmed does not bring
    // the canvas back.
    if (QualityInt != 0)
        Quality_High(QualityInt);
    else
        Quality_Low(0);

    setActive(Canvas, false);
    setActive(Panel1, true);
    setActive(Panel2, false);
}

void PauseController::Quality_Low(int32_t NewQuality) {
    QualityInt = NewQuality;
    showBloom(false);
    if (QualityState.size() > 0) setActive(QualityState[0], true);
    if (QualityState.size() > 1) setActive(QualityState[1], false);
    engine::prefs().setInt(prefkeys::kQualityIntData, NewQuality);
    ConfirmSettings();
}

void PauseController::Quality_High(int32_t NewQuality) {
    QualityInt = NewQuality;
    showBloom(true);
    if (QualityState.size() > 0) setActive(QualityState[0], false);
    if (QualityState.size() > 1) setActive(QualityState[1], true);
    engine::prefs().setInt(prefkeys::kQualityIntData, NewQuality);
    ConfirmSettings();
}

void PauseController::ConfirmSettings() {
    isOnStart = 0;
    engine::prefs().setInt(prefkeys::kIsOnStartQualityIntData, 0);
    // A quality change on the score page after a death: the page plays its entrance again.
    DeathController* d = Gf::death();
    if (engine::timeScale() == 0.0f && d && shown(d->Panel2) && d->Panel2Animator)
        d->Panel2Animator->play("Death Panel 2");
}

void PauseController::OnConfirmPress() {
    if (isOnStart_2 == 0) askForInterstitial();
    // Only the store changes: this start keeps its value, so no confirm press of it shows an ad.
    engine::prefs().setInt(prefkeys::kIsOnStartQualityIntData2, 0);
}

void PauseController::openPauseMenu() {
    isPaused = true;
    engine::setTimeScale(0.0f);
    setActive(Canvas, true);
    setActive(Panel1, true);
    setActive(Panel2, false);
}

void PauseController::Pause() {
    if (!shown(Canvas)) {
        openPauseMenu();
        askForInterstitial();
        return;
    }
    if (!isOnGame) {
        engine::setTimeScale(1.0f);
        setActive(Canvas, false);
        setActive(Panel1, true);
        setActive(Panel2, false);
    } else if (isPaused) {
        setActive(Panel1, true);
        setActive(Panel2, false);
    } else {
        engine::setTimeScale(1.0f);
        setActive(Canvas, false);
        setActive(Panel1, false);
        setActive(Panel2, false);
    }
}

void PauseController::Resume() {
    isPaused = false;
    engine::setTimeScale(1.0f);
    setActive(Canvas, false);
    setActive(Panel1, true);
    setActive(Panel2, false);
}

void PauseController::CloseSettings() {
    setActive(SettingsCanvas, false);
    if (DeathController* d = Gf::death()) d->gameObject().setActive(true);
    ConfirmSettings();
}

void PauseController::closeUpgradePanel() {
    PlayerStats* stats = Gf::stats();
    if (!stats) return;
    stats->isUpgrading = false;
    setActive(stats->UpgradePanel, false);
}

void PauseController::onApplicationPause() {
    // The back key's row for a run that goes on; the start screen, a death and an open pause stay as
    // they are. No interstitial is asked for: the player is leaving the game, not stopping to look.
    if (!isOnGame || isPaused || shown(Canvas)) return;
    const DeathController* d = Gf::death();
    if (d && d->isDead) return;
    openPauseMenu();
}

void PauseController::onFrame() {
    if (!engine::input().backPressed()) return;
    DeathController* d = Gf::death();
    const PlayerStats* stats = Gf::stats();
    const bool dead = d && d->isDead;
    const bool upgrading = stats && stats->isUpgrading;
    const bool settings = shown(SettingsCanvas);

    // The first matching row decides.
    if (!isOnGame) {
        if (dead) return;
        if (upgrading) {
            closeUpgradePanel();
        } else if (settings) {
            CloseSettings();
        } else {
            engine::setTimeScale(0.0f);
            setActive(Canvas, true);
            setActive(Panel1, false);
            setActive(Panel2, true);
        }
    } else {
        if (upgrading && dead) {
            closeUpgradePanel();
        } else if (isPaused) {
            return;  // the back key never resumes
        } else if (!dead) {
            Pause();
        } else if (settings) {
            CloseSettings();
        } else {
            return;
        }
    }
    clickSound();
}

}  // namespace game
