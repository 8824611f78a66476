#include "torus/PefectTorus.h"

#include <charconv>
#include <string>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "flow/StatisticsCounter.h"
#include "platform/EngineCalls.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/render/Renderer.h"
#include "torus/TorusCharger.h"

namespace game {

namespace {

constexpr float kLongRingTime = PefectTorus::kLongRingCharge;       // charge the long ring burns from: 14 s at the usual drain
constexpr float kLongRingSpawnInterval = 2.5f;  // [s] between spawns while the long ring burns
constexpr float kShortRingTime = 0.3f;       // charge the short ring burns from: 0.6 s at the usual drain
constexpr int32_t kRestChancePercent = 30;   // chance that a short ring rests the spawner (ads off only)
constexpr float kRestSeconds = 2.5f;         // [s] of game time that rest lasts
constexpr float kBreakFreezeSeconds = 0.8f;  // [s] of game time a break holds the torus still
constexpr float kBreakLeftover = 0.1f;       // charge left after a break: 0.2 s more at the usual drain
constexpr const char* kCrashState = "Torus_crash";
constexpr float kChargePerTapWhileUp = 0.02f;      // torus charge of a tap while the torus is up
constexpr float kPadChargeOverThreshold = 1.0f;    // a pad's charge above the firing threshold
constexpr float kBoughtChargeOverThreshold = 0.2f; // a purchase's or an idle bomb's charge above it
constexpr uint8_t kShortRing = 0, kLongRing = 2;   // TorusCount values: which ring fires next
constexpr float kBombTorusTime = 10.0f;            // what a burning torus is topped up to: 20 s at the usual drain
// Charge a hostile ring leaves the perfect torus: it burns out 1 s after the contact ends.
constexpr float kBrokenTorusLeftover = 0.5f;

std::string floatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}


void countFiring(int32_t StatisticsCounter::*counter) {
    StatisticsCounter* statistics = Gf::statistics();
    if (!statistics) return;
    statistics->ensureLoaded();
    statistics->*counter += 1;
    statistics->Save();
}

}  // namespace

void PefectTorus::describe(engine::FieldVisitor& v) {
    v.field("PTValue", PTValue);
    v.field("PTActiveValue", PTActiveValue);
    v.field("Decrease_Speed", Decrease_Speed);
    v.field("isActive", isActive);
    v.field("TorusCount", TorusCount);
    v.field("TorusLevel", TorusLevel);
    v.field("Torus", Torus);
    v.field("Torus2", Torus2);
    v.field("animator", animator);
    v.field("isOnCrashEffect", isOnCrashEffect);
    v.field("DestroyTorusTimer", DestroyTorusTimer);
    v.field("Destroying", Destroying);
    v.field("Orgnize", Orgnize);
    v.field("Orgnize_2", Orgnize_2);
    v.field("Orgnize_3", Orgnize_3);
    v.op("DestroyTorus", [this] { DestroyTorus(); });
}

void PefectTorus::setShown(const engine::Ref<engine::GameObject>& ring, bool shown) {
    if (ring) ring->setActive(shown);
}

void PefectTorus::onFrame() {
    const float dt = engine::deltaTime();
    if (DestroyTorusTimer > 0.0f) {
        DestroyTorusTimer -= dt;
        if (DestroyTorusTimer > 0.0f) return;  // the break animation holds everything still
    }
    if (PTValue > 0.0f) {
        PTValue -= dt * Decrease_Speed;
        // Tested after the drain: a frame long enough to take a purchase's margin away does not fire.
        if (PTValue >= PTActiveValue) fire();
    } else if (isActive) {
        end();
    }
    // Drained below zero with the long ring still up: the next frame ends it.
    if (PTValue < 0.0f && Torus && Torus->activeSelf()) isActive = true;
}

void PefectTorus::fire() {
    Destroying = false;
    if (TorusCount != 0) {
        countFiring(&StatisticsCounter::TorusActiveTimes);
        setShown(Torus, true);
        TorusCount = 0;  // taps and pads alternate the rings: the next firing is a short one
    } else {
        countFiring(&StatisticsCounter::Torus2ActiveTimes);
        setShown(Torus2, true);
        engine::log::debug(floatText(PTValue));
        PTValue = kShortRingTime;
        engine::log::debug(floatText(kShortRingTime));
        Orgnize_3 = true;
        TorusCount += 1;
        if (!Gf::adsWereOnAtStart() && engine::random().range(0, 100) < kRestChancePercent && Gf2::master)
            Gf2::master->LittleBreak(kRestSeconds);
    }
    isActive = true;
    if (!Orgnize) {
        DifficultyController* dc = Gf::difficulty();
        if (Orgnize_3) {
            if (dc) Orgnize_2 = dc->NextSpownTimer;
        } else {
            PTValue = kLongRingTime;
            if (dc) {
                Orgnize_2 = dc->NextSpownTimer;
                dc->setTickInterval(kLongRingSpawnInterval);
            }
            Orgnize = true;
        }
    }
}

void PefectTorus::end() {
    PTValue = 0.0f;
    setShown(Torus, false);
    isActive = false;
    Orgnize = false;
    Orgnize_3 = false;
    if (DifficultyController* dc = Gf::difficulty()) dc->setTickInterval(Orgnize_2);
    isOnCrashEffect = false;
    if (TorusCharger* charger = Gf2::charger()) charger->torusEnded();
}

void PefectTorus::DestroyTorus() {
    if (Destroying || DestroyTorusTimer > 0.0f) return;
    Destroying = true;
    DestroyTorusTimer = kBreakFreezeSeconds;
    PTValue = kBreakLeftover;
    if (engine::Animator* a = animator.get()) a->play(kCrashState);
    if (Gf::master && Gf::master->TorusBraekSound) Gf::master->TorusBraekSound->play();
}

bool PefectTorus::chargeByTap(float cubeCharge) {
    const bool chargerInUse = Gf2::master && Gf2::master->torusCharger;
    if (chargerInUse || isOnCrashEffect) return false;
    if (isActive) {
        PTValue += kChargePerTapWhileUp;
        return false;
    }
    PTValue += cubeCharge;
    return true;
}

void PefectTorus::chargeFromPad(uint8_t ringLevel) {
    PTValue = PTActiveValue + kPadChargeOverThreshold;
    TorusLevel = ringLevel;
}

void PefectTorus::chargeByPurchase(bool shortRing) {
    TorusCount = shortRing ? kShortRing : kLongRing;
    PTValue = PTActiveValue + kBoughtChargeOverThreshold;
}

void PefectTorus::chargeByBomb() {
    TorusCount = kLongRing;
    PTValue = isActive ? kBombTorusTime : PTActiveValue + kBoughtChargeOverThreshold;
}

void PefectTorus::crashByHostileRing() {
    PTValue = kBrokenTorusLeftover;
    if (engine::Animator* a = Gf2::master ? Gf2::master->TorusAnimator.get() : nullptr) a->play(kCrashState);
    isOnCrashEffect = true;
}

TA_REGISTER_COMPONENT(PefectTorus);

PefectTorus* Gf2::perfectTorus() { return Gf2::master ? Gf2::master->pefectTorus.get() : nullptr; }

}  // namespace game
