// The autoplay through the real binary on a fresh data dir: it meets the settings canvas, confirms,
// plays the tutorial through taps and a drag, then the real run; the second and third arenas are played
// from their own start.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

struct Played {
    int status = -1;
    std::string summary;  // the last line
};

Played play(const std::string& args) {
    Played r;
    const testsupport::BinaryRun run = testsupport::runBinary(args);
    r.status = run.status;
    const std::string& out = run.out;
    const size_t last = out.rfind('{');
    if (last != std::string::npos) r.summary = out.substr(last);
    return r;
}

std::string value(const std::string& summary, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(summary, m, std::regex("\"" + key + "\":(\"[^\"]*\"|[^,}]+)"))) {
        ADD_FAILURE() << "no " << key << " in " << summary;
        return {};
    }
    return m[1];
}

TEST(AutoplayMenus, AFreshInstallGoesThroughTheSettingsAndTheTutorialIntoTheRealRun) {
    testing_support::TempDir dir;
    const Played r = play("--headless --scene 0 --seconds 90 --seed 5 --autoplay --data-dir " + dir.path());
    ASSERT_EQ(r.status, 0) << r.summary;
    EXPECT_EQ(value(r.summary, "tutorial_done"), "true") << r.summary;
    EXPECT_EQ(value(r.summary, "runs"), "2") << "the tutorial's start and the real run's";
    EXPECT_GT(std::stoi(value(r.summary, "kills")), 1) << "more than the tutorial cube: " << r.summary;
    EXPECT_EQ(value(r.summary, "scene_changes"), "0");
}

TEST(AutoplayMenus, TheOtherArenasArePlayedFromTheirOwnStart) {
    for (const char* arena : {"1", "2"}) {
        SCOPED_TRACE(arena);
        testing_support::TempDir dir;
        const Played r = play(std::string("--headless --scene ") + arena +
                              " --seconds 60 --seed 3 --autoplay --data-dir " + dir.path());
        ASSERT_EQ(r.status, 0) << r.summary;
        EXPECT_EQ(value(r.summary, "scene"), arena);
        EXPECT_GT(std::stoi(value(r.summary, "kills")), 0) << r.summary;
        EXPECT_EQ(value(r.summary, "tutorial_done"), "false") << "the tutorial belongs to the first arena";
    }
}

}  // namespace
