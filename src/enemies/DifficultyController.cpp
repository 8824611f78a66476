/*
 * Names the wave counters for the scene's field visitor and prepares two of them on the first
 * frame. The rest keep their scene or default values until the spawner in use moves them.
 */
#include "enemies/DifficultyController.h"

#include "core/Gf.h"

namespace game {

TA_REGISTER_COMPONENT(DifficultyController);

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

// MaxRound follows the length of EnemyHealth, so a table of 12 types gives 12; without a registry
// it keeps its value. The level count restarts at 1 whatever the scene gave.
void DifficultyController::onFirstFrame() {
    DifficultyLevelCounter = 1;
    // The registry's creation has run by now (every creation precedes every first frame).
    if (Gf::master) MaxRound = static_cast<int32_t>(Gf::master->EnemyHealth.size());
}

}  // namespace game
