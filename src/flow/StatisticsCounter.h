// Lifetime usage statistics: runs started and lost, coins earned, torus firings, bombs and cubes
// destroyed per enemy type, kept in the preference store and never shown in play.
// One per scene, reached as Gf::master->statisticsCounter; whoever raises a counter calls Save() at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace game {

class StatisticsCounter : public engine::Behaviour {
public:
    int32_t PlayTimes = 0;          // runs started
    int32_t Loses = 0;              // runs lost
    int32_t TotalEarnedCoins = 0;   // coins granted in total (pickups, free coins)
    int32_t TorusActiveTimes = 0;   // firings of the long ring
    int32_t Torus2ActiveTimes = 0;  // firings of the short ring
    int32_t BombActiveTimes = 0;    // bombs bought
    // Cubes destroyed, indexed by enemy type; rebuilt with one entry per type on the first frame.
    std::vector<int32_t> EnemiesDestroyTimes;
    std::vector<int32_t> Assist;                     // one entry: how many per-type keys are built
    std::vector<std::string> EnemiesDestroyTimesData;  // the per-type keys, parallel to EnemiesDestroyTimes

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    void onSaveProgress() override { Save(); }

    // Writes every counter to the store.
    void Save();
    // Reads every counter, keeping the current value of any key the store does not hold.
    void Load();
    // Builds the key of the next enemy type.
    void OrgnizeData_1();
    // One more cube of this type destroyed, saved at once; a type outside the table is logged and ignored.
    void CountEnemyDestroyed(int32_t enemyType);

    // Builds the keys and loads the counters unless that has happened in this scene already. The first
    // frame calls it; so does anyone who counts, in case their first frame came before this one's
    // (a save before the load would overwrite the stored totals with the scene's values).
    void ensureLoaded();
    bool loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

}  // namespace game
