// A headless run is a function of its seed, its inputs and the texts the servers publish: how fast the
// network answers must not show in its summary line. Through the real binary with the shipped settings,
// and with the remote addresses on a server of the test's own that answers after a different delay
// every time.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "online/TextServer.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using onlinetest::JitteryServer;
using onlinetest::settingsFor;
using testing_support::TempDir;
using testsupport::runBinary;
using testsupport::withoutRealSeconds;

std::string headlessLine(const std::string& args) {
    TempDir data;  // a fresh start every time: nothing stored from an earlier run takes part
    const testsupport::BinaryRun r = runBinary(args + " --data-dir " + data.path());
    EXPECT_EQ(r.status, 0) << args;
    return withoutRealSeconds(r.out);
}

TEST(RepeatableRun, TheShippedSettingsGiveTheSameLineForASeedTenTimesInARow) {
    const std::string args = "--headless --autoplay --seed 508 --seconds 60";
    const std::string first = headlessLine(args);
    ASSERT_NE(first.find("\"seed\":508"), std::string::npos) << first;
    for (int i = 1; i < 10; ++i) EXPECT_EQ(headlessLine(args), first) << "run " << i + 1;
}

TEST(RepeatableRun, TheSameTextsGiveTheSameLineHoweverLateTheServerAnswers) {
    const std::string args = "--headless --autoplay --seed 508 --seconds 40";
    TempDir dir;
    std::string unpublished;
    {
        JitteryServer nothing({});
        unpublished = headlessLine(args + " --settings " + settingsFor(nothing, dir));
    }
    // A spawn-interval floor changes when cubes come, and so what the line counts.
    JitteryServer server({{"spawn_interval_floor", "2"}, {"version", "0.1.0"}});
    const std::string settings = settingsFor(server, dir);
    const std::string first = headlessLine(args + " --settings " + settings);
    EXPECT_NE(first, unpublished) << "the published floor took no part in the run";
    for (int i = 1; i < 5; ++i) EXPECT_EQ(headlessLine(args + " --settings " + settings), first) << "run " << i + 1;
}

}  // namespace
