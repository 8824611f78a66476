// The random player through the real binary, the short form of scripts/random-input: on every arena,
// on both sides and with and without the built-in player beside it, a storm of random taps, presses,
// drags, stick moves, back keys and ad closes ends normally with no broken invariant; and the same
// seed gives the same storm.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

struct StormCase {
    int scene;
    bool dark;
    bool autoplay;
};

std::string storm(const StormCase& c, const std::string& dataDir, int seed) {
    std::string args = "--assets " TA_SOURCE_DIR "/assets --headless --random-input --check-invariants --frames 3600"
                       " --scene " + std::to_string(c.scene) + " --seed " + std::to_string(seed) + " --data-dir " + dataDir;
    if (c.autoplay) args += " --autoplay";
    if (c.dark) args += " --pref PlayerDamage=int:20 --pref MaxStartHealth=float:120";
    const testsupport::BinaryRun r = testsupport::runBinary(args);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out.substr(0, r.out.find('\n'));
}

TEST(RandomInput, EveryArenaAndSideWithstandsTheStorm) {
    int64_t closes = 0, backKeys = 0, drags = 0, presses = 0, kills = 0;
    for (int scene = 0; scene < 3; ++scene)
        for (bool dark : {false, true})
            for (bool autoplay : {false, true}) {
                SCOPED_TRACE("scene " + std::to_string(scene) + (dark ? " dark" : " first") + (autoplay ? " with autoplay" : ""));
                testing_support::TempDir data;
                const std::string line = storm({scene, dark, autoplay}, data.path(), 7 + scene);
                EXPECT_EQ(testsupport::summaryInt(line, "frames"), 3600) << line;
                EXPECT_EQ(testsupport::summaryInt(line, "invariant_breaks"), 0) << line;
                EXPECT_GT(testsupport::summaryInt(line, "random_taps"), 0) << line;
                closes += testsupport::summaryInt(line, "random_ad_closes");
                backKeys += testsupport::summaryInt(line, "random_back_keys");
                drags += testsupport::summaryInt(line, "random_drags");
                presses += testsupport::summaryInt(line, "random_presses");
                kills += testsupport::summaryInt(line, "kills");
            }
    // Every kind of action reached the game somewhere in the storm.
    EXPECT_GT(closes, 0);
    EXPECT_GT(backKeys, 0);
    EXPECT_GT(drags, 0);
    EXPECT_GT(presses, 0);
    EXPECT_GT(kills, 0);
}

TEST(RandomInput, TheSameSeedGivesTheSameStorm) {
    testing_support::TempDir a, b;
    const std::string first = storm({1, false, false}, a.path(), 3);
    const std::string second = storm({1, false, false}, b.path(), 3);
    // Wall time and the process's memory are the machine's; everything else is the storm's.
    auto played = [](const std::string& line) {
        return std::regex_replace(testsupport::withoutRealSeconds(line), std::regex("\"peak_memory_kb\":[0-9]+"), "");
    };
    EXPECT_EQ(played(first), played(second));
}

}  // namespace
