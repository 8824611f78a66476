// The program as a user runs it: the headless summary line, determinism, --validate, usage errors and
// field watches, through the real binary and the shipped data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using GameRun = testsupport::BinaryRun;
using testsupport::withoutRealSeconds;

// The arguments go through unchanged, so a test that needs its own assets or data folder must name
// it. Standard error is left out unless asked for, which tests of log lines and refusals do.
GameRun runGame(const std::string& args, bool withStderr = false) {
    return testsupport::runBinary(args, withStderr ? testsupport::Streams::OutAndErr : testsupport::Streams::Out);
}

const std::string kAssets = std::string(TA_SOURCE_DIR) + "/assets";

}  // namespace

TEST(Program, HeadlessRunPrintsTheSameSummaryForTheSameSeed) {
    // Separate folders give both runs the same empty store; in a shared one the second would find
    // what the first saved.
    testing_support::TempDir a, b;
    GameRun first = runGame("--headless --autoplay --scene 0 --seconds 120 --seed 1 --data-dir " + a.path());
    GameRun second = runGame("--headless --autoplay --scene 0 --seconds 120 --seed 1 --data-dir " + b.path());
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(second.status, 0) << second.out;
    // The wall-clock time differs from run to run, so it is taken out before the lines are
    // compared.
    EXPECT_EQ(withoutRealSeconds(first.out), withoutRealSeconds(second.out));
    // 120 seconds at 60 frames a second make the 7200 frames expected here.
    for (const char* key : {"\"scene\":0", "\"seed\":1", "\"frames\":7200", "\"game_seconds\":", "\"real_seconds\":",
                            "\"cubes_created\":", "\"round\":", "\"active_spawn_points\":", "\"next_spawn_timer\":"})
        EXPECT_NE(first.out.find(key), std::string::npos) << key << " in " << first.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(first.out, m, std::regex("\"cubes_created\":([0-9]+)")));
    EXPECT_GT(std::stoi(m[1]), 0) << "the autoplay starts a run from the start control";
}

TEST(Program, ValidateAcceptsTheShippedDataAndNamesTheFaultInABrokenCopy) {
    GameRun ok = runGame("--validate --assets " + kAssets);
    EXPECT_EQ(ok.status, 0) << ok.out;

    testing_support::TempDir copy;
    std::filesystem::copy(kAssets, copy.path(), std::filesystem::copy_options::recursive);
    std::string scene = copy.file("scenes/arena.json");
    std::string text = testing_support::readText(scene);
    size_t at = text.find("\"MaxActiveSpownPoints\"");
    ASSERT_NE(at, std::string::npos) << "the first arena lists its spawners' MaxActiveSpownPoints";
    // Only the first occurrence is renamed. The data format knows the spelling with \"Spown\", so
    // the ordinary spelling is the unknown key that must be reported.
    text.replace(at, std::strlen("\"MaxActiveSpownPoints\""), "\"MaxActiveSpawnPoints\"");
    std::ofstream(scene, std::ios::trunc) << text;

    GameRun broken = runGame("--validate --assets " + copy.path(), true);
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.out.find("arena.json"), std::string::npos) << broken.out;
    EXPECT_NE(broken.out.find("object '"), std::string::npos) << broken.out;
    EXPECT_NE(broken.out.find("MaxActiveSpawnPoints"), std::string::npos) << broken.out;
    // Both streams are captured, so one newline means the fault is the whole output.
    EXPECT_EQ(std::count(broken.out.begin(), broken.out.end(), '\n'), 1) << broken.out;

    GameRun start = runGame("--headless --frames 10 --assets " + copy.path(), true);
    EXPECT_EQ(start.status, 2) << "a normal start refuses broken data too";
}

TEST(Program, UsageErrorsExitWithStatusTwo) {
    // The two watches fail at different points: the first names an unknown component, the second a
    // known component with an unknown field.
    for (const char* args : {"--bogus", "--scene", "--scene x", "--seconds -1", "--frames 5 --seconds 2", "--watch Nope.x",
                             "--watch DifficultyController.nothing"}) {
        // With --headless placed last, the bare --scene is followed by another option and not by
        // the end of the line.
        GameRun r = runGame(std::string(args) + " --headless", true);
        EXPECT_EQ(r.status, 2) << args << ": " << r.out;
    }
    testing_support::TempDir d;
    // 7 is a proper number, unlike the x above, so it is refused because the build list has no
    // such entry.
    GameRun missing = runGame("--headless --frames 1 --scene 7 --data-dir " + d.path(), true);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("no scene with build index 7"), std::string::npos) << missing.out;
    EXPECT_EQ(runGame("--help").status, 0);
}

TEST(Program, AWatchPrintsEveryChangeOfTheSpawnIntervalExactly) {
    testing_support::TempDir d;
    std::string out = d.file("watch.jsonl");
    // The autoplay starts the run through the start control; the interval shrinks from the first tick.
    GameRun r = runGame("--headless --scene 0 --seconds 60 --seed 1 --autoplay --watch DifficultyController.NextSpownTimer"
                        " --watch-out " + out + " --data-dir " + d.path());
    ASSERT_EQ(r.status, 0);
    std::ifstream in(out);
    std::vector<std::string> values;
    std::string line;
    // The closing brace in the pattern makes the value the last thing on its line, so a number is
    // captured whole or not at all.
    std::regex value("\"field\":\"DifficultyController.NextSpownTimer\",\"value\":([0-9.e+-]+)\\}");
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, value)) << line;
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix.
        EXPECT_EQ(line.rfind("{\"frame\":", 0), 0u) << line;
        values.push_back(m[1]);
    }
    // The first frame, then one line per tick while the interval shrinks, in exact 32-bit values:
    // 5, 4.8, 4.6, 4.4, 4.2, a hair above 4, then a hair above 3.8 where it stays.
    std::vector<std::string> want;
    // This must stay a float and be lowered step by step as the game does. 0.2 has no exact binary
    // form, so the rounding adds up and the sixth value is not exactly 4; a double or a
    // multiplication would print other digits.
    float expected = 5.0f;
    for (int i = 0; i < 7; ++i) {
        char buf[32];
        // to_chars writes the shortest text that reads back as the same float, so equal text means
        // equal values. It adds no terminator, which is why the string is built from the two
        // pointers.
        auto res = std::to_chars(buf, buf + sizeof buf, expected);
        want.emplace_back(buf, res.ptr);
        expected -= 0.2f;
    }
    // Further lines are allowed, since only the first seven values are foretold; the last loop
    // still requires each line to differ from the one before.
    ASSERT_GE(values.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(values[i], want[i]) << i;
    for (size_t i = 1; i < values.size(); ++i) EXPECT_NE(values[i], values[i - 1]) << "a line without a change at " << i;
}

TEST(Program, AScriptRunsItsStepsLogsBadOnesAndQuits) {
    testing_support::TempDir d;
    d.write("script.json", R"([
      {"frame": 5, "tap": "No/Such/Object"},
      {"frame": 6, "pref": "HighScore", "int": 77},
      {"frame": 7, "pref": "HighScore", "float": 1.5},
      {"real": 1.0, "key": "back"},
      {"frame": 90, "quit": true}])");
    // The 30 seconds are only an upper limit of 1800 frames. Steps are counted from 0, so the
    // messages below concern the tap with no object and the float for an int key.
    GameRun r = runGame("--headless --seconds 30 --script " + d.file("script.json") + " --data-dir " + d.path(), true);
    // A step that fails while running is logged and the script goes on, so the status is still 0.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("script step 0: no object at 'No/Such/Object'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("script step 2: preference 'HighScore' holds a int, not a float"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"frames\":90"), std::string::npos) << "the quit step ends the run: " << r.out;

    // Two actions in one step are a fault in the script itself, so it is refused with status 2
    // before play, unlike the failed steps above.
    d.write("broken.json", R"([{"frame": 1, "tap": "A", "press": "B"}])");
    GameRun broken = runGame("--headless --frames 5 --script " + d.file("broken.json"), true);
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.out.find("broken.json: step 0: give exactly one action"), std::string::npos) << broken.out;
}

TEST(Program, AScriptedTapOnACubeByPathLowersItsHealthThroughTheTapPath) {
    testing_support::TempDir d;
    // Start the run with the start control, then tap the first cube by its path once cubes are about.
    d.write("tap.json", R"([{"frame": 10, "press": "Hud/Start/StartButton"},
                            {"real": 6.0, "tap": "Cube"}, {"real": 6.5, "quit": true}])");
    std::string out = d.file("watch.jsonl");
    // A returning player: a first start would show the settings and then run the tutorial instead.
    // Seed 2 puts the first cube in the open (at seed 1 it comes up under the joystick, which takes the tap).
    GameRun r = runGame("--headless --seed 2 --pref 'isOnStart Quality Int Data=int:0' --pref 'TutorialController_isEnabled=int:0' --script " + d.file("tap.json") +
                        " --watch 'Cube#EnemyController.Health' --watch-out " + out + " --data-dir " + d.path(), true);
    ASSERT_EQ(r.status, 0) << r.out;
    // The status alone would not show a missed tap, because a failed step is only logged.
    EXPECT_EQ(r.out.find("script step"), std::string::npos) << "every step ran: " << r.out;
    std::ifstream in(out);
    std::vector<std::pair<int, float>> health;  // frame, value
    std::string line;
    std::regex entry("\"frame\":([0-9]+).*\"value\":([0-9.e+-]+)");
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, entry)) << line;
        health.emplace_back(std::stoi(m[1]), std::stof(m[2]));
    }
    // The checks below read the last two entries, and with fewer than two the index size() - 2
    // would wrap around.
    ASSERT_GE(health.size(), 2u) << "the cube was watched from its set-up";
    // The tap lands on the frame its step is due (6 s of real time = frame 360) and takes one tap's damage.
    EXPECT_EQ(health.back().first, 360);
    // The run goes on to 6.5 s, about frame 390, so a last entry at frame 360 also shows that
    // nothing touched the cube's health after the tap. The store is new apart from the two
    // preferences given, so one tap takes 1.
    EXPECT_FLOAT_EQ(health.back().second, health[health.size() - 2].second - 1.0f);
}

namespace {

// The free-coins amount the game drew on its first frame (the last value the watch printed), or -1.
int freeCoinsDrawn(const std::string& watchFile) {
    // A file that cannot be opened yields no lines, so the caller gets -1 just as when the field
    // was never printed.
    std::ifstream in(watchFile);
    std::string line;
    int value = -1;
    std::regex field("\"field\":\"ZuboAdsManager.FreeCoinValue\",\"value\":(-?[0-9]+)\\}");
    while (std::getline(in, line)) {
        std::smatch m;
        // Each match replaces the one before, which leaves the last. Lines that do not match are
        // passed over without failing.
        if (std::regex_search(line, m, field)) value = std::stoi(m[1]);
    }
    return value;
}

struct Launch {
    std::string log;
    // The same mark for no amount that freeCoinsDrawn returns.
    int freeCoins = -1;
};

Launch launch(const std::string& args, bool windowed) {
    // Each launch has a folder of its own, so no saved state carries over and the amount drawn can
    // be put down to the seed.
    testing_support::TempDir d;
    const std::string watch = d.file("watch.jsonl");
    // In windowed mode the variables select SDL's offscreen video and dummy audio drivers, so
    // neither a display nor a sound device is needed.
    testsupport::BinaryRun r = testsupport::runBinary(
        (windowed ? "" : "--headless ") + args + " --frames 3 --watch ZuboAdsManager.FreeCoinValue --watch-out " + watch +
            " --data-dir " + d.file("data"),
        testsupport::Streams::OutAndErr, windowed ? "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy" : "");
    // An ASSERT needs a function that returns void, so a bad status is noted here and the launch
    // still returns what it has.
    EXPECT_EQ(r.status, 0) << r.out;
    // The watch file is read while d is still alive, before the folder object is destroyed on
    // return.
    return {r.out, freeCoinsDrawn(watch)};
}

}  // namespace

TEST(Program, AWindowedGameSeedsFromTheClockUnlessGivenWhileHeadlessKeepsSeedOne) {
    Launch first = launch("", true);
    // Without a usable window the program carries on headless, where no clock seed is drawn, so
    // there would be nothing to test.
    if (first.log.find("running headless") != std::string::npos) GTEST_SKIP() << "no offscreen GL window here";
    Launch second = launch("", true);
    std::regex clock("seed ([0-9]+) from the clock");
    // The matches hold iterators into the two logs, so first and second must stay unchanged while
    // a and b are in use.
    std::smatch a, b;
    ASSERT_TRUE(std::regex_search(first.log, a, clock)) << first.log;
    ASSERT_TRUE(std::regex_search(second.log, b, clock)) << second.log;
    EXPECT_NE(a[1], b[1]) << "two launches play two sequences";

    // The logged seed is the one the window played: headless with it draws the same free-coins amount.
    ASSERT_GE(first.freeCoins, 0);
    EXPECT_EQ(launch("--seed " + a[1].str(), false).freeCoins, first.freeCoins);
    EXPECT_EQ(launch("--seed " + b[1].str(), false).freeCoins, second.freeCoins);

    // --seed holds in a window too, and headless runs without it stay on seed 1.
    Launch given = launch("--seed 5", true);
    // The clock message must be absent here: a given seed replaces the clock's and is not mixed
    // with it.
    EXPECT_EQ(given.log.find("from the clock"), std::string::npos) << given.log;
    EXPECT_EQ(given.freeCoins, launch("--seed 5", false).freeCoins);
    Launch headless = launch("", false);
    // The comma after the 1 keeps seeds such as 10 or 17 from matching.
    EXPECT_NE(headless.log.find("\"seed\":1,"), std::string::npos) << headless.log;
    EXPECT_EQ(headless.freeCoins, launch("--seed 1", false).freeCoins);
}

TEST(Program, FrameTimesGiveEveryHeadlessFrameAndAddUpToTheSummary) {
    testing_support::TempDir d;
    const std::string file = d.file("frames.tsv");
    GameRun r = runGame("--headless --autoplay --scene 0 --seconds 120 --seed 1 --frame-times " + file + " --data-dir " + d.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(file);
    std::string header;
    std::getline(in, header);
    // The extraction below reads the fields in exactly this order, so a column added or moved has
    // to change in both places.
    EXPECT_EQ(header, "frame\twall_us\tcpu_us\tcubes_made\tother_made\tkills\tbombs\tdeaths\tscene_loads\tcrowd");
    int64_t frames = 0, cubes = 0, others = 0, kills = 0, deaths = 0, crowdMost = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        int64_t frame = 0, made = 0, other = 0, killed = 0, bombs = 0, died = 0, loads = 0, crowd = 0;
        double wall = -1, cpu = -1;
        // All ten fields must parse. Bombs and scene loads are not checked further, but they have
        // to be read to reach the columns after them.
        ASSERT_TRUE(fields >> frame >> wall >> cpu >> made >> other >> killed >> bombs >> died >> loads >> crowd) << line;
        // Counting up inside the comparison requires frames numbered from 1 without a gap or a
        // repeat, and leaves the total for the check after the loop.
        EXPECT_EQ(frame, ++frames);
        EXPECT_GE(wall, 0.0);
        EXPECT_GE(cpu, 0.0);
        cubes += made;
        others += other;
        kills += killed;
        deaths += died;
        // The crowd is tracked by its peak and not summed, since the same cubes can be present in
        // many frames.
        crowdMost = std::max(crowdMost, crowd);
    }
    EXPECT_EQ(frames, 7200);
    // The rows hold what happened in each frame, so their sums must reach the run's totals; an
    // event left out of the rows or counted twice would break the match.
    EXPECT_EQ(cubes, static_cast<int64_t>(testsupport::summaryNumber(r.out, "cubes_created")));
    EXPECT_EQ(kills, static_cast<int64_t>(testsupport::summaryNumber(r.out, "kills")));
    EXPECT_EQ(deaths, static_cast<int64_t>(testsupport::summaryNumber(r.out, "deaths")));
    EXPECT_GT(kills, 0) << "the autoplay fought";
    EXPECT_GT(others, 0) << "kills leave drops and effects";
    EXPECT_GT(crowdMost, 0) << "cubes chased the ball";

    // Timed frames are headless ones, and the file must be writable before any frame runs.
    EXPECT_EQ(runGame("--frames 1 --frame-times " + file, true).status, 2);
    // The parent folders do not exist, so opening the file fails whatever the user's rights are.
    GameRun unwritable = runGame("--headless --frames 1 --frame-times " + d.path() + "/no/such/folder/f --data-dir " + d.path(), true);
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.out.find("cannot write"), std::string::npos) << unwritable.out;
}
