#include "player/PickUp.h"

#include <algorithm>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "flow/DeathController.h"
#include "flow/PauseController.h"
#include "flow/StatisticsCounter.h"
#include "flow/TutorialController.h"
#include "platform/EngineCalls.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "torus/PefectTorus.h"

namespace game {

TA_REGISTER_COMPONENT(PickUp);

namespace {

constexpr const char* kPlayerTag = "Player";
constexpr const char* kTorusTag = "Torus";
// First aid made while the ring weapon burns is only a token: the torus already protects the player.
constexpr float kFirstAidWhileTorusUp = 2.5f;



bool torusIsUp() {
    const PefectTorus* torus = Gf2::perfectTorus();
    return torus && torus->isActive;
}

}  // namespace

void PickUp::describe(engine::FieldVisitor& v) {
    v.field("pickUpType", pickUpType);
    v.field("isPicked", isPicked);
    v.field("isRandom", isRandom);
    v.field("RandomMinValue", RandomMinValue);
    v.field("RandomMaxValue", RandomMaxValue);
    v.field("FirstAidValue", FirstAidValue);
    v.field("CoinValue", CoinValue);
    v.field("isTutorial", isTutorial);
    v.field("FObject", FObject);
    v.field("CollectSound", CollectSound);
    v.op("PickUp_FirstAid", [this] { PickUp_FirstAid(); });
    v.op("PickUp_Coin", [this] { PickUp_Coin(); });
}

PickUpType PickUp::type() const {
    switch (pickUpType) {
        case static_cast<int32_t>(PickUpType::FirstAid): return PickUpType::FirstAid;
        case static_cast<int32_t>(PickUpType::Coin): return PickUpType::Coin;
        default: return PickUpType::None;
    }
}

void PickUp::onCreate() {
    // Listed as soon as it exists, not from its first frame: a bomb's kills all drop in one frame, and
    // each of them has to see the items dropped before it to keep to the first-aid limit.
    if (isRandom && type() == PickUpType::FirstAid) listAsFirstAid();
}

void PickUp::listAsFirstAid() {
    Gf* g = Gf::master.get();
    if (!g) return;
    for (const engine::Ref<PickUp>& p : g->FirstAid)
        if (p.get() == this) return;
    g->FirstAid.emplace_back(this);
}

void PickUp::onFirstFrame() {
    const PickUpType t = type();
    if (isRandom) {
        const int32_t drawn = engine::random().range(RandomMinValue, RandomMaxValue);
        if (t == PickUpType::FirstAid) {
            FirstAidValue = torusIsUp() ? kFirstAidWhileTorusUp : static_cast<float>(drawn);
            listAsFirstAid();  // already, unless its fields were changed after it was made
        } else if (t == PickUpType::Coin) {
            CoinValue = drawn;
        }
        return;
    }
    // An item placed with nothing to give clears itself away; a typeless one stays, inert.
    if ((t == PickUpType::FirstAid && FirstAidValue == 0.0f) || (t == PickUpType::Coin && CoinValue == 0))
        engine::destroy(&gameObject());
}

void PickUp::onContactBegin(engine::GameObject& other) {
    if (other.compareTag(kPlayerTag) || other.compareTag(kTorusTag)) collect();
}

void PickUp::onDestroy() {
    // Items do not expire, but one removed by other means (a scene change, a remote switch-off) must
    // not hold a place against the first-aid drop limit.
    if (Gf* g = Gf::master.get())
        std::erase_if(g->FirstAid, [this](const engine::Ref<PickUp>& p) { return !p || p.get() == this; });
}

void PickUp::collect() {
    const bool wasPicked = isPicked;
    switch (type()) {
        case PickUpType::FirstAid: PickUp_FirstAid(); break;
        case PickUpType::Coin: PickUp_Coin(); break;
        case PickUpType::None: break;
    }
    if (isPicked && !wasPicked) ++collected_;
}

void PickUp::PickUp_FirstAid() {
    if (isPicked || Gf::panelHoldsRun()) return;
    Gf* g = Gf::master.get();
    if (TutorialController* tutorial = isTutorial ? Gf::tutorial() : nullptr) {
        tutorial->Interact_TutorialValue += 1;
        tutorial->OnInteract_Tutorial();
    }
    // The tutorial's item heals like any other.
    isPicked = true;
    if (g) std::erase_if(g->FirstAid, [this](const engine::Ref<PickUp>& p) { return p.get() == this; });
    if (HealthController* health = Gf::health()) {
        health->heal(FirstAidValue);
    }
    engine::log::debug("Gf.master.healthController.Health += FirstAidValue");
    leave();
}

void PickUp::PickUp_Coin() {
    if (isPicked || Gf::panelHoldsRun()) return;
    isPicked = true;
    Gf* g = Gf::master.get();
    if (g && g->playerStats) g->playerStats->earnCoins(CoinValue);
    if (g && g->statisticsCounter) {
        g->statisticsCounter->TotalEarnedCoins += CoinValue;
        g->statisticsCounter->Save();
    }
    // The balance reaches the store with the next save of the stats or at death, not here.
    if (g && g->playerStats) g->playerStats->UpdateTexts();
    leave();
}

void PickUp::leave() {
    if (CollectSound) engine::instantiate(CollectSound, transform().position(), transform().rotation());
    if (FObject) engine::destroy(FObject.get());
}

}  // namespace game
