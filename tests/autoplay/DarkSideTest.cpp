// The autoplay on the first arena's dark-cubes side through the real binary and the shipped data: a
// strong player's run starts there at Round 10 and, kept there by the remote switch, must go on
// spawning, bring torus cubes, and let the ball charge the torus on the pads. Followed through the summary line and --watch lines.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using GameRun = testsupport::BinaryRun;

GameRun runGame(const std::string& args) { return testsupport::runBinary(args); }
double figure(const std::string& line, const std::string& key) { return testsupport::summaryNumber(line, key); }

struct WatchLine {
    double game = 0;
    std::string field;
    std::string value;
};

std::vector<WatchLine> readWatch(const std::string& path) {
    std::vector<WatchLine> lines;
    std::ifstream in(path);
    const std::regex form("\"game\":([0-9.eE+-]+).*\"field\":\"([^\"]+)\",\"value\":([^}]+)\\}");
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_search(text, m, form)) lines.push_back({std::stod(m[1]), m[2], m[3]});
    return lines;
}

TEST(AutoplayDarkSide, AStrongRunKeepsSpawningBringsTorusCubesAndChargesOnThePads) {
    testing_support::TempDir dir;
    const std::string watch = dir.path() + "/watch.jsonl";
    constexpr double kSeconds = 300;
    const GameRun r = runGame("--headless --scene 0 --seconds 300 --seed 1 --autoplay"
                              " --pref PlayerDamage=int:19 --pref MaxStartHealth=float:102 --pref World_24=int:1 --data-dir " +
                              dir.path() + " --watch Gf.CurrentActiveEnemies --watch TorusDamage.isPlayer" +
                              " --watch TorusCharger.ChargeValue --watch-out " + watch);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(figure(r.out, "dark_side"), 1) << r.out;
    EXPECT_EQ(figure(r.out, "scene_changes"), 0) << "with \"World_24\" set the run stays in the first arena";
    EXPECT_GE(figure(r.out, "cubes_created"), 100) << r.out;
    EXPECT_GE(figure(r.out, "kills"), 50) << r.out;
    EXPECT_GE(figure(r.out, "attackers_max"), 1) << "cubes walk across the dark side to the ball";

    const std::vector<WatchLine> lines = readWatch(watch);
    ASSERT_FALSE(lines.empty());
    // Cubes come in every stretch of the run, not just on the first ticks.
    std::array<int, 3> arrivals{};
    int previousCount = 0;
    int torusCubes = 0;
    double charge = 0;
    for (const WatchLine& l : lines) {
        if (l.field == "Gf.CurrentActiveEnemies") {
            const int count = std::stoi(l.value);
            if (count > previousCount) ++arrivals[std::min<size_t>(2, static_cast<size_t>(l.game / (kSeconds / 3)))];
            previousCount = count;
        } else if (l.field == "TorusDamage.isPlayer") {
            torusCubes += l.value == "false";  // a hostile ring, as every torus cube carries
        } else if (l.field == "TorusCharger.ChargeValue") {
            charge = std::max(charge, std::stod(l.value));
        }
    }
    for (size_t third = 0; third < arrivals.size(); ++third)
        EXPECT_GE(arrivals[third], 10) << "cubes arriving in third " << third << " of the run";
    EXPECT_GE(torusCubes, 1) << "the dark side's torus-cube spawner brings cubes with hostile rings";
    // 0.2 of charge per second of standing: above 2 means the ball held a pad for over 10 s in one run.
    EXPECT_GT(charge, 2.0) << "standing on the pads charges the torus";
}

}  // namespace
