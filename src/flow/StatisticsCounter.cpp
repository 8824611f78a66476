#include "flow/StatisticsCounter.h"

#include <algorithm>

#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "core/StoredValue.h"
#include "platform/EngineCalls.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/store/PrefStore.h"

namespace game {

TA_REGISTER_COMPONENT(StatisticsCounter);

StatisticsCounter* Gf::statistics() { return Gf::master ? Gf::master->statisticsCounter.get() : nullptr; }

namespace {
// Ties a store key to the member it fills, so Load() and Save() walk one table and cannot disagree
// about a key.
struct ScalarCounter {
    std::string_view key;
    int32_t StatisticsCounter::*field;
};
// In the order they are saved.
constexpr ScalarCounter kScalars[] = {
    {prefkeys::kStatisticsPlayTimes, &StatisticsCounter::PlayTimes},
    {prefkeys::kStatisticsLoses, &StatisticsCounter::Loses},
    {prefkeys::kStatisticsTotalEarnedCoins, &StatisticsCounter::TotalEarnedCoins},
    {prefkeys::kStatisticsTorusActiveTimes, &StatisticsCounter::TorusActiveTimes},
    {prefkeys::kStatisticsTorus2ActiveTimes, &StatisticsCounter::Torus2ActiveTimes},
    {prefkeys::kStatisticsBombActiveTimes, &StatisticsCounter::BombActiveTimes},
};
}  // namespace

void StatisticsCounter::describe(engine::FieldVisitor& v) {
    v.field("PlayTimes", PlayTimes);
    v.field("Loses", Loses);
    v.field("TotalEarnedCoins", TotalEarnedCoins);
    v.field("TorusActiveTimes", TorusActiveTimes);
    v.field("Torus2ActiveTimes", Torus2ActiveTimes);
    v.field("BombActiveTimes", BombActiveTimes);
    v.field("EnemiesDestroyTimes", EnemiesDestroyTimes);
    v.field("Assist", Assist);
    v.field("EnemiesDestroyTimesData", EnemiesDestroyTimesData);
    v.op("Save", [this] { Save(); });
    v.op("Load", [this] { Load(); });
}

void StatisticsCounter::onFirstFrame() { ensureLoaded(); }

void StatisticsCounter::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    // The number of enemy types decides how many per-type keys exist; a new type simply adds a key.
    size_t types = Gf::master ? Gf::master->EnemyHealth.size() : 0;
    // Replaces whatever the scene data held. Without Gf::master both lists become empty, and every
    // enemy type is then refused.
    EnemiesDestroyTimes.assign(types, 0);
    EnemiesDestroyTimesData.assign(types, std::string());
    Assist.assign(1, 0);
    // With three types Assist[0] runs from 0 to 3, filling slots 0, 1 and 2.
    for (size_t i = 0; i < types; ++i) OrgnizeData_1();
    Load();
}

// Assist[0] is both the next slot and the type number in its key; a refused call leaves it
// unchanged.
void StatisticsCounter::OrgnizeData_1() {
    if (Assist.empty()) Assist.push_back(0);
    int32_t k = Assist[0];
    if (k < 0 || static_cast<size_t>(k) >= EnemiesDestroyTimesData.size()) {
        engine::log::warning("StatisticsCounter: no slot for enemy type key " + std::to_string(k));
        return;
    }
    EnemiesDestroyTimesData[static_cast<size_t>(k)] = prefkeys::statisticsTypeKey(k);
    Assist[0] = k + 1;
}

void StatisticsCounter::Load() {
    // Counts only rise, one at a time: a negative count is refused, one past the ceiling is kept at it.
    for (const ScalarCounter& c : kScalars) this->*c.field = storedCount(c.key, this->*c.field);
    size_t n = std::min(EnemiesDestroyTimes.size(), EnemiesDestroyTimesData.size());
    for (size_t i = 0; i < n; ++i) EnemiesDestroyTimes[i] = storedCount(EnemiesDestroyTimesData[i], 0);
}

void StatisticsCounter::Save() {
    // A save before the load would write the scene's values over the stored totals.
    ensureLoaded();
    engine::PrefStore& store = engine::prefs();
    engine::PrefStore::Group group(store);
    // A count at the ceiling stays there: written past it, the next load would refuse it.
    for (const ScalarCounter& c : kScalars) store.setInt(c.key, atMostCeiling(this->*c.field));
    size_t n = std::min(EnemiesDestroyTimes.size(), EnemiesDestroyTimesData.size());
    for (size_t i = 0; i < n; ++i) store.setInt(EnemiesDestroyTimesData[i], atMostCeiling(EnemiesDestroyTimes[i]));
}

void StatisticsCounter::CountEnemyDestroyed(int32_t enemyType) {
    ensureLoaded();
    if (enemyType < 0 || static_cast<size_t>(enemyType) >= EnemiesDestroyTimes.size()) {
        engine::log::warning("StatisticsCounter: no enemy type " + std::to_string(enemyType));
        return;
    }
    // Counted in memory first, because Save() writes out the whole set from there.
    EnemiesDestroyTimes[static_cast<size_t>(enemyType)] += 1;
    Save();
}

}  // namespace game
