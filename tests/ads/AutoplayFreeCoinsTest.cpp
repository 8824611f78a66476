// The program with the autoplay and its ads on: the free-coins offer of the death panel is paid through
// the local network's rewarded ad, and the summary's free_coins counts what was paid; with no ad ever
// filled nothing is paid and the runs still go on.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <regex>
#include <string>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace adstest {
namespace {

std::string run(const std::string& args) {
    return testsupport::runBinary("--assets " TA_SOURCE_DIR "/assets " + args).out;
}

int64_t field(const std::string& out, const std::string& name) { return testsupport::summaryInt(out, name); }

TEST(AutoplayFreeCoinsTest, TheOfferPaysThroughTheRewardedAdOnlyWhenAnAdIsFilled) {
    const std::string shipped = testing_support::readText(TA_SOURCE_DIR "/assets/settings.json");
    const std::string unfilled = std::regex_replace(shipped, std::regex("\"fill_rate\": *[0-9.]+"), "\"fill_rate\": 0");
    ASSERT_NE(unfilled, shipped);

    // A weak player who has seen the settings and the tutorial, so the runs end and the offer shows.
    const std::string common =
        "--headless --autoplay --seed 6 --seconds 200 --pref \"isOnStart Quality Int Data=int:0\" "
        "--pref TutorialController_isEnabled=int:0 --pref MaxStartHealth=float:1 ";
    struct Case {
        bool filled;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.filled);
        testing_support::TempDir dir;
        std::string settings = TA_SOURCE_DIR "/assets/settings.json";
        if (!c.filled) {
            dir.write("settings.json", unfilled);
            settings = dir.file("settings.json");
        }
        const std::string out = run(common + "--data-dir " + dir.file("data") + " --settings " + settings);
        ASSERT_GE(field(out, "deaths"), 1) << out;
        EXPECT_GE(field(out, "runs"), 2) << "the offer never holds up the restart for good";
        if (c.filled) {
            EXPECT_GE(field(out, "free_coins"), 50) << out;  // at least one grant of 50..99
        } else {
            EXPECT_EQ(field(out, "free_coins"), 0) << out;
        }
    }
}

}  // namespace
}  // namespace adstest
