#include "enemies/SpownController.h"

#include <string>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownControllerAssist.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "platform/EngineCalls.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"

namespace game {

TA_REGISTER_COMPONENT(SpownController);

SpownController* Gf2::spawner() { return Gf2::master ? Gf2::master->spownController.get() : nullptr; }

namespace {

constexpr float kIntervalStep = 0.2f;        // [s] the interval shrinks by this at every tick
constexpr int32_t kBurstCubes = 10;          // cubes of one after-bomb burst, whatever the cap
constexpr int32_t kBurstLead = 3;            // bursts run while AfterBombRound < Round - this
constexpr int32_t kWeakTopRound = 9;         // a player who is not strong climbs no further than this Round
constexpr int32_t kStrongResetRound = 18;    // a strong player keeps the reset to 5 below this Round
constexpr int32_t kBombButtonRound = 5;      // from this Round a level-up shows the bomb button
constexpr int32_t kShowStepCeiling = 399;    // the show's own steps stop here; only a kill makes it 500
constexpr int32_t kShowAssistersStep = 10;   // the step that brings the assister cubes
constexpr int32_t kShowAssisters = 5;
constexpr size_t kShowAssisterPoint = 4;
constexpr int32_t kShowEnd = 500;
constexpr double kShowEndDelay = 2.0;        // [s] of real time between the end step and the flag clearing


// Damage above 14 and a start health of at least 100.
bool playerIsStrong() {
    const PlayerStats* stats = Gf::stats();
    const HealthController* hc = Gf::health();
    return stats && hc && stats->PlayerDamage > 14 && hc->MaxStartHealth >= 100.0f;
}

}  // namespace

void SpownController::describe(engine::FieldVisitor& v) {
    v.field("isActive", isActive);
    v.field("isHeldOff", isHeldOff);
    v.field("MaxActiveSpownPoints", MaxActiveSpownPoints);
    v.field("spownControllerAssist", spownControllerAssist);
    v.field("Point", Point);
    v.field("isDark_500_Show", isDark_500_Show);
    v.field("Dark_500_ShowValue", Dark_500_ShowValue);
    v.field("SceneLight", SceneLight);
    v.field("DefaultSceneLight", DefaultSceneLight);
    v.field("DarkSceneLightColor", DarkSceneLightColor);
    v.field("Dark_500_ShowAssistersInt", Dark_500_ShowAssistersInt);
    v.field("OnSpownTick", OnSpownTick);
}

void SpownController::onFrame() {
    if (!isActive || isHeldOff) return;
    DifficultyController* dc = Gf::difficulty();
    if (!dc) return;
    if (!dc->countTowardTick(engine::deltaTime())) return;
    // A spawn tick.
    UpdateStuff();
    if (auto* spawner = Gf2::hostileSpawner()) spawner->Check();
    for (const engine::Binding& binding : OnSpownTick) engine::invokeBinding(binding);
    // 32-bit steps on purpose: from 5 the interval goes 4.8, 4.6, 4.4, 4.2, then a hair above 4, so one
    // more step lands it a hair above 3.8 rather than on the floor.
    dc->shortenTickInterval(kIntervalStep);
}

void SpownController::UpdateStuff() {
    if (!Gf::difficulty()) return;
    const PlayerStats* stats = Gf::stats();
    if (stats && stats->AfterBombEffect)
        afterBombTick();
    else
        normalTick();
}

void SpownController::afterBombTick() {
    DifficultyController& dc = *Gf::difficulty();
    PlayerStats& stats = *Gf::stats();
    if (dc.AfterBombRound < dc.Round - kBurstLead) {
        // A burst of weak cubes that ignores the cap. Each cube reads AfterBombRound on its own first
        // frame, after the raise below, so the first burst after a bomb (-1) brings type 0.
        dc.ActiveSpownPoints = kBurstCubes;
        dc.setTickInterval(dc.BombNextSpownTimer);
        dc.DifficultyLevelCounter = 1;
        for (int32_t i = 0; i < dc.ActiveSpownPoints; ++i) spawnOne();
        PointsOrgnizer = 0;
        dc.AfterBombRound += 1;
        return;
    }
    // The calm ends: back to normal spawning from the next tick, with no cube on this one.
    showBombButton();
    stats.AfterBombEffect = false;
    dc.setTickInterval(dc.DefaultSpownTimerValue);
    dc.ActiveSpownPoints = dc.BeforeBombActiveSpownPoints;
}

void SpownController::normalTick() {
    DifficultyController& dc = *Gf::difficulty();
    Gf& gf = *Gf::master;
    if (dc.DifficultyLevelCounter == dc.MaxDifficultyLevelCounter)
        levelUp();
    else if (gf.CurrentActiveEnemies < gf.MaxActiveEnemies)
        dc.DifficultyLevelCounter += 1;  // a full arena holds the difficulty where it is

    // New cubes count themselves in on their own first frame, so every repetition compares against
    // the count as it stood before this tick.
    const int32_t attempts = dc.ActiveSpownPoints;
    for (int32_t i = 0; i < attempts; ++i)
        if (gf.CurrentActiveEnemies < gf.MaxActiveEnemies) spawnOne();
    PointsOrgnizer = 0;
}

void SpownController::levelUp() {
    DifficultyController& dc = *Gf::difficulty();
    const bool strong = playerIsStrong();
    if (dc.ActiveSpownPoints == MaxActiveSpownPoints && dc.Round != dc.MaxRound) {
        if (strong || dc.Round < kWeakTopRound) dc.Round += 1;
        if (dc.Round >= kBombButtonRound) showBombButton();
    }
    if (dc.Stop_7_At != 0 && dc.Round >= dc.Stop_7_At) dc.Stop_7_At = 0;
    if (dc.ActiveSpownPoints != MaxActiveSpownPoints) {
        dc.ActiveSpownPoints += 1;  // no upper bound: a start above the maximum only climbs
    } else if (dc.Stop_7_At == 0 && dc.Round < dc.MaxRound) {
        const int32_t resetBelow = strong ? kStrongResetRound : kWeakTopRound;
        if (dc.Round < resetBelow)
            dc.ActiveSpownPoints = kResetSpownPoints;
        else if (dc.ActiveSpownPoints < static_cast<int32_t>(Point.size()))
            dc.ActiveSpownPoints += 1;
    }
    dc.DifficultyLevelCounter = 1;
}

void SpownController::spawnOne() {
    const int32_t points = static_cast<int32_t>(Point.size());
    PointsOrgnizer = engine::random().range(0, points);
    if (isDark_500_Show) {
        Dark_500_Show();
        return;
    }
    if (!enabled() || points == 0) return;
    // An occupied point gets one fresh draw, taken without a second look: it may be the same point.
    if (!pointIsFree(PointsOrgnizer)) PointsOrgnizer = engine::random().range(0, points);
    const engine::GameObject* point = Point[static_cast<size_t>(PointsOrgnizer)].get();
    if (!point) return;
    engine::instantiate(Gf::master->SpownEnemy, point->transform().position(), point->transform().rotation());
}

bool SpownController::pointIsFree(int32_t index) const {
    // A point without its volume counts as free: nothing says the player stands on it.
    if (index < 0 || index >= static_cast<int32_t>(spownControllerAssist.size())) return true;
    const SpownControllerAssist* assist = spownControllerAssist[static_cast<size_t>(index)].get();
    return !assist || assist->isSpown;
}

void SpownController::showBombButton() {
    const PlayerStats* stats = Gf::stats();
    if (!stats) return;
    const HealthController* hc = Gf::health();
    const bool rightLayout = !hc || hc->SwitchPricesImagesPosNum == 0;
    if (stats->BombButton) stats->BombButton->setActive(rightLayout);
    if (stats->BombButton2) stats->BombButton2->setActive(!rightLayout);
}

void SpownController::Dark_500_Show() {
    if (SceneLight) SceneLight->color = DarkSceneLightColor;
    if (Dark_500_ShowValue <= kShowStepCeiling) {
        Dark_500_ShowValue += 1;
        if (Dark_500_ShowValue == kShowAssistersStep) {
            if (DifficultyController* dc = Gf::difficulty()) dc->restartTick();
            bringAssisters();
        }
    }
    Dark_500_ShowFalse();
}

void SpownController::bringAssisters() {
    const engine::GameObject* point = Point.size() > kShowAssisterPoint ? Point[kShowAssisterPoint].get() : nullptr;
    if (!point) {
        engine::log::warning("SpownController on '" + gameObject().path() + "': no spawn point 4 for the assisters");
        return;
    }
    if (!Gf::master) return;
    for (int32_t i = 0; i < kShowAssisters; ++i)
        engine::instantiate(Gf::master->Dark_500_ShowG, point->transform().position(), point->transform().rotation());
}

void SpownController::Dark_500_ShowFalse() {
    if (Dark_500_ShowValue != kShowEnd) return;
    if (SceneLight) SceneLight->color = DefaultSceneLight;
    startSequence(endShowLater());
}

engine::Sequence SpownController::endShowLater() {
    co_await engine::waitRealSeconds(kShowEndDelay);
    isDark_500_Show = false;
}

}  // namespace game
