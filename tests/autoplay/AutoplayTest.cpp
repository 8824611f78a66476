// The autoplay player through the real binary and the shipped data: a long run on the first arena is
// played from the start control, every figure of the summary line counted from what the game itself
// recorded; without the autoplay nobody starts a run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using GameRun = testsupport::BinaryRun;

GameRun runGame(const std::string& args) { return testsupport::runBinary(args); }
double figure(const std::string& line, const std::string& key) { return testsupport::summaryNumber(line, key); }

TEST(Autoplay, PlaysALongRunAndTheSameSeedPlaysTheSameGame) {
    testing_support::TempDir dir;
    const GameRun r = runGame("--headless --scene 0 --seconds 600 --seed 1 --autoplay --data-dir " + dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_GT(figure(r.out, "kills"), 0) << r.out;
    // Pickups heal, so a good player may well live through the ten minutes; every death restarts.
    EXPECT_GE(figure(r.out, "runs"), figure(r.out, "deaths") + 1) << "after a death the restart starts another run";
    if (figure(r.out, "deaths") > 0) {
        EXPECT_GT(figure(r.out, "high_score"), 0) << "a death saves the run's score";
    }
    EXPECT_GT(figure(r.out, "pickups"), 0) << "it collects what the cubes drop";
    EXPECT_GE(figure(r.out, "attackers_max"), 1) << "cubes reached the ball at some point";
    EXPECT_LE(figure(r.out, "kills"), figure(r.out, "cubes_created"));
    const double health = figure(r.out, "player_health");
    EXPECT_GT(health, 0) << "the run in progress at the end is alive";

    // The same seed plays the same game.
    testing_support::TempDir again;
    const GameRun twin = runGame("--headless --scene 0 --seconds 600 --seed 1 --autoplay --data-dir " + again.path());
    const std::regex wall("\"real_seconds\":[0-9.eE+-]+");
    EXPECT_EQ(std::regex_replace(twin.out, wall, ""), std::regex_replace(r.out, wall, ""));
}

TEST(Autoplay, WithoutItNobodyPressesStartAndTheArenaWaits) {
    testing_support::TempDir dir;
    const GameRun r = runGame("--headless --scene 0 --seconds 60 --seed 1 --data-dir " + dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(figure(r.out, "runs"), 0) << r.out;
    EXPECT_EQ(figure(r.out, "cubes_created"), 0) << r.out;
    EXPECT_EQ(figure(r.out, "kills"), 0) << r.out;
    EXPECT_EQ(figure(r.out, "deaths"), 0) << r.out;
}

// In a window the sign-in prompt of a first start waits for an answer; the autoplay gives it, confirms
// the first-start settings and plays a run (the recording's summary counts what happened).
TEST(Autoplay, InAWindowItAnswersTheSignInPromptAndPlaysARun) {
    testing_support::TempDir dir;
    const GameRun r = testsupport::runBinary("--autoplay --seconds 6 --seed 1 --record " + dir.file("rec.json") +
                                                 " --data-dir " + dir.file("data"),
                                             testsupport::Streams::OutAndErr, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    if (r.out.find("needs a window") != std::string::npos) GTEST_SKIP() << "no offscreen GL window here";
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("game service: sign-in cancelled"), std::string::npos) << r.out;
    const std::string summary = r.out.substr(r.out.rfind("{\"scene\""));
    EXPECT_GT(figure(summary, "cubes_created"), 0) << summary;
    EXPECT_GT(figure(summary, "kills"), 0) << summary;
}

}  // namespace
