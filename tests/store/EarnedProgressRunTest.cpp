// The real program, played through its buttons by a script or by the built-in player, then restarted,
// quit, told to end, killed, squeezed onto a nearly full disk or started twice on one folder: what the
// player earned or paid for is in the store afterwards, exactly.
#include "core/PrefKeys.h"
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"
#include "store/KillChild.h"
#include "store/ProgramLaunch.h"
#include "store/StoreTestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace keys = game::prefkeys;
using engine::PrefStore;
using store_test::Launched;
using store_test::LaunchOptions;
using store_test::TempDir;
using testsupport::linesWith;
using testsupport::summaryInt;
using namespace std::chrono_literals;

// A returning player: no settings canvas, no tutorial in front of the controls.
const std::vector<std::string> kReturning = {"--pref", "isOnStart Quality Int Data=int:0", "--pref",
                                             "TutorialController_isEnabled=int:0"};

std::vector<std::string> args(std::vector<std::string> a, const std::vector<std::string>& more = kReturning) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

struct Stored {
    int32_t coins;
    int32_t earned;  // the lifetime statistic of coins earned
    int32_t adsOn;
    int32_t kills;
};

// Reads the folder's store the way the next start reads it.
Stored readStore(const std::string& data) {
    engine::log::setConsoleEnabled(false);
    PrefStore s(data);
    engine::log::setConsoleEnabled(true);
    Stored out{s.getInt(keys::kCoins, -1), s.getInt(keys::kStatisticsTotalEarnedCoins, -1),
               s.getInt(keys::kAdsIsEnabledMaster, -1), 0};
    for (int type = 0; type < 64; ++type) out.kills += s.getInt(keys::statisticsTypeKey(type), 0);
    return out;
}

class EarnedProgressRun : public ::testing::Test {
protected:
    std::string data() const { return dir_.file("data"); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    TempDir dir_;
};

// FREE COINS on the death panel, the rewarded ad watched to its end, and RESTART 0.3 s later: the new
// run starts with the reward, and the store holds it beside its statistic.
TEST_F(EarnedProgressRun, AFreeCoinsRewardSurvivesARestartWithinASecond) {
    store_test::writeBytes(file("steps.json"), R"([
        {"frame": 30, "press": "Hud/Start/StartButton"},
        {"real": 10.0, "press": "Hud/Death/Panel2/FreeCoins"},
        {"real": 15.5, "press": "LocalAdScreen/Close"},
        {"real": 15.8, "press": "Hud/Death/Panel2/RestartButton"},
        {"real": 16.5, "quit": true}])");
    // A ball of 1 health dies to the first cube, at about 8.5 s; the ad runs 5 s after the press.
    Launched run(args({"--headless", "--seconds", "30", "--seed", "3", "--data-dir", data(), "--script",
                       file("steps.json"), "--pref", "MaxStartHealth=float:1"}),
                 file("out.txt"));
    ASSERT_EQ(run.wait(), 0) << run.output();
    const std::string out = run.output();
    EXPECT_TRUE(linesWith(out, "script").empty()) << "a step missed its button:\n" << out;
    const int64_t paid = summaryInt(out, "free_coins");
    ASSERT_GE(paid, 50) << "no reward was paid:\n" << out;
    EXPECT_EQ(summaryInt(out, "runs"), 1) << out;
    EXPECT_EQ(summaryInt(out, "coins"), paid) << "the restarted run did not load the reward:\n" << out;
    const Stored s = readStore(data());
    EXPECT_EQ(s.coins, paid);
    EXPECT_EQ(s.earned, paid);
}

// Removing ads for 5000 of 6000 coins, then SIGKILL at delays from at once to well past the time a
// commit takes: the store never holds the removal without the payment or the payment without the
// removal. The last kill waits until a reader of the file sees the purchase committed (the program
// never drains mid-run, so the writer has to get it there on its own) and then expects all of it kept.
// No kill expects anything by how long it waited: how soon the writer commits is bench_store's figure.
TEST_F(EarnedProgressRun, ARemoveAdsPurchaseKilledWithinASecondKeepsExactlyWhatWasPaidFor) {
    store_test::writeBytes(file("steps.json"), R"([
        {"frame": 30, "press": "Hud/Start/RemoveAds"},
        {"real": 2.0, "press": "RemoveAdsPanel/Canvas/Panel/Buy1"}])");
    const std::regex removed("\"ZuboAdsManager.isEnabledMaster\",\"value\":0");
    constexpr auto kOnceCommitted = -1ms;
    for (const auto delay : {0ms, 2ms, 10ms, 40ms, 150ms, 400ms, 900ms, kOnceCommitted}) {
        const bool onceCommitted = delay == kOnceCommitted;
        SCOPED_TRACE(onceCommitted ? std::string("killed once the file holds the purchase")
                                   : "killed " + std::to_string(delay.count()) + " ms after the purchase");
        const std::string folder = data() + (onceCommitted ? std::string("committed") : std::to_string(delay.count()));
        const std::string watch = folder + "-watch.jsonl";
        Launched run(args({"--headless", "--seconds", "3600", "--seed", "3", "--data-dir", folder, "--script",
                           file("steps.json"), "--pref", "Coins=int:6000", "--watch",
                           "ZuboAdsManager.isEnabledMaster", "--watch-out", watch}),
                     file("out.txt"));
        ASSERT_TRUE(store_test::waitForText(run, watch, removed)) << run.output();
        if (onceCommitted) {
            const std::string prefs = folder + "/prefs.db";
            const std::string adsKey(keys::kAdsIsEnabledMaster);
            const auto stuck = std::chrono::steady_clock::now() + store_test::kStuckAfter;
            while (store_test::committedText(prefs, adsKey) != "0" && run.running() &&
                   std::chrono::steady_clock::now() < stuck)
                std::this_thread::sleep_for(1ms);
            ASSERT_EQ(store_test::committedText(prefs, adsKey), "0")
                << "the purchase never reached the file without a drain:\n" << run.output();
        } else {
            std::this_thread::sleep_for(delay);
        }
        run.send(SIGKILL);
        run.wait();
        ASSERT_EQ(run.endedBySignal(), SIGKILL) << "the program ended before the kill:\n" << run.output();

        const Stored s = readStore(folder);
        if (s.adsOn == 0) {
            EXPECT_EQ(s.coins, 1000) << "ads removed, but the 5000 coins are not paid";
        } else {
            EXPECT_NE(s.adsOn, 0);  // absent (never removed) or 1
            EXPECT_EQ(s.coins, 6000) << "paid for a removal that is not there";
            EXPECT_FALSE(onceCommitted) << "the file held the removal before the kill and lost it after";
        }
    }
}

// Coins picked up in a run reach the store only at the next purchase or death. A run that ends in the
// middle (its budget spent, the game's own quit, SIGTERM) keeps them all.
struct StopCase {
    const char* name;
    bool sigterm;  // else the run ends by itself: its budget, or a scripted quit
    bool scriptedQuit;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class MidRunStop : public EarnedProgressRun, public ::testing::WithParamInterface<StopCase> {};

TEST_P(MidRunStop, KeepsTheCoinsCollectedSinceTheLastSave) {
    const StopCase c = GetParam();
    const std::string watch = file("watch.jsonl");
    std::vector<std::string> a = {"--headless", "--autoplay", "--seed", "2", "--data-dir", data(),
                                  "--watch", "PlayerStats.Coins", "--watch-out", watch};
    if (c.scriptedQuit) {
        store_test::writeBytes(file("steps.json"), R"([{"real": 60, "quit": true}])");
        a.insert(a.end(), {"--seconds", "600", "--script", file("steps.json")});
    } else {
        a.insert(a.end(), {"--seconds", c.sigterm ? "3600" : "60"});
    }
    Launched run(args(a), file("out.txt"));
    if (c.sigterm) {
        // A few pickups into the first run, long before any death or purchase saves them.
        ASSERT_TRUE(store_test::waitForText(run, watch, std::regex("\"PlayerStats.Coins\",\"value\":[1-9][0-9]")))
            << run.output();
        run.send(SIGTERM);
    }
    ASSERT_EQ(run.wait(), 0) << run.output();
    const std::string out = run.output();
    const int64_t coins = summaryInt(out, "coins");
    ASSERT_GT(summaryInt(out, "pickups"), 0) << out;
    ASSERT_GT(coins, 0) << out;
    EXPECT_EQ(summaryInt(out, "deaths"), 0) << "a death saves the coins by itself:\n" << out;
    EXPECT_EQ(readStore(data()).coins, coins);
}

const StopCase kStops[] = {
    {"BudgetSpent", false, false},
    {"GameQuits", false, true},
    {"Sigterm", true, false},
};
INSTANTIATE_TEST_SUITE_P(Stops, MidRunStop, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return i.param.name; });

// The scene data without the registry's link to the stats: a death has no balance to write and must
// leave the saved one alone.
TEST_F(EarnedProgressRun, ADeathWithoutTheStatsLeavesTheSavedCoins) {
    const std::string assets = file("assets");
    fs::copy(TA_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
    const std::string scenePath = assets + "/scenes/arena.json";
    std::string scene = store_test::readBytes(scenePath);
    const std::string link = "\"playerStats\": \"@Game/Stats\",";
    ASSERT_NE(scene.find(link), std::string::npos);
    scene.replace(scene.find(link), link.size(), "");
    store_test::writeBytes(scenePath, scene);
    store_test::writeBytes(file("steps.json"), R"([{"frame": 30, "press": "Hud/Start/StartButton"}])");

    Launched run(args({"--assets", assets, "--headless", "--seconds", "14", "--seed", "3", "--data-dir", data(),
                       "--script", file("steps.json"), "--pref", "MaxStartHealth=float:1", "--pref", "Coins=int:500"}),
                 file("out.txt"));
    ASSERT_EQ(run.wait(), 0) << run.output();
    ASSERT_EQ(summaryInt(run.output(), "deaths"), 1) << run.output();
    EXPECT_EQ(readStore(data()).coins, 500);
}

// A file size cap of 1 MB stands in for a nearly full disk. A 900-game-second autoplay writes its
// statistics at every kill and run start without a pause; the store's log must stay within the space
// (no failed save at all) and every kill must be in the file at the end.
TEST_F(EarnedProgressRun, AGameOnANearlyFullDiskSavesEverythingWhileItPlays) {
    LaunchOptions how;
    how.fileSizeLimit = 1 << 20;
    Launched run(args({"--headless", "--autoplay", "--seconds", "900", "--seed", "1", "--data-dir", data()}),
                 file("out.txt"), how);
    ASSERT_EQ(run.wait(), 0) << run.output();
    const std::string out = run.output();
    EXPECT_TRUE(linesWith(out, "prefs").empty()) << out;
    const int64_t kills = summaryInt(out, "kills");
    ASSERT_GT(kills, 300) << out;
    EXPECT_EQ(readStore(data()).kills, kills);
}

// A second copy on the folder of a running one refuses with one line and status 2, and touches
// nothing; once the first has ended the folder is free again.
TEST_F(EarnedProgressRun, ASecondCopyOnTheSameFolderRefusesAndTheFirstPlaysOn) {
    const std::string watch = file("watch.jsonl");
    Launched first(args({"--headless", "--autoplay", "--seconds", "3600", "--seed", "1", "--data-dir", data(),
                         "--watch", "DeathController.Score", "--watch-out", watch}),
                   file("first.txt"));
    ASSERT_TRUE(store_test::waitForText(first, watch, std::regex("\"value\":[1-9]"))) << first.output();

    Launched second(args({"--headless", "--autoplay", "--seconds", "60", "--seed", "2", "--data-dir", data()}),
                    file("second.txt"));
    EXPECT_EQ(second.wait(), 2);
    const std::string refused = second.output();
    EXPECT_EQ(linesWith(refused, "").size(), 1u) << refused;
    EXPECT_NE(refused.find("in use by another running copy"), std::string::npos) << refused;
    EXPECT_NE(refused.find(data()), std::string::npos) << refused;

    ASSERT_TRUE(first.running()) << first.output();
    first.send(SIGTERM);
    ASSERT_EQ(first.wait(), 0) << first.output();
    const int64_t kills = summaryInt(first.output(), "kills");
    EXPECT_EQ(readStore(data()).kills, kills) << "the second copy changed the first one's progress";

    Launched third(args({"--headless", "--seconds", "1", "--data-dir", data()}), file("third.txt"));
    EXPECT_EQ(third.wait(), 0) << third.output();
}

}  // namespace
