/*
 * Keeps the spawn timer and the interval it runs against. countTowardTick compares the two, and
 * the other methods move one or the other, so a change counts from the next comparison. Of the
 * wave counters only DifficultyLevelCounter and MaxRound are set here, on the first frame.
 */
#include "enemies/DifficultyController.h"

#include <algorithm>

#include "core/Gf.h"

namespace game {

TA_REGISTER_COMPONENT(DifficultyController);

DifficultyController* Gf::difficulty() { return Gf::master ? Gf::master->difficultyController.get() : nullptr; }

void DifficultyController::describe(engine::FieldVisitor& v) {
    v.field("Round", Round);
    v.field("MaxRound", MaxRound);
    v.field("AfterBombRound", AfterBombRound);
    v.field("DifficultyLevelCounter", DifficultyLevelCounter);
    v.field("MaxDifficultyLevelCounter", MaxDifficultyLevelCounter);
    v.field("Stop_7_At", Stop_7_At);
    v.field("ActiveSpownPoints", ActiveSpownPoints);
    v.field("BeforeBombActiveSpownPoints", BeforeBombActiveSpownPoints);
    v.field("SpownTimerValue", SpownTimerValue);
    v.field("DefaultSpownTimerValue", DefaultSpownTimerValue);
    v.field("NextSpownTimer", NextSpownTimer);
    v.field("NextSpownTimerSpeed", NextSpownTimerSpeed);
    v.field("BombNextSpownTimer", BombNextSpownTimer);
}

void DifficultyController::onFirstFrame() {
    DifficultyLevelCounter = 1;
    // The registry's creation has run by now (every creation precedes every first frame).
    if (Gf::master) MaxRound = static_cast<int32_t>(Gf::master->EnemyHealth.size());
}

bool DifficultyController::countTowardTick(float dt) {
    // The comparison comes before the addition, so the call that crosses the interval still
    // returns false: with 5.0, a timer at 4.99 goes to 5.01 and the tick comes on the next call.
    if (SpownTimerValue < NextSpownTimer) {
        SpownTimerValue += dt;
        return false;
    }
    SpownTimerValue = 0.0f;
    return true;
}

void DifficultyController::restartTick() { SpownTimerValue = 0.0f; }

void DifficultyController::restartTickFrom(float elapsed) { SpownTimerValue = elapsed; }

void DifficultyController::setTickInterval(float seconds) { NextSpownTimer = seconds; }

void DifficultyController::shortenTickInterval(float step) {
    // Tested before subtracting, so the last step can land below the floor: with floor 4.0 and
    // step 0.25, 4.1 becomes 3.85 and stays there.
    if (NextSpownTimer > NextSpownTimerSpeed) NextSpownTimer -= step;
}

void DifficultyController::slowSpawningBy(float seconds) {
    // With the default at 6.5, 5.0 plus 1.0 gives 6.0, and another 1.0 is cut to 6.5.
    NextSpownTimer = std::min(NextSpownTimer + seconds, DefaultSpownTimerValue);
}

void DifficultyController::setDefaultTickInterval(float seconds) { DefaultSpownTimerValue = seconds; }

}  // namespace game
