// The autoplay player's spending and collecting: the upgrade panel between runs, torus charges and
// bombs during a run, pickups, and the dark-cubes side's charging pads and hostile rings. A person
// spends on the run only what the next upgrade does not need.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/drivers/Autoplay.h"
#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/EnemyController.h"
#include "enemies/SpownController.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "player/HealthController.h"
#include "player/PickUp.h"
#include "player/PlayerStats.h"
#include "torus/PefectTorus.h"
#include "torus/TorusCharger.h"

namespace app {
namespace {

constexpr double kShopPressInterval = 0.5;   // [s] between two presses in the upgrade panel
constexpr double kSpendInterval = 2.0;       // [s] at least between two purchases during a run
constexpr int32_t kBombCrowd = 10;           // live cubes (of the cap of 12) at which a bomb is worth its price
constexpr int32_t kRingCrowd = 3;            // cubes near the ball worth the long ring
constexpr int32_t kDangerCrowd = 3;          // cubes near the ball that, with low health, call for spending
constexpr float kDangerHealthShare = 0.3f;   // health below this share of the start health is low
constexpr float kTightHealthShare = 0.5f;    // health below this share with a crowd near is a tight spot
constexpr float kRingDangerRadius = 7.0f;    // [m] a hostile ring nearer than this pushes the ball hard
constexpr float kRingPush = 3.0f;            // weight of a ring's push at a touch; a pad's pull is at most kPadPull
constexpr float kRingShieldRadius = 4.0f;    // [m] a hostile ring this near with the torus down calls for a torus charge
constexpr float kPadPull = 1.5f;             // most weight of the steering onto a pad
constexpr float kPadApproachSpeed = 3.0f;    // [m/s] the speed aimed for while heading for a pad
constexpr float kPadApproachGain = 1.5f;     // [1/s] aimed speed per metre left, so it brakes near the pad
constexpr float kPadSteerGain = 0.8f;        // [s/m] steering weight per m/s of speed error
constexpr float kPickupReach = 14.0f;        // [m] pickups farther than this from the ball are left lying


bool isLiveCube(const engine::GameObject& o, const game::EnemyController** cubeOut = nullptr) {
    if (o.isDestroyed() || !o.activeInHierarchy() || !o.compareTag("Enemy")) return false;
    const auto* cube = o.getComponent<game::EnemyController>();
    if (!cube || !cube->enabled()) return false;
    if (cubeOut) *cubeOut = cube;
    return true;
}

// What the next upgrade of each kind still on sale costs.
int32_t upgradeReserve(const game::PlayerStats& stats) {
    int32_t reserve = 0;
    if (stats.PlayerDamage < stats.MaxPlayerDamage) reserve += stats.UpgradePrice_PlayerDamage;
    if (stats.Object.size() > 2 && !(stats.Object[2] && stats.Object[2]->activeSelf()))
        reserve += stats.UpgradePrice_BaseHealth;
    return reserve;
}

}  // namespace

// What the upgrades still cost that take the player to the dark-cubes side (damage above 14 with a
// start health of 100 or more), at the prices the shop will ask; 0 once there.
int32_t wayToTheDarkSide(const game::PlayerStats& stats, float startHealth) {
    constexpr int32_t kPriceSteps = 950;  // prices below this rise at each purchase
    // Up to 20 prices near the store's ceiling overflow 32 bits: summed wide, the answer saturates.
    int64_t cost = 0;
    int32_t price = stats.UpgradePrice_PlayerDamage;
    for (int32_t damage = stats.PlayerDamage; damage <= 14; ++damage) {
        cost += price;
        if (price < kPriceSteps) price += 50;
    }
    const bool strongByDamage = stats.PlayerDamage > 36;
    price = stats.UpgradePrice_BaseHealth;
    for (float health = startHealth; health < 100.0f && !strongByDamage;) {
        cost += price;
        if (price < kPriceSteps) price += 60;
        health += health >= 91.0f ? 11.0f : 7.0f;
    }
    return static_cast<int32_t>(std::min<int64_t>(cost, std::numeric_limits<int32_t>::max()));
}

bool Autoplay::cashingIn() const {
    // The upgrades are sold only on the start screen, and the only way there from a run is its end. A
    // player who has banked the next upgrades on the first side, where the run can go on for hours
    // at Round 9, lets this one go: upgrades are what lead to the dark-cubes side and on. The dark
    // side's runs end by themselves soon enough (and a cleared arena moves the run on).
    const game::PlayerStats* stats = game::Gf::stats();
    const game::Gf2* gf2 = game::Gf2::master.get();
    if (!stats || !gf2 || gf2->onDarkSide()) return false;
    const int32_t reserve = firstSideReserve(*stats);
    return reserve > 0 && stats->Coins >= reserve;
}

int32_t Autoplay::firstSideReserve(const game::PlayerStats& stats) {
    const game::HealthController* health = game::Gf::health();
    const game::Gf2* gf2 = game::Gf2::master.get();
    const bool firstSide = gf2 && !gf2->onDarkSide();
    if (!firstSide || !health) return upgradeReserve(stats);
    return std::max(upgradeReserve(stats), wayToTheDarkSide(stats, health->MaxStartHealth));
}

engine::Button* Autoplay::statsControl(engine::Scene& scene, std::string_view op) {
    return control<game::PlayerStats>(scene, op);
}

bool Autoplay::shopBetweenRuns(engine::Scene& scene, double now) {
    game::PlayerStats* stats = game::Gf::stats();
    if (!stats || now < nextShopPressAt_) return false;
    const bool damageOnSale = stats->PlayerDamage < stats->MaxPlayerDamage;
    const bool healthOnSale = stats->Object.size() > 2 && !(stats->Object[2] && stats->Object[2]->activeSelf());
    const bool damageAffordable = damageOnSale && stats->Coins >= stats->UpgradePrice_PlayerDamage;
    const bool healthAffordable = healthOnSale && stats->Coins >= stats->UpgradePrice_BaseHealth;
    const bool wants = damageAffordable || healthAffordable;
    const bool panelOpen = stats->isUpgrading && stats->UpgradePanel && stats->UpgradePanel->activeInHierarchy();

    engine::Button* button = nullptr;
    if (panelOpen) {
        // The cheaper of what can be bought first; damage on a tie, since it is what moves the run on.
        if (damageAffordable && (!healthAffordable || stats->UpgradePrice_PlayerDamage <= stats->UpgradePrice_BaseHealth))
            button = statsControl(scene, "UpgradePlayerDamage");
        else if (healthAffordable)
            button = statsControl(scene, "UpgradePlayerHealth");
        else
            button = statsControl(scene, "isUpgrading_false");
    } else if (wants) {
        button = statsControl(scene, "isUpgrading_true");
    }
    if (!button) return panelOpen;  // an open panel keeps the start control waiting
    setStick({});
    if (press(scene, *button)) nextShopPressAt_ = now + kShopPressInterval;
    return true;
}

void Autoplay::spendInRun(engine::Scene& scene, engine::GameObject& player, double now) {
    game::PlayerStats* stats = game::Gf::stats();
    game::PefectTorus* torus = game::Gf2::perfectTorus();
    if (!stats || !torus || now < nextSpendAt_) return;

    int32_t live = 0, near = 0;
    bool ringClose = false;
    const engine::Vec3 p = player.transform().position();
    for (const auto& o : scene.objects()) {
        const game::EnemyController* cube = nullptr;
        if (!isLiveCube(*o, &cube)) continue;
        ++live;
        const float d = engine::Vec3::distance(o->transform().position(), p);
        if (d < kDangerRadius) ++near;
        if (cube->isActiveTorus && d < kRingShieldRadius) ringClose = true;
    }
    const game::HealthController* health = game::Gf::health();
    const bool lowHealth = health && health->Health < kDangerHealthShare * health->MaxStartHealth;
    // A hostile ring kills at a touch; only a burning torus keeps the ball alive through it.
    const bool danger = (lowHealth && near >= kDangerCrowd) || ringClose;
    // Half the health gone with a crowd at the ball: worth the short ring if the long one is out of reach.
    const bool tightSpot = health && health->Health < kTightHealthShare * health->MaxStartHealth && near >= kRingCrowd;
    // What the next upgrade of each kind costs stays in the purse, so that the coins add up to
    // upgrades at the next start screen, which comes only after a death; the run spends what lies
    // above it.
    const int32_t reserve = firstSideReserve(*stats);
    // With nothing left to upgrade the whole purse is for the run; and staying alive comes before the
    // next upgrade when a ring closes in.
    const int32_t spare = stats->Coins - (ringClose ? 0 : reserve);

    engine::Button* button = nullptr;
    if ((live >= kBombCrowd || danger) && spare >= stats->BumbPrice) button = statsControl(scene, "BuyBomb");
    if (!button && !torus->isActive && !stats->TorusDeleyBool && (near >= kRingCrowd || danger)) {
        // The long ring when the purse allows it; the short one only sweeps the ball clear for a moment,
        // so it is worth its coins only in a tight spot.
        if (spare >= stats->Torus_2_Price) button = statsControl(scene, "BuyTorus_2");
        else if ((danger || tightSpot) && spare >= stats->Torus_1_Price)
            button = statsControl(scene, "BuyTorus_1");
    }
    if (!button) return;
    if (press(scene, *button)) nextSpendAt_ = now + kSpendInterval;
}

bool Autoplay::aimPickup(engine::Scene& scene, engine::GameObject& player, engine::Vec2& aim) {
    const engine::Vec2 screen = input_.screenSize();
    const engine::Vec3 p = player.transform().position();
    float best = kPickupReach;
    bool found = false;
    for (const auto& o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        // Out of reach first: the distance is cheaper than a cast over every component of every object.
        const engine::Vec3 c = o->transform().position();
        const float d = engine::Vec3::distance(c, p);
        if (d >= best) continue;
        const auto* pickup = o->getComponent<game::PickUp>();
        if (!pickup || !pickup->enabled()) continue;
        engine::Vec2 s;
        if (!input_.worldToScreen(scene, c, s)) continue;
        if (s.x < 8 || s.y < 8 || s.x > screen.x - 8 || s.y > screen.y - 8) continue;
        if (input_.uiElementAt(scene, s)) continue;
        best = d;
        aim = s;
        found = true;
    }
    return found;
}

engine::Vec3 Autoplay::sidePull(engine::Scene& scene, engine::GameObject& player) {
    const engine::Vec3 p = player.transform().position();
    engine::Vec3 pull{};
    const game::PefectTorus* torus = game::Gf2::perfectTorus();
    const bool shielded = torus && torus->isActive;
    bool ringNear = false;
    // A hostile ring kills at a touch while the torus is down: keep well clear of every ring still up.
    if (!shielded) {
        for (const auto& o : scene.objects()) {
            const game::EnemyController* cube = nullptr;
            if (!isLiveCube(*o, &cube) || !cube->isActiveTorus) continue;
            engine::Vec3 d = p - o->transform().position();
            d.y = 0;
            const float dist = d.length();
            if (dist >= kRingDangerRadius || dist < 1e-3f) continue;
            ringNear = true;
            pull += d.normalized() * (kRingPush * (kRingDangerRadius - dist) / kRingDangerRadius);
        }
    }
    // A chasing ring is quicker than the ball's start from standing, so the pad is given up at once
    // rather than held until the ring is close.
    engine::GameObject* pad = ringNear ? nullptr : nearestPad(scene, p);
    if (pad) {
        engine::Vec3 d = pad->transform().position() - p;
        d.y = 0;
        const float dist = d.length();
        // Charge builds only while standing on, and a rolling ball overshoots: steer for a speed that
        // falls off near the pad, so the ball brakes onto it instead of circling it.
        engine::Vec3 want = dist > 1e-3f ? d.normalized() * std::min(kPadApproachSpeed, dist * kPadApproachGain) : engine::Vec3{};
        engine::Vec3 v = velocity_;
        v.y = 0;
        engine::Vec3 correction = (want - v) * kPadSteerGain;
        if (correction.length() > kPadPull) correction = correction.normalized() * kPadPull;
        pull += correction;
    }
    return pull;
}

engine::GameObject* Autoplay::nearestPad(engine::Scene& scene, engine::Vec3 from) {
    // Pads charge only the side whose charger is in use; elsewhere there is nothing to stand on.
    if (!game::Gf2::master || !game::Gf2::master->torusCharger) return nullptr;
    static const engine::ComponentType* padType = engine::registry::find("TorusChargerAssist");
    if (!padType) return nullptr;
    engine::GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        const engine::Component* pad = o->getComponent(*padType);
        if (!pad || !pad->enabled()) continue;
        const float d = engine::Vec3::distance(o->transform().position(), from);
        if (d < bestDistance) {
            bestDistance = d;
            best = o.get();
        }
    }
    return best;
}

}  // namespace app
