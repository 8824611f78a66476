// The remove-ads panel: opens and closes with two animation states, shows its own camera while open
// (the registry object is off meanwhile), takes 5000 coins, asks the ads manager to remove ads, shows
// the done state and closes by itself.
// One per scene, reached as Gf2::master->removeAdsController; the remove-ads button and the panel's
// controls call it, and RemoveAdsControllerAssist starts its done state.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace engine {
class Animator;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class RemoveAdsController : public engine::Behaviour {
public:
    static constexpr int32_t kPrice = 5000;  // [coins] removing ads for good

    engine::Ref<engine::GameObject> Canvas;   // the panel; active = open (only the animations switch it on)
    engine::Ref<engine::GameObject> Camera1;  // the game's camera
    engine::Ref<engine::GameObject> Camera2;  // the panel's camera
    engine::Ref<engine::Animator> animator;   // "Move 1" brings the panel in, "Move 2" takes it out
    engine::Ref<engine::GameObject> PurchasingButton_1;
    engine::Ref<engine::GameObject> PurchasingButton_2;
    engine::Ref<engine::GameObject> PurchasingComplete_1;
    engine::Ref<engine::GameObject> PurchasingComplete_2;
    engine::Ref<engine::GameObject> CloseButton;
    engine::Ref<engine::GameObject> GiftIcon_1;
    engine::Ref<engine::GameObject> GiftIcon_2;
    engine::Ref<engine::Text> CoinsText;
    float CloseTime = 3.0f;  // [s] of real time from "Move 2" to the game's return, >= 0

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;

    void Pause();
    void BuyWithCoins();
    void Pause_2_Assisst();
    void startDoneState();  // Pause_2

private:
    engine::Sequence OnClosePanel();
    engine::Sequence Pause_2();
    void gameBack();
    void doneMarks();
};

// Starts the panel's done state when its object first runs with the panel open.
class RemoveAdsControllerAssist : public engine::Behaviour {
public:
    engine::Ref<RemoveAdsController> removeAdsController;

    void describe(engine::FieldVisitor& v) override { v.field("removeAdsController", removeAdsController); }
    void onFirstFrame() override;
};

}  // namespace game
