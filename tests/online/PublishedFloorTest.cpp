// A published spawn-interval floor that the shrinking interval meets exactly: the interval stops on the
// floor, not one step below it. Through the real binary, the shipped first arena and a watch.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "online/TextServer.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

TEST(PublishedFloor, AFloorOnTheIntervalsOwnSequenceStopsItThere) {
    // 5 - 0.2 is 4.8 to the last bit in 32-bit arithmetic, the same number as the published text.
    onlinetest::JitteryServer server({{"spawn_interval_floor", "4.8"}, {"version", "0.1.0"}});
    testing_support::TempDir dir;
    const std::string settings = onlinetest::settingsFor(server, dir);
    const std::string watch = dir.file("watch.jsonl");
    const testsupport::BinaryRun r = testsupport::runBinary(
        "--headless --autoplay --scene 0 --seconds 40 --seed 1 --settings " + settings +
        " --watch DifficultyController.NextSpownTimer --watch DifficultyController.NextSpownTimerSpeed --watch-out " + watch +
        " --data-dir " + dir.file("data"));
    ASSERT_EQ(r.status, 0);
    std::ifstream in(watch);
    std::string line;
    std::vector<std::string> intervals;
    std::string floor;
    const std::regex value("\"field\":\"DifficultyController\\.(NextSpownTimer|NextSpownTimerSpeed)\",\"value\":([0-9.e+-]+)\\}");
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, value)) << line;
        if (m[1] == "NextSpownTimer") intervals.push_back(m[2]);
        else floor = m[2];
    }
    EXPECT_EQ(floor, "4.8") << "the published floor reached the controller";
    // Several ticks in 40 s; the first one takes the interval onto the floor, and none moves it again.
    EXPECT_EQ(intervals, (std::vector<std::string>{"5", "4.8"}));
    EXPECT_EQ(static_cast<float>(testsupport::summaryNumber(r.out, "next_spawn_timer")), 4.8f);
}

}  // namespace
