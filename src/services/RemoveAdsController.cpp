/*
 * Runs the remove-ads panel from opening through purchase to the return to the game. Pause opens
 * or closes it depending on whether Canvas is active, and both ways of closing wait out the exit
 * animation before gameBack restores the registry object and the game's camera. A purchase charges
 * the coins and removes the ads first, then goes through Pause_2, which the assist component can
 * also start without a payment.
 */
#include "services/RemoveAdsController.h"

#include "core/Gf.h"
#include "core/Gf2.h"
#include "platform/EngineCalls.h"
#include "platform/anim/Animator.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/PlayerStats.h"
#include "services/ZuboAdsManager.h"

namespace game {

TA_REGISTER_COMPONENT(RemoveAdsController);

RemoveAdsController* Gf2::removeAds() { return Gf2::master ? Gf2::master->removeAdsController.get() : nullptr; }

void Gf::connectRemoveAdsButton() {
    if (!RemoveAdsButton) return;
    // The listener holds its own reference and looks the controller up at each press, so a
    // controller that is missing then makes the press do nothing.
    engine::Ref<Gf2> registry = gf2;
    RemoveAdsButton->addListener([registry] {
        if (registry && registry->removeAdsController) registry->removeAdsController->Pause();
    });
}
TA_REGISTER_COMPONENT(RemoveAdsControllerAssist);

namespace {

constexpr double kDoneShownSeconds = 2.0;  // [s] of real time the done marks show before the panel leaves
constexpr const char* kPanelIn = "Move 1";
constexpr const char* kPanelOut = "Move 2";

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}

// A missing canvas, or one under an inactive parent, counts as closed.
bool isOpen(const engine::Ref<engine::GameObject>& canvas) {
    return canvas && canvas->activeInHierarchy();
}


void setRegistryActive(bool active) {
    if (Gf::master) Gf::master->gameObject().setActive(active);
}

}  // namespace

void RemoveAdsController::describe(engine::FieldVisitor& v) {
    v.field("Canvas", Canvas);
    v.field("Camera1", Camera1);
    v.field("Camera2", Camera2);
    v.field("animator", animator);
    v.field("PurchasingButton_1", PurchasingButton_1);
    v.field("PurchasingButton_2", PurchasingButton_2);
    v.field("PurchasingComplete_1", PurchasingComplete_1);
    v.field("PurchasingComplete_2", PurchasingComplete_2);
    v.field("CloseButton", CloseButton);
    v.field("GiftIcon_1", GiftIcon_1);
    v.field("GiftIcon_2", GiftIcon_2);
    v.field("CoinsText", CoinsText);
    v.field("CloseTime", CloseTime);
    v.op("Pause", [this] { Pause(); });
    v.op("BuyWithCoins", [this] { BuyWithCoins(); });
    v.op("Pause_2_Assisst", [this] { Pause_2_Assisst(); });
}

void RemoveAdsController::onFirstFrame() {
    setActive(Canvas, false);
    setActive(Camera2, false);
    setActive(GiftIcon_1, true);
    setActive(GiftIcon_2, false);
}

// Canvas is only read here, never switched, so the branch taken follows what the animations have
// done to it so far.
void RemoveAdsController::Pause() {
    if (!isOpen(Canvas)) {
        if (CoinsText && Gf::stats()) CoinsText->text = std::to_string(Gf::stats()->Coins);
        setActive(Camera1, false);
        setActive(Camera2, true);
        setRegistryActive(false);
        if (animator) animator->play(kPanelIn);
        return;
    }
    // Closing also ends an upgrade in progress, so the game does not come back with the upgrade
    // panel still up.
    if (PlayerStats* s = Gf::stats(); s && s->isUpgrading) {
        s->isUpgrading = false;
        setActive(s->UpgradePanel, false);
    }
    startSequence(OnClosePanel());
    if (animator) animator->play(kPanelOut);
    if (PlayerStats* s = Gf::stats()) s->UpdateTexts();
}

void RemoveAdsController::gameBack() {
    setRegistryActive(true);
    setActive(Camera1, true);
    setActive(Camera2, false);
}

// The wait is in real time, and the game's camera and registry object stay off until it ends,
// leaving "Move 2" time to play.
engine::Sequence RemoveAdsController::OnClosePanel() {
    co_await engine::waitRealSeconds(CloseTime);
    gameBack();
}

void RemoveAdsController::BuyWithCoins() {
    PlayerStats* s = Gf::stats();
    // Exactly 5000 coins is enough: 4999 returns here, 5000 goes on.
    if (!s || s->Coins <= kPrice - 1) return;
    {
        // The payment and the removal are one purchase: on disk both or neither.
        engine::PrefStore::Group group(engine::prefs());
        s->spendCoins(kPrice);
        s->Save();
        // RemoveAds does nothing unless Canvas is active, so this call has to come while the panel
        // is still open.
        if (auto* ads = Gf::ads()) ads->RemoveAds();
    }
    if (CoinsText) CoinsText->text = std::to_string(s->Coins);
    startDoneState();
    doneMarks();
    s->UpdateTexts();
}

void RemoveAdsController::doneMarks() {
    setActive(PurchasingButton_1, false);
    setActive(PurchasingButton_2, false);
    setActive(PurchasingComplete_1, true);
    setActive(PurchasingComplete_2, true);
    setActive(GiftIcon_1, false);
    setActive(GiftIcon_2, false);
}

void RemoveAdsController::Pause_2_Assisst() {
    startDoneState();
}
void RemoveAdsController::startDoneState() {
    startSequence(Pause_2());
}

// With the default CloseTime the game returns about 5 seconds after the start: 2 with the done
// marks showing, then 3 for the exit. The close button is hidden first, so it cannot start a
// second closing through Pause meanwhile.
engine::Sequence RemoveAdsController::Pause_2() {
    doneMarks();
    setActive(CloseButton, false);
    co_await engine::waitRealSeconds(kDoneShownSeconds);
    if (animator) animator->play(kPanelOut);
    co_await engine::waitRealSeconds(CloseTime);
    gameBack();
}

// The check happens once, on this component's first frame; if the panel is closed then, it does
// not try again.
void RemoveAdsControllerAssist::onFirstFrame() {
    if (removeAdsController && isOpen(removeAdsController->Canvas)) removeAdsController->startDoneState();
}

}  // namespace game
