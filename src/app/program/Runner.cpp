#include "app/program/Runner.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/drivers/Autoplay.h"
#include "app/inspectors/Invariants.h"
#include "app/program/JsonLine.h"
#include "app/drivers/RandomInput.h"
#include "app/program/Termination.h"
#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "core/StoredValue.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "platform/Engine.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/input/Input.h"
#include "platform/nav/NavWorld.h"
#include "player/HealthController.h"
#include "player/PickUp.h"
#include "player/PlayerStats.h"
#include "services/ZuboAdsManager.h"

namespace app {
namespace {
// Enemy types whose kill counters the summary adds up; the shipped tables have 20, and a key that was
// never written reads as 0.
constexpr int32_t kCountedEnemyTypes = 64;

// [s] of CPU this thread has used: a frame's own work, whatever else the machine runs meanwhile.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
}  // namespace

int64_t framesFor(const Options& options) {
    if (options.frames) return *options.frames;
    double seconds = options.seconds.value_or(kDefaultHeadlessSeconds);
    return static_cast<int64_t>(std::llround(seconds / kFixedFrameSeconds));
}

HeadlessRunner::HeadlessRunner(const Options& options, engine::Engine& engine)
    : options_(options), engine_(engine), frameBudget_(framesFor(options)) {
    if (options.checkInvariants) invariants_ = std::make_unique<InvariantChecker>(engine);
}

HeadlessRunner::~HeadlessRunner() = default;

HeadlessRunner::Tally HeadlessRunner::tally() const {
    engine::PrefStore& store = engine_.prefs();
    // As the statistics load a count: a negative one starts again from 0, one past the room they keep
    // stays at the ceiling (and counts on no further).
    auto count = [&store](std::string_view key) -> int64_t {
        const int32_t n = store.getInt(key, 0);
        return n < 0 ? 0 : std::min(n, game::kStoredCountMax);
    };
    Tally t;
    t.runs = count(game::prefkeys::kStatisticsPlayTimes);
    t.deaths = count(game::prefkeys::kStatisticsLoses);
    t.torusLong = count(game::prefkeys::kStatisticsTorusActiveTimes);
    t.torusShort = count(game::prefkeys::kStatisticsTorus2ActiveTimes);
    t.bombs = count(game::prefkeys::kStatisticsBombActiveTimes);
    for (int32_t type = 0; type < kCountedEnemyTypes; ++type) t.kills += count(game::prefkeys::statisticsTypeKey(type));
    return t;
}

HeadlessRunner::Counts HeadlessRunner::counts() const {
    Counts c;
    c.cubesMade = engine_.instantiatedWithTag("Enemy");
    c.made = engine_.instantiations();
    c.sceneLoads = engine_.sceneLoads();
    c.tally = tally();
    return c;
}

void HeadlessRunner::writeFrameRecords(const std::vector<FrameRecord>& records) const {
    std::fprintf(frameTimesOut_, "frame\twall_us\tcpu_us\tcubes_made\tother_made\tkills\tbombs\tdeaths\tscene_loads\tcrowd\n");
    for (const FrameRecord& r : records)
        std::fprintf(frameTimesOut_, "%lld\t%.1f\t%.1f\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", static_cast<long long>(r.frame),
                     static_cast<double>(r.wallUs), static_cast<double>(r.cpuUs), r.cubesMade, r.otherMade, r.kills, r.bombs,
                     r.deaths, r.sceneLoads, r.crowd);
    std::fflush(frameTimesOut_);
}

void HeadlessRunner::watchFrame() {
    if (invariants_) invariants_->checkFrame(framesRun_);
    if (game::Gf::master) attackersMax_ = std::max(attackersMax_, game::Gf::master->AttackersNumber);
    if (const engine::Scene* scene = engine_.scene()) {
        if (scene->buildIndex() != lastScene_) {
            if (lastScene_ >= 0) ++sceneChanges_;
            scenesVisited_.push_back(scene->buildIndex());
        }
        lastScene_ = scene->buildIndex();
    }
    if (const game::Gf2* g2 = game::Gf2::master.get())
        darkSide_ = darkSide_ || g2->onDarkSide();
}

// A run starts the way a player starts it: with the start control. Without --autoplay nobody presses
// it, so the arena waits on its start screen (the second arena starts its run by itself).
bool HeadlessRunner::run() {
    auto start = std::chrono::steady_clock::now();
    before_ = tally();
    pickupsBefore_ = game::PickUp::collectedCount();
    if (options_.autoplay) {
        if (engine::InputSystem* input = engine_.findSystem<engine::InputSystem>()) {
            autoplay_ = std::make_unique<Autoplay>(*input, options_.seed);
            engine_.addSystem(autoplay_.get());
        }
    }
    if (options_.randomInput) {
        if (engine::InputSystem* input = engine_.findSystem<engine::InputSystem>()) {
            randomInput_ = std::make_unique<RandomInput>(*input, options_.seed);
            engine_.addSystem(randomInput_.get());
        }
    }
    // --frame-times: the records are kept in memory and written after the run, so that no frame waits
    // on the file; the counts are read between the timed calls.
    std::vector<FrameRecord> records;
    const engine::NavWorld* nav = engine_.findSystem<engine::NavWorld>();
    Counts was;
    if (frameTimesOut_) {
        records.reserve(static_cast<size_t>(std::max<int64_t>(frameBudget_, 0)));
        was = counts();
    }
    for (; framesRun_ < frameBudget_ && !engine_.quitRequested() && !terminationRequested(); ++framesRun_) {
        if (frameTimesOut_) {
            const double cpu0 = threadCpuSeconds();
            const auto wall0 = std::chrono::steady_clock::now();
            engine_.frame(kFixedFrameSeconds);
            const auto wall1 = std::chrono::steady_clock::now();
            const double cpu1 = threadCpuSeconds();
            const Counts now = counts();
            const int64_t cubes = now.cubesMade - was.cubesMade;
            records.push_back({framesRun_ + 1, std::chrono::duration<float, std::micro>(wall1 - wall0).count(),
                               static_cast<float>((cpu1 - cpu0) * 1e6), static_cast<int32_t>(cubes),
                               static_cast<int32_t>(now.made - was.made - cubes),
                               static_cast<int32_t>(now.tally.kills - was.tally.kills),
                               static_cast<int32_t>(now.tally.bombs - was.tally.bombs),
                               static_cast<int32_t>(now.tally.deaths - was.tally.deaths),
                               static_cast<int32_t>(now.sceneLoads - was.sceneLoads), nav ? nav->agentCount() : 0});
            was = now;
        } else {
            engine_.frame(kFixedFrameSeconds);
        }
        if (!engine_.scene()) break;  // a requested scene failed to load
        watchFrame();
    }
    if (frameTimesOut_) writeFrameRecords(records);
    // Quitting saves first, before anything else runs (main drains once more at the very end).
    engine_.saveProgressNow();
    if (autoplay_) engine_.removeSystem(autoplay_.get());
    if (randomInput_) engine_.removeSystem(randomInput_.get());
    if (invariants_) invariants_->checkStoreFile(framesRun_);
    wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return engine_.scene() != nullptr;
}

void HeadlessRunner::begin() {
    begun_ = std::chrono::steady_clock::now();
    before_ = tally();
    pickupsBefore_ = game::PickUp::collectedCount();
}

void HeadlessRunner::frameDone() {
    ++framesRun_;
    watchFrame();
    wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun_).count();
}

std::string HeadlessRunner::summary() const {
    JsonLine line;
    line.add("scene", static_cast<int32_t>(engine_.scene() ? engine_.scene()->buildIndex() : -1))
        .add("seed", options_.seed)
        .add("frames", framesRun_)
        .add("game_seconds", engine_.clock().gameTime)
        .add("real_seconds", wallSeconds_)
        .add("cubes_created", engine_.instantiatedWithTag("Enemy"));
    const game::DifficultyController* d = nullptr;
    const game::DeathController* death = nullptr;
    const game::HealthController* health = nullptr;
    if (game::Gf::master) {
        d = game::Gf::master->difficultyController.get();
        death = game::Gf::master->deathController.get();
        health = game::Gf::master->healthController.get();
    }
    line.add("round", d ? d->Round : 0)
        .add("active_spawn_points", d ? d->ActiveSpownPoints : 0)
        .add("next_spawn_timer", d ? d->NextSpownTimer : 0.0f);
    const Tally now = tally();
    // The high score as the store keeps it, or the death controller's if it is higher (a run in
    // progress may already beat it; it is saved at the next death).
    int32_t highScore = engine_.prefs().getInt(game::prefkeys::kHighScore, 0);
    if (death) highScore = std::max(highScore, death->HighScore);
    line.add("runs", now.runs - before_.runs)
        .add("kills", now.kills - before_.kills)
        .add("deaths", now.deaths - before_.deaths)
        .add("score", death ? death->Score : 0)
        .add("high_score", highScore)
        .add("player_health", health ? health->Health : 0.0f)
        .add("attackers_max", attackersMax_);
    // The economy as it stands now; the weapon uses as counted by the statistics during this run.
    const game::PlayerStats* stats = game::Gf::stats();
    line.add("coins", stats ? stats->Coins : engine_.prefs().getInt(game::prefkeys::kCoins, 0))
        .add("player_damage", stats ? stats->PlayerDamage : engine_.prefs().getInt(game::prefkeys::kPlayerDamage, 1))
        .add("max_start_health", health ? health->MaxStartHealth : engine_.prefs().getFloat(game::prefkeys::kMaxStartHealth, 0))
        .add("torus_long", now.torusLong - before_.torusLong)
        .add("torus_short", now.torusShort - before_.torusShort)
        .add("bombs", now.bombs - before_.bombs)
        .add("pickups", game::PickUp::collectedCount() - pickupsBefore_)
        .add("dark_side", darkSide_)
        .add("free_coins", game::ZuboAdsManager::freeCoinsGranted());
    // Which network served the rewarded ads, as the local network's reports tell it.
    const engine::LocalAdNetwork* ads = engine_.findSystem<engine::LocalAdNetwork>();
    line.add("rewarded_first", ads ? ads->rewardedFinishedFirst() : 0)
        .add("rewarded_second", ads ? ads->rewardedFinishedSecond() : 0)
        .add("tutorial_done", engine_.prefs().getInt(game::prefkeys::kTutorialIsEnabled, 1) == 0)
        .add("language", engine_.prefs().getString(game::prefkeys::kSelectedLanguageType))
        .add("scene_changes", sceneChanges_);
    if (randomInput_) {
        const RandomInput::Counts& c = randomInput_->counts();
        line.add("random_taps", c.taps)
            .add("random_presses", c.presses)
            .add("random_drags", c.drags)
            .add("random_back_keys", c.backKeys)
            .add("random_sticks", c.sticks)
            .add("random_ad_closes", c.adCloses);
    }
    std::string visited = "[";
    for (size_t i = 0; i < scenesVisited_.size(); ++i)
        visited += (i ? "," : "") + std::to_string(scenesVisited_[i]);
    line.raw("scenes_visited", visited + "]");
    if (invariants_)
        line.add("invariant_breaks", invariants_->breaks()).add("peak_memory_kb", InvariantChecker::peakMemoryKb());
    return line.str();
}

}  // namespace app
