// The real program at the edges of its store: first starts killed while the file is being made, a hot
// journal left by a kill, a nearly full disk and one that fills and frees again, the lock and the data
// folder removed under a running game, a statistic at its ceiling; and what the start refuses with one
// line and status 2 (a store that is not a regular file, a lock that is not one, a folder name the
// system refuses, a broken later arena, an unwritable recording, a script value a preference cannot
// hold). Every check is against what the program printed and what the file holds afterwards.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/PrefKeys.h"
#include "core/StoredValue.h"
#include "platform/store/PrefStore.h"
#include "store/KillChild.h"
#include "store/ProgramLaunch.h"
#include "store/StoreTestFiles.h"
#include "support/BinaryRun.h"
#include "support/RealTime.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using store_test::Launched;
using store_test::SmallDisk;
using store_test::TempDir;
using testsupport::linesWith;
using testsupport::summaryInt;

// What the file holds of a game's progress, read through a connection of its own, as the next start reads it.
struct Stored {
    int64_t kills = 0;      // every "Statistics Data_1 N"
    int64_t runs = -1;      // "Statistics Data 0"
    int64_t highScore = 0;  // absent until the first death saves one
    bool opened = false;
};

Stored stored(const std::string& dataDir) {
    Stored s;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dataDir + "/prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 200);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE type = 0", -1, &stmt, nullptr) == SQLITE_OK) {
            s.opened = true;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                const int64_t value = sqlite3_column_int64(stmt, 1);
                if (key.rfind("Statistics Data_1 ", 0) == 0) s.kills += value;
                else if (key == game::prefkeys::kStatisticsPlayTimes) s.runs = value;
                else if (key == game::prefkeys::kHighScore) s.highScore = value;
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return s;
}

std::vector<std::string> args(const std::string& dataDir, const char* seconds, std::vector<std::string> more = {}) {
    std::vector<std::string> a = {"--headless", "--autoplay", "--seconds", seconds, "--seed", "1", "--data-dir", dataDir};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// The program's own lines about its store that say something went wrong.
std::vector<std::string> storeTrouble(const std::string& output) {
    std::vector<std::string> lines = linesWith(output, "[error] prefs");
    for (const std::string& w : linesWith(output, "[warning] prefs")) lines.push_back(w);
    return lines;
}

// Every kill, run and the high score the summary counts are in the file.
void expectEverythingStored(const std::string& output, const std::string& dataDir, int64_t runsBefore = 0) {
    const Stored s = stored(dataDir);
    ASSERT_TRUE(s.opened) << output;
    EXPECT_GT(summaryInt(output, "kills"), 0) << output;
    EXPECT_EQ(s.kills, summaryInt(output, "kills")) << "kills lost:\n" << output;
    EXPECT_EQ(s.runs, runsBefore + summaryInt(output, "runs")) << output;
    EXPECT_EQ(s.highScore, summaryInt(output, "high_score")) << output;
}

// Waits until the running program has saved at least one kill, so that what follows falls mid-run.
bool waitForAKillSaved(Launched& program, const std::string& dataDir) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(60 * testsupport::kRealTimeAllowance));
    while (std::chrono::steady_clock::now() < until && program.running()) {
        if (stored(dataDir).kills > 0) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// ---- first starts killed while the store is being made -----------------------------------------

// Starts of a fresh folder killed: a third at a random moment of their first second, a third 0-3 ms
// after prefs.db appears, a third the moment its journal shows, where the file's first transaction
// runs. The next start must save. The CI size is 4 shards of 12; TA_FIRST_START_STORM=N gives N per
// shard (50 makes the full 200).
int stormSize() {
    const char* n = std::getenv("TA_FIRST_START_STORM");
    return n ? std::max(1, std::atoi(n)) : 12;
}

class FirstStartStorm : public ::testing::TestWithParam<int> {};

TEST_P(FirstStartStorm, EveryStartAfterAKilledFirstStartSaves) {
    TempDir dir;
    std::mt19937 rng(1000u + static_cast<unsigned>(GetParam()));
    const int starts = stormSize();
    int wedged = 0;
    for (int i = 0; i < starts; ++i) {
        const std::string data = dir.file("start" + std::to_string(i));
        {
            Launched first(args(data, "600"), dir.file("first.out"));
            const auto launched = std::chrono::steady_clock::now();
            if (i % 3 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1000)(rng)));
            } else {
                // The file's first transaction runs in a rollback journal: from prefs.db's first moment, or
                // the moment its journal shows.
                const std::string waitFor = data + (i % 3 == 1 ? "/prefs.db" : "/prefs.db-journal");
                while (!fs::exists(waitFor) && std::chrono::steady_clock::now() - launched < 1s)
                    std::this_thread::sleep_for(20us);
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(0, i % 3 == 1 ? 3000 : 1000)(rng)));
            }
            first.send(SIGKILL);
            first.wait();
        }
        const std::string mark = std::to_string(1000 + i);
        Launched next({"--headless", "--frames", "2", "--pref", "HighScore=int:" + mark, "--data-dir", data}, dir.file("next.out"));
        const int status = next.wait();
        const std::string out = next.output();
        const bool saved = status == 0 && linesWith(out, "[error] prefs").empty() && stored(data).highScore == 1000 + i;
        if (!saved) {
            ++wedged;
            ADD_FAILURE() << "start " << i << " after a killed first start did not save (status " << status << "):\n" << out;
        }
    }
    EXPECT_EQ(wedged, 0) << "of " << starts;
}

INSTANTIATE_TEST_SUITE_P(Shards, FirstStartStorm, ::testing::Range(0, 4));

// A kill in the middle of a transaction that has already written pages into the file: the journal
// beside it is hot and must be rolled back by the next start, which then keeps every kill.
TEST(StoreEdgeRun, AHotJournalLeftByAKillIsRolledBackAndTheNextGameKeepsEverything) {
    TempDir dir;
    const std::string data = dir.file("data");
    fs::create_directories(data);
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open((data + "/prefs.db").c_str(), &db) != SQLITE_OK) _exit(1);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=DELETE;"
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                     "INSERT INTO prefs VALUES('HighScore', 0, 4321);"
                     // A cache of a few pages spills the transaction's pages into the file before it commits.
                     "PRAGMA cache_size=2; BEGIN;"
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                     " INSERT INTO prefs SELECT 'Spill ' || i, 2, printf('%.2000c', 'x') FROM n;"
                     "UPDATE prefs SET value = 1 WHERE key = 'HighScore';",
                     nullptr, nullptr, nullptr);
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(fs::file_size(data + "/prefs.db-journal"), 0u) << "the kill left no hot journal";

    Launched game(args(data, "120"), dir.file("game.out"));
    ASSERT_EQ(game.wait(), 0) << game.output();
    const std::string out = game.output();
    EXPECT_TRUE(storeTrouble(out).empty()) << out;
    EXPECT_GE(summaryInt(out, "high_score"), 4321) << "the committed high score was not loaded:\n" << out;
    expectEverythingStored(out, data);
    EXPECT_FALSE(store_test::committedText(data + "/prefs.db", "Spill 0")) << "the killed transaction was not rolled back";
}

// ---- a nearly full disk --------------------------------------------------------------------------

class NearlyFullDisk : public ::testing::TestWithParam<int> {};  // KiB left free

TEST_P(NearlyFullDisk, AWholeGameIsKeptWithAFewHundredKibFree) {
    TempDir dir;
    const std::string mount = dir.file("disk");
    SmallDisk disk(mount, "4m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): no small file system to fill";
    const std::string data = mount + "/data";
    disk.fillLeaving(static_cast<uint64_t>(GetParam()) * 1024);

    // A first start, its store made on the nearly full disk, with a high score to keep.
    Launched game(args(data, "600", {"--pref", "HighScore=int:987654"}), dir.file("game.out"));
    ASSERT_EQ(game.wait(), 0) << game.output();
    const std::string out = game.output();
    EXPECT_TRUE(linesWith(out, "[error] prefs").empty()) << out;
    EXPECT_GE(summaryInt(out, "high_score"), 987654) << out;
    expectEverythingStored(out, data);
}

INSTANTIATE_TEST_SUITE_P(FreeKib, NearlyFullDisk, ::testing::Values(200, 500, 800));

TEST(StoreEdgeRun, ADiskThatFillsAndFreesAgainEndsWithEverythingStored) {
    TempDir dir;
    const std::string mount = dir.file("disk");
    SmallDisk disk(mount, "4m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): no small file system to fill";
    const std::string data = mount + "/data";
    Launched game(args(data, "1800"), dir.file("game.out"));
    ASSERT_TRUE(waitForAKillSaved(game, data)) << game.output();
    // Whatever space the store gives back (a log folded in and truncated) is taken too, until a commit fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(60 * testsupport::kRealTimeAllowance));
    bool failed = false;
    while (!failed && game.running() && std::chrono::steady_clock::now() < until) {
        disk.fillLeaving(0);
        failed = game.output().find("cannot save to") != std::string::npos;
    }
    ASSERT_TRUE(failed) << "the full disk went unnoticed:\n" << game.output();
    disk.empty();
    ASSERT_TRUE(store_test::waitForText(game, dir.file("game.out"), std::regex("works again"))) << game.output();
    game.send(SIGTERM);
    ASSERT_EQ(game.wait(), 0) << game.output();
    expectEverythingStored(game.output(), data);
}

// ---- the lock and the folder removed under a running game --------------------------------------

TEST(StoreEdgeRun, ALockFileRemovedMidRunIsTakenAgainAndNoSecondCopyStarts) {
    TempDir dir;
    const std::string data = dir.file("data");
    Launched game(args(data, "1800"), dir.file("game.out"));
    ASSERT_TRUE(waitForAKillSaved(game, data)) << game.output();
    fs::remove(data + "/lock");

    const testsupport::BinaryRun second = testsupport::runBinary("--headless --frames 2 --data-dir " + data, testsupport::Streams::ErrOnly);
    EXPECT_EQ(second.status, 2) << second.out;
    EXPECT_NE(second.out.find("in use by another running copy"), std::string::npos) << second.out;

    // The running copy makes the lock file again at its next save.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(30 * testsupport::kRealTimeAllowance));
    while (!fs::exists(data + "/lock") && game.running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(fs::exists(data + "/lock"));
    game.send(SIGTERM);
    ASSERT_EQ(game.wait(), 0) << game.output();
    const std::string out = game.output();
    const std::vector<std::string> said = storeTrouble(out);
    ASSERT_EQ(said.size(), 1u) << out;
    EXPECT_NE(said[0].find(data + "/lock"), std::string::npos) << said[0];
    expectEverythingStored(out, data);
}

TEST(StoreEdgeRun, ADataFolderRemovedMidRunIsMadeAgainWithTheWholeGame) {
    TempDir dir;
    const std::string data = dir.file("data");
    Launched game(args(data, "1800"), dir.file("game.out"));
    ASSERT_TRUE(waitForAKillSaved(game, data)) << game.output();
    std::error_code ec;  // the game may make the folder again while it goes: never a throw here
    fs::remove_all(data, ec);
    ASSERT_TRUE(waitForAKillSaved(game, data)) << "the folder was not made again:\n" << game.output();
    game.send(SIGTERM);
    ASSERT_EQ(game.wait(), 0) << game.output();
    const std::string out = game.output();
    const std::vector<std::string> said = storeTrouble(out);
    ASSERT_EQ(said.size(), 1u) << "said once:\n" << out;
    EXPECT_NE(said[0].find("was removed while the game ran"), std::string::npos) << said[0];
    EXPECT_TRUE(fs::exists(data + "/lock"));
    expectEverythingStored(out, data);
}

// ---- a statistic at its ceiling ------------------------------------------------------------------

TEST(StoreEdgeRun, AStatisticAtItsCeilingStaysThereAcrossTwoStarts) {
    TempDir dir;
    const std::string key = game::prefkeys::statisticsTypeKey(0);
    const std::string ceiling = std::to_string(game::kStoredCountMax);
    // Counted past the ceiling in the first start; loaded again without complaint in the second.
    const std::string data = dir.file("data");
    Launched first(args(data, "120", {"--pref", key + "=int:" + std::to_string(game::kStoredCountMax - 10)}), dir.file("first.out"));
    ASSERT_EQ(first.wait(), 0) << first.output();
    EXPECT_GE(summaryInt(first.output(), "kills"), 10) << first.output();
    EXPECT_EQ(store_test::committedText(data + "/prefs.db", key), ceiling) << first.output();
    Launched second(args(data, "30"), dir.file("second.out"));
    ASSERT_EQ(second.wait(), 0) << second.output();
    EXPECT_TRUE(linesWith(second.output(), "saved value").empty()) << second.output();
    EXPECT_EQ(store_test::committedText(data + "/prefs.db", key), ceiling) << second.output();

    // One found past the ceiling (an earlier build counted on) is kept at it, not started from 0.
    const std::string past = dir.file("past");
    Launched third(args(past, "30", {"--pref", key + "=int:1000000045"}), dir.file("third.out"));
    ASSERT_EQ(third.wait(), 0) << third.output();
    const std::vector<std::string> warned = linesWith(third.output(), "saved value '" + key + "'");
    ASSERT_EQ(warned.size(), 1u) << third.output();
    EXPECT_NE(warned[0].find("keeping " + ceiling), std::string::npos) << warned[0];
    EXPECT_EQ(store_test::committedText(past + "/prefs.db", key), ceiling);
}

// ---- what the start refuses ----------------------------------------------------------------------

struct DoorCase {
    const char* name;
    // Prepares dir and returns the program's arguments (after --assets when the case copies the assets).
    std::string (*prepare)(const std::string& dir);
    const char* said;  // a piece of the one line the program prints
};

std::string headless(const std::string& data) { return "--headless --frames 2 --data-dir " + data; }

std::string scriptStep(const std::string& dir, const std::string& value) {
    std::ofstream(dir + "/script.json") << "[{\"frame\": 2, \"pref\": \"MaxStartHealth\", " << value << "}]";
    return headless(dir + "/data") + " --script " + dir + "/script.json";
}

std::string brokenAssets(const std::string& dir, const std::string& file, const std::string& text) {
    fs::copy(TA_SOURCE_DIR "/assets", dir + "/assets", fs::copy_options::recursive);
    std::ofstream(dir + "/assets/" + file, std::ios::trunc) << text;
    return "--assets " + dir + "/assets " + headless(dir + "/data");
}

const DoorCase kDoor[] = {
    {"LockIsAFolder", [](const std::string& d) { fs::create_directories(d + "/data/lock"); return headless(d + "/data"); },
     "/data/lock: Is a directory"},
    {"StoreIsAFifo",
     [](const std::string& d) {
         fs::create_directories(d + "/data");
         mkfifo((d + "/data/prefs.db").c_str(), 0644);
         return headless(d + "/data");
     },
     "prefs.db is a FIFO, not a regular file"},
    {"StoreIsALink",
     [](const std::string& d) {
         fs::create_directories(d + "/data");
         std::ofstream(d + "/elsewhere.db");
         fs::create_symlink(d + "/elsewhere.db", d + "/data/prefs.db");
         return headless(d + "/data");
     },
     "prefs.db is a symbolic link, not a regular file"},
    {"FolderNameTooLong", [](const std::string& d) { return headless(d + "/" + std::string(300, 'a')); }, "File name too long"},
    {"FolderCannotBeMade", [](const std::string&) { return headless("/proc/nope"); }, "/proc/nope"},
    {"LaterArenaBroken",
     [](const std::string& d) {
         const std::string arena = store_test::readBytes(TA_SOURCE_DIR "/assets/scenes/arena2.json");
         return brokenAssets(d, "scenes/arena2.json", arena.substr(0, arena.size() / 2));
     },
     "arena2.json"},
    {"BuildNamesAMissingScene",
     [](const std::string& d) { return brokenAssets(d, "scenes/build.json", R"({"scenes": ["arena", "arena2", "arena9"]})"); },
     "arena9"},
    {"RecordCannotBeWritten",
     [](const std::string& d) { return "--seconds 2 --record /nonexistent/x.json --data-dir " + d + "/data"; },
     "cannot write /nonexistent/x.json"},
    {"ScriptFloatPastFloats", [](const std::string& d) { return scriptStep(d, "\"float\": 1e39"); }, "step 0: field 'float'"},
    {"ScriptFloatBelowFloats", [](const std::string& d) { return scriptStep(d, "\"float\": 1e-50"); }, "step 0: field 'float'"},
    {"ScriptFloatFarPastFloats", [](const std::string& d) { return scriptStep(d, "\"float\": 1e308"); }, "step 0: field 'float'"},
    {"ScriptIntPast32Bits",
     [](const std::string& d) {
         std::ofstream(d + "/script.json") << R"([{"frame": 2, "pref": "Coins", "int": 4294967297}])";
         return headless(d + "/data") + " --script " + d + "/script.json";
     },
     "step 0: field 'int'"},
};

void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.name; }

class StoreDoor : public ::testing::TestWithParam<DoorCase> {};

TEST_P(StoreDoor, IsRefusedWithOneLineAndStatusTwo) {
    TempDir dir;
    const std::string arguments = GetParam().prepare(dir.path());
    // timeout only ends a program that hangs (on a FIFO); the offscreen driver gives --record its window.
    const testsupport::BinaryRun r =
        testsupport::runBinary(arguments, testsupport::Streams::OutAndErr,
                               "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 60");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line, before the first frame:\n" << r.out;
    EXPECT_NE(r.out.find(GetParam().said), std::string::npos) << r.out;
    if (fs::exists(dir.file("elsewhere.db"))) {
        EXPECT_EQ(fs::file_size(dir.file("elsewhere.db")), 0u) << "written through the link";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreDoor, ::testing::ValuesIn(kDoor), [](const auto& test) { return std::string(test.param.name); });

}  // namespace
