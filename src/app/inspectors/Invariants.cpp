/*
 * Recounts run-wide totals from the live scene and reports every disagreement as a numbered break.
 * checkFrame goes from cheap to specific: orphaned sequences, then the two enemy counters against
 * the cubes in the scene, then the statistics against the preference store, leaving early when a
 * scene, the game's Gf or loaded statistics are absent. checkStoreFile opens a second store on the
 * same directory and compares it key by key with the live one. Both report through fail, which
 * shares one break count and one logging limit between them.
 */
#include "app/inspectors/Invariants.h"

#include <algorithm>

#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemyDamage.h"
#include "flow/StatisticsCounter.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/PrefStore.h"

namespace app {
namespace {

// Breaks logged in full; the rest are only counted, so a systematic fault cannot flood a soak log.
constexpr int64_t kLoggedBreaks = 20;
// Per-type statistics keys compared with the file; the shipped tables have 20 types.
constexpr int32_t kCheckedEnemyTypes = 64;

// Every key the game writes, for the comparison of the live store with its file.
std::vector<std::string> gameKeys() {
    namespace k = game::prefkeys;
    std::vector<std::string> keys;
    for (std::string_view key :
         {k::kHighScore, k::kGetFreeCoinsValue, k::kCoins, k::kPlayerDamage, k::kUpgradePricePlayerDamage,
          k::kUpgradePriceBaseHealth, k::kMaxStartHealth, k::kSwitchPricesImagesPosNum, k::kSelectedLanguageType,
          k::kWorld24, k::kWorld500, k::kQualityIntData, k::kIsOnStartQualityIntData, k::kIsOnStartQualityIntData2,
          k::kStatisticsPlayTimes, k::kStatisticsLoses, k::kStatisticsTotalEarnedCoins,
          k::kStatisticsTorusActiveTimes, k::kStatisticsTorus2ActiveTimes, k::kStatisticsBombActiveTimes,
          k::kTutorialIsEnabled, k::kIsTestAdInt, k::kAdsIsEnabledMaster, k::kFalseBanner})
        keys.emplace_back(key);
    // Asking for more types than the tables have does no harm: a key absent from both stores
    // counts as agreement in checkStoreFile.
    for (int32_t type = 0; type < kCheckedEnemyTypes; ++type) keys.push_back(k::statisticsTypeKey(type));
    return keys;
}

// NaN never equals itself, so a plain comparison would report a difference whenever both stores
// hand back the NaN default that checkStoreFile passes in.
bool sameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

InvariantChecker::InvariantChecker(engine::Engine& engine) : engine_(engine) {}

int64_t InvariantChecker::peakMemoryKb() {
    // Zeroed first, so a failed getrusage yields 0 and not stack garbage. On Linux ru_maxrss is
    // already in KiB and needs no conversion.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void InvariantChecker::fail(int64_t frame, const std::string& what) {
    // Counted before the limit is tested: breaks 1 to 20 get a line each, break 21 prints the
    // notice, and from 22 on only the count moves.
    ++breaks_;
    if (breaks_ <= kLoggedBreaks)
        engine::log::error("invariant: frame " + std::to_string(frame) + " (scene load " + std::to_string(sceneLoad_) +
                           ", its frame " + std::to_string(framesInScene_) + "): " + what);
    else if (breaks_ == kLoggedBreaks + 1)
        engine::log::error("invariant: more breaks follow; counting them without a line each");
}

void InvariantChecker::checkFrame(int64_t frame) {
    engine::Scene* scene = engine_.scene();
    if (!scene) return;
    // sceneLoad_ starts at -1, so a first load count of 0 or more also takes this branch and
    // starts the frame count.
    if (engine_.sceneLoads() != sceneLoad_) {
        sceneLoad_ = engine_.sceneLoads();
        framesInScene_ = 0;
    }
    // Raised after the reset, so the first checked frame of a scene is frame 1 in the messages.
    ++framesInScene_;

    const size_t orphans = scene->orphanSequenceCount();
    // A break does not end the check; one frame can add several to the count.
    if (orphans > 0) fail(frame, std::to_string(orphans) + " timed sequences outlived their owner");

    game::Gf* gf = game::Gf::master.get();
    if (!gf) return;
    // A negative counter breaks twice, here and in the recount below, which cannot go under 0:
    // with -1 stored and no cubes alive, both lines appear.
    if (gf->CurrentActiveEnemies < 0) fail(frame, "CurrentActiveEnemies is " + std::to_string(gf->CurrentActiveEnemies));
    if (gf->AttackersNumber < 0) fail(frame, "AttackersNumber is " + std::to_string(gf->AttackersNumber));

    // What the live cubes say: counted in and not yet through their death branch; in contact and
    // attacking. Objects destroyed this frame are gone from the list by now.
    int32_t alive = 0;
    int32_t attacking = 0;
    for (const auto& object : scene->objects()) {
        // An object marked destroyed may still be in the list; counting it would set the recount
        // above the game's counter.
        if (object->isDestroyed()) continue;
        const auto* damage = object->getComponent<game::EnemyDamage>();
        // Each condition adds 0 or 1. A cube without an EnemyDamage has no death flag to read and
        // counts as alive once it is counted in.
        if (auto* cube = object->getComponent<game::EnemyController>())
            alive += cube->isCountedIn() && !(damage && damage->isDead);
        if (damage) attacking += damage->isAttacking;
    }
    if (alive != gf->CurrentActiveEnemies)
        fail(frame, "CurrentActiveEnemies is " + std::to_string(gf->CurrentActiveEnemies) + " but " +
                        std::to_string(alive) + " cubes are alive");
    if (attacking != gf->AttackersNumber)
        fail(frame, "AttackersNumber is " + std::to_string(gf->AttackersNumber) + " but " +
                        std::to_string(attacking) + " cubes attack");

    // The statistics save at every change, so once loaded they must equal the store.
    const game::StatisticsCounter* stats = gf->statisticsCounter.get();
    // Before loading, the statistics in memory say nothing about the store, so comparing them
    // would report false breaks.
    if (!stats || !stats->loaded()) return;
    engine::PrefStore& store = engine_.prefs();
    namespace k = game::prefkeys;
    const struct {
        std::string_view key;
        int32_t value;
    } scalars[] = {{k::kStatisticsPlayTimes, stats->PlayTimes},
                   {k::kStatisticsLoses, stats->Loses},
                   {k::kStatisticsTotalEarnedCoins, stats->TotalEarnedCoins},
                   {k::kStatisticsTorusActiveTimes, stats->TorusActiveTimes},
                   {k::kStatisticsTorus2ActiveTimes, stats->Torus2ActiveTimes},
                   {k::kStatisticsBombActiveTimes, stats->BombActiveTimes}};
    for (const auto& s : scalars) {
        // A counter never raised in any run may still be unsaved: absent and 0 agree.
        const int32_t saved = store.getInt(s.key, 0);
        if (saved != s.value)
            fail(frame, "'" + std::string(s.key) + "' holds " + std::to_string(saved) + " but the statistics say " +
                            std::to_string(s.value));
    }
    // The two vectors run in parallel: entry i of one is the count, entry i of the other its store
    // key. The shorter length bounds the loop, so 20 counts with 18 keys compare 18 pairs.
    const size_t types = std::min(stats->EnemiesDestroyTimes.size(), stats->EnemiesDestroyTimesData.size());
    for (size_t i = 0; i < types; ++i) {
        const int32_t saved = store.getInt(stats->EnemiesDestroyTimesData[i], 0);
        if (saved != stats->EnemiesDestroyTimes[i])
            fail(frame, "'" + stats->EnemiesDestroyTimesData[i] + "' holds " + std::to_string(saved) +
                            " but the statistics say " + std::to_string(stats->EnemiesDestroyTimes[i]));
    }
}

void InvariantChecker::checkStoreFile(int64_t frame) {
    engine::PrefStore& live = engine_.prefs();
    if (live.filePath().empty() || !live.isPersistent()) return;  // nothing on disk to compare with
    // Pending writes must reach the file before the second store reads it, or values still on
    // their way would look like differences.
    live.drain();
    const std::string dir = std::filesystem::path(live.filePath()).parent_path().string();
    engine::PrefStore disk(dir);
    // An unlikely default keeps "no integer here" apart from a real value; with 0, a store
    // returning its default would match one that holds 0.
    constexpr int32_t kNoInt = INT32_MIN + 7;
    constexpr std::string_view kNoText = "\x01(absent)";
    for (const std::string& key : gameKeys()) {
        const bool inMemory = live.hasKey(key);
        // Presence is settled first, and the continue keeps a key found on one side only from
        // being reported a second time by the value comparison.
        if (inMemory != disk.hasKey(key)) {
            fail(frame, "'" + key + "' is " + (inMemory ? "missing from" : "extra in") + " the saved file");
            continue;
        }
        if (!inMemory) continue;
        const float nan = std::nanf("");
        // The key list carries no types, so each key is read as integer, float and text from both
        // stores. However many of the three differ, the key adds one break.
        if (live.getInt(key, kNoInt) != disk.getInt(key, kNoInt) ||
            !sameFloat(live.getFloat(key, nan), disk.getFloat(key, nan)) ||
            live.getString(key, kNoText) != disk.getString(key, kNoText))
            fail(frame, "'" + key + "' in the saved file differs from what the game last wrote");
    }
}

}  // namespace app
