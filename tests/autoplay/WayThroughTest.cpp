// The way through the arenas through the real binary: the autoplay as a strong player on a fresh data
// directory is moved on from the first arena's dark side to the second arena, unless the remote switch
// "World_24" keeps it there. The summary names the arenas in the order played, the same for the seed.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kStrong = " --pref PlayerDamage=int:19 --pref MaxStartHealth=float:102";

std::string visited(const std::string& line) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"scenes_visited\":\\[([0-9,]*)\\]"))) return "none";
    return m[1];
}

// Everything but the one figure that is the machine's.
std::string withoutWallTime(const std::string& line) {
    return std::regex_replace(line, std::regex("\"real_seconds\":[0-9.eE+-]+,"), "");
}

testsupport::BinaryRun strongRun(const std::string& extra) {
    testing_support::TempDir dir;
    return testsupport::runBinary("--headless --autoplay --seed 1 --seconds 900" + std::string(kStrong) + extra +
                                  " --data-dir " + dir.path());
}

TEST(WayThrough, AStrongAutoplayIsMovedOnToTheSecondArenaTheSameWayForTheSeed) {
    const testsupport::BinaryRun first = strongRun("");
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_GE(testsupport::summaryNumber(first.out, "scene_changes"), 1) << first.out;
    EXPECT_EQ(visited(first.out).rfind("0,1", 0), 0u) << first.out;
    EXPECT_EQ(testsupport::summaryNumber(first.out, "scene"), 1) << "the second arena keeps the run: a restart stays there";

    const testsupport::BinaryRun again = strongRun("");
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(withoutWallTime(again.out), withoutWallTime(first.out));
}

// Clearing the first arena is an advance, not a defeat: a minute of a strong autoplay reaches the second
// arena without a death counted.
TEST(WayThrough, TheAdvanceToTheSecondArenaCountsNoDeath) {
    testing_support::TempDir dir;
    const testsupport::BinaryRun r =
        testsupport::runBinary("--headless --autoplay --seed 1 --seconds 60" + std::string(kStrong) + " --data-dir " + dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(visited(r.out), "0,1") << r.out;
    EXPECT_EQ(testsupport::summaryNumber(r.out, "deaths"), 0) << r.out;
}

TEST(WayThrough, World24KeepsTheStrongAutoplayInTheFirstArena) {
    const testsupport::BinaryRun r = strongRun(" --pref World_24=int:1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(visited(r.out), "0") << r.out;
    EXPECT_EQ(testsupport::summaryNumber(r.out, "scene_changes"), 0) << r.out;
    EXPECT_EQ(testsupport::summaryNumber(r.out, "dark_side"), 1) << "it played where the change would have come from";
}

}  // namespace
