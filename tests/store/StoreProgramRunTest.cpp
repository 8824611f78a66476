// The real program on a data folder whose store file is cut, empty, garbage, read-only or on a full
// disk: it must say what is wrong on one error line, start, and play a run with the built-in player,
// and a damaged file must be kept aside byte for byte, never deleted.
#include "core/PrefKeys.h"
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"
#include "store/StoreTestFiles.h"
#include "support/BinaryRun.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;
using store_test::readBytes;
using store_test::TempDir;
using store_test::writeBytes;
using testsupport::linesWith;
using testsupport::summaryInt;

// What the saved file holds before the program starts: a high score no short run can beat, so the
// summary shows it only if the saved progress was loaded.
constexpr int kHighScoreBefore = 987654;
constexpr const char* kSeconds = "8";  // [s] of game time: enough for the autoplay to start a run

struct Outcome {
    int status = -1;  // exit status, or -1 when the program died from a signal
    std::string output;  // standard output and error, interleaved
};

// How the program is started: as root, or as an unprivileged user (permission bits bind only those),
// and with a cap on the size of any file it writes (a full disk without a small file system).
struct Launch {
    bool unprivileged = false;
    std::optional<rlim_t> fileSizeLimit;
};

Outcome runProgram(const std::vector<std::string>& args, const Launch& how) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (how.fileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN);  // kept across exec: an oversized write fails with EFBIG instead
            const rlimit limit{*how.fileSizeLimit, *how.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (how.unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
            _exit(125);
        // A cross-built binary starts under its emulator.
        const char* runner = TA_RUNNER;
        std::vector<char*> argv;
        if (*runner) argv.push_back(const_cast<char*>(runner));
        argv.push_back(const_cast<char*>(TA_BINARY));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(*runner ? runner : TA_BINARY, argv.data());
        _exit(126);
    }
    close(fds[1]);
    Outcome out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// A real store file with some progress in it and enough rows to span many pages, so that a cut
// lands inside the data.
std::string savedFile(const std::string& dir) {
    {
        PrefStore s(dir);
        s.setInt(game::prefkeys::kHighScore, kHighScoreBefore);
        for (int i = 0; i < 300; ++i) s.setString("Padding " + std::to_string(i), std::string(200, 'p'));
    }
    fs::remove(dir + "/prefs.db-wal");
    fs::remove(dir + "/prefs.db-shm");
    return readBytes(dir + "/prefs.db");
}

std::string garbage(size_t size) {
    std::mt19937 rng(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// What each bad file must lead to, besides a run that starts and plays.
enum class Expect {
    MovedAside,    // an error line naming the file; the bytes kept aside; a fresh file saves the run
    FreshStart,    // no error: an empty file is an empty store, and the run is saved into it
    KeptReadOnly,  // an error line; the file untouched, its progress still loaded
};

struct BadFileCase {
    const char* name;
    std::string (*make)(const std::string& dir);  // leaves dir/prefs.db; returns its bytes
    Expect expect;
    bool unprivileged;  // permission bits bind only a user who is not root
};

const BadFileCase kBadFiles[] = {
    {"Truncated",
     [](const std::string& dir) {
         std::string bytes = savedFile(dir);
         bytes.resize(bytes.size() / 3);
         writeBytes(dir + "/prefs.db", bytes);
         return bytes;
     },
     Expect::MovedAside, false},
    {"ZeroLength",
     [](const std::string& dir) {
         writeBytes(dir + "/prefs.db", "");
         return std::string();
     },
     Expect::FreshStart, false},
    {"Garbage",
     [](const std::string& dir) {
         writeBytes(dir + "/prefs.db", garbage(16384));
         return readBytes(dir + "/prefs.db");
     },
     Expect::MovedAside, false},
    {"ReadOnly",
     [](const std::string& dir) {
         std::string bytes = savedFile(dir);
         fs::permissions(dir + "/prefs.db", fs::perms(0444));
         fs::permissions(dir, fs::perms(0555));
         return bytes;
     },
     Expect::KeptReadOnly, true},
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadStoreFileRun : public ::testing::TestWithParam<BadFileCase> {
protected:
    TempDir dir_;
};

TEST_P(BadStoreFileRun, ProgramSaysWhatIsWrongStartsAndPlays) {
    const BadFileCase& c = GetParam();
    const std::string data = dir_.path() + "/data";
    fs::create_directories(data);
    // The unprivileged user must reach the folder it is given.
    fs::permissions(dir_.path(), fs::perms(0755));
    fs::permissions(data, fs::perms(0777));
    const std::string before = c.make(data);

    const Outcome run = runProgram({"--headless", "--autoplay", "--seconds", kSeconds, "--seed", "3", "--data-dir", data},
                                   Launch{.unprivileged = c.unprivileged, .fileSizeLimit = std::nullopt});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_GE(summaryInt(run.output, "frames"), 480) << run.output;
    EXPECT_GE(summaryInt(run.output, "runs"), 1) << "no run started:\n" << run.output;
    // Other services keep files in the same folder and speak for themselves; these are the store's.
    const std::vector<std::string> errors = linesWith(run.output, "[error] prefs");
    fs::permissions(data, fs::perms(0755));

    engine::log::setConsoleEnabled(false);
    switch (c.expect) {
        case Expect::MovedAside: {
            ASSERT_EQ(errors.size(), 1u) << run.output;
            EXPECT_NE(errors[0].find("prefs.db"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("damaged"), std::string::npos) << errors[0];
            // The log and index files that went with it are set aside beside it.
            std::vector<std::string> aside = store_test::namesStartingWith(data, "prefs.db.damaged-");
            std::erase_if(aside, [](const std::string& n) { return n.ends_with("-wal") || n.ends_with("-shm"); });
            ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(aside);
            EXPECT_EQ(readBytes(data + "/" + aside[0]), before) << "the damaged file was not kept as it was";
            PrefStore s(data);
            EXPECT_GE(s.getInt(game::prefkeys::kStatisticsPlayTimes, 0), 1) << "the run was not saved afresh";
            EXPECT_FALSE(s.hasKey("Padding 0"));
            break;
        }
        case Expect::FreshStart: {
            EXPECT_TRUE(errors.empty()) << run.output;
            EXPECT_TRUE(store_test::namesStartingWith(data, "prefs.db.damaged-").empty());
            PrefStore s(data);
            EXPECT_GE(s.getInt(game::prefkeys::kStatisticsPlayTimes, 0), 1) << "the run was not saved";
            break;
        }
        case Expect::KeptReadOnly: {
            ASSERT_EQ(errors.size(), 1u) << run.output;
            EXPECT_NE(errors[0].find("prefs.db"), std::string::npos) << errors[0];
            EXPECT_EQ(summaryInt(run.output, "high_score"), kHighScoreBefore) << "the saved progress was not loaded";
            EXPECT_EQ(readBytes(data + "/prefs.db"), before);
            EXPECT_TRUE(store_test::namesStartingWith(data, "prefs.db.damaged-").empty());
            break;
        }
    }
    engine::log::setConsoleEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(Files, BadStoreFileRun, ::testing::ValuesIn(kBadFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FullDiskRun, ProgramKeepsPlayingFromMemoryAndTheSavedFileSurvives) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    // A full disk where we may mount one (root); otherwise a cap on file sizes at the size of the saved
    // file, which fails the same writes the same way.
    store_test::SmallDisk disk(data, "1m");
    const std::string before = savedFile(data);
    disk.fillLeaving(0);
    Launch how;
    if (!disk.mounted()) how.fileSizeLimit = before.size();

    const Outcome run =
        runProgram({"--headless", "--autoplay", "--seconds", kSeconds, "--seed", "4", "--data-dir", data}, how);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_GE(summaryInt(run.output, "runs"), 1) << "no run started:\n" << run.output;
    EXPECT_EQ(summaryInt(run.output, "high_score"), kHighScoreBefore) << "the saved progress was not loaded";
    const std::vector<std::string> errors = linesWith(run.output, "[error] prefs");
    ASSERT_FALSE(errors.empty()) << "a store that cannot save must say so:\n" << run.output;
    EXPECT_NE(errors[0].find("prefs.db"), std::string::npos) << errors[0];
    EXPECT_TRUE(store_test::namesStartingWith(data, "prefs.db.damaged-").empty()) << "a full disk is no damage";

    // With the space back, the file still holds what it held: nothing half-written replaced it.
    disk.empty();
    engine::log::setConsoleEnabled(false);
    engine::log::clearHistory();
    {
        PrefStore s(data);
        EXPECT_EQ(engine::log::count(engine::log::Level::Error, "prefs"), 0);
        EXPECT_EQ(s.getInt(game::prefkeys::kHighScore, -1), kHighScoreBefore);
        EXPECT_TRUE(s.hasKey("Padding 299"));
    }
    engine::log::setConsoleEnabled(true);
}

}  // namespace
