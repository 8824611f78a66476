// A coin or first-aid item lying in the arena. The player collects it once, by tapping it or by touching
// it with the ball or with the perfect torus's rings: coins go to the balance, first aid to the health.
// Dying cubes drop them from the Gf::SpownObjects templates and the tutorial places one of its own;
// first-aid items with a drawn value are listed in Gf::FirstAid from their creation until they go.
#pragma once

#include <cstdint>

#include "platform/scene/GameObject.h"

namespace game {

enum class PickUpType : int32_t { None = 0, FirstAid = 1, Coin = 2 };

class PickUp : public engine::Behaviour {
public:
    // A PickUpType as the scene data writes it (0 none, 1 first aid, 2 coin); other numbers give nothing.
    int32_t pickUpType = static_cast<int32_t>(PickUpType::None);
    bool isPicked = false;       // collected: later taps and touches are ignored
    bool isRandom = false;       // the value is drawn on the first frame
    int32_t RandomMinValue = 0;  // the draw: a whole number from this
    int32_t RandomMaxValue = 0;  // up to but not including this (equal bounds give the lower one)
    float FirstAidValue = 0.0f;  // health a first-aid item gives; uncapped, it may lift health past MaxHealth
    int32_t CoinValue = 0;       // coins a coin item gives
    bool isTutorial = false;     // the tutorial's first-aid item
    engine::Ref<engine::GameObject> FObject;  // removed from the scene when the item is collected
    // Created where the item was collected, so the sound outlives the item; none plays nothing.
    engine::TemplateRef CollectSound;

    void describe(engine::FieldVisitor& v) override;
    void onCreate() override;
    void onFirstFrame() override;
    void onTapped() override { collect(); }
    void onContactBegin(engine::GameObject& other) override;
    void onDestroy() override;

    PickUpType type() const;
    // Items collected in this process, for the program's run summary.
    static int64_t collectedCount() { return collected_; }
    void PickUp_FirstAid();
    void PickUp_Coin();

private:
    inline static int64_t collected_ = 0;
    void collect();
    void leave();
    void listAsFirstAid();
};

}  // namespace game
