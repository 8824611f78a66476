// --pref through the real binary: the written preferences are what the first scene loads from, and a
// bad setting is a usage error that names the key and leaves the store as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using Outcome = testsupport::BinaryRun;

Outcome runGame(const std::string& args) {
    return testsupport::runBinary("--assets " TA_SOURCE_DIR "/assets " + args, testsupport::Streams::OutAndErr);
}

std::string summaryField(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("\"" + name + "\":([^,}]+)"))) return "<missing>";
    return m[1];
}

TEST(PrefOption, ValuesReachTheFirstScene) {
    testing_support::TempDir data;
    // Strong enough for the dark-cubes side from the first frame on.
    Outcome r = runGame("--headless --frames 3 --data-dir " + data.path() +
                    " --pref PlayerDamage=int:19 --pref MaxStartHealth=float:102 --pref HighScore=int:7"
                    " --pref HighScore=int:4321 --pref 'Selected Language Type=text:Japan'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(summaryField(r.out, "player_damage"), "19") << r.out;
    EXPECT_EQ(summaryField(r.out, "max_start_health"), "102") << r.out;
    EXPECT_EQ(summaryField(r.out, "high_score"), "4321") << "the last of a repeated key wins: " << r.out;
    EXPECT_EQ(summaryField(r.out, "dark_side"), "true") << r.out;

    // Written to the store, so a later start without --pref still has them.
    Outcome again = runGame("--headless --frames 1 --data-dir " + data.path());
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(summaryField(again.out, "player_damage"), "19") << again.out;
    EXPECT_EQ(summaryField(again.out, "high_score"), "4321") << again.out;
}

struct BadCase {
    const char* pref;  // the --pref argument, shell-quoted
    const char* named; // what the error line must name
};

TEST(PrefOption, ABadSettingIsAUsageErrorAndWritesNothing) {
    testing_support::TempDir data;
    ASSERT_EQ(runGame("--headless --frames 1 --data-dir " + data.path() + " --pref HighScore=int:5").status, 0);

    const BadCase cases[] = {
        {"PlayerDamage=float:3", "'PlayerDamage'"},             // an int key given a float
        {"MaxStartHealth=int:100", "'MaxStartHealth'"},         // a float key given an int
        {"'Selected Language Type=int:1'", "'Selected Language Type'"},
        {"NoSuchKey=int:1", "'NoSuchKey'"},
        {"HighScore=int:12x", "'HighScore'"},
        {"HighScore=int:99999999999", "'HighScore'"},           // beyond 32 bits
        {"HighScore=int:", "'HighScore'"},
        {"MaxStartHealth=float:nan", "'MaxStartHealth'"},
        {"MaxStartHealth=float:1e99", "'MaxStartHealth'"},      // beyond a 32-bit float
        {"HighScore=5", "'HighScore'"},                         // no type
        {"HighScore=long:5", "'HighScore'"},
        {"HighScore", "HighScore"},                             // no value at all
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.pref);
        // A good setting first: it must not be written either.
        Outcome r = runGame("--headless --frames 1 --data-dir " + data.path() + " --pref HighScore=int:9 --pref " + c.pref);
        EXPECT_EQ(r.status, 2) << r.out;
        const std::string firstLine = r.out.substr(0, r.out.find('\n'));
        EXPECT_NE(firstLine.find("--pref"), std::string::npos) << r.out;
        EXPECT_NE(firstLine.find(c.named), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("see --help"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\"scene\":"), std::string::npos) << "no run: " << r.out;
    }
    Outcome after = runGame("--headless --frames 1 --data-dir " + data.path());
    EXPECT_EQ(summaryField(after.out, "high_score"), "5") << after.out;

    // In a fresh data dir a refused start does not even make the store.
    testing_support::TempDir fresh;
    EXPECT_EQ(runGame("--headless --frames 1 --data-dir " + fresh.path() + " --pref NoSuchKey=int:1").status, 2);
    EXPECT_TRUE(std::filesystem::is_empty(fresh.path()));
}

}  // namespace
