// Reports the game service refused are kept until it takes them, through the real binary and the local
// game service's own file: an achievement report that fails (the service's failure setting) waits in
// the store across the end of the program and is sent at the next start, once the player is signed in.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "core/PrefKeys.h"
#include "platform/gameservice/LocalGameService.h"
#include "platform/store/PrefStore.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

// The shipped settings with the service signing in by itself and its reports succeeding or not.
std::string settingsWith(const testing_support::TempDir& dir, bool reportsSucceed) {
    std::ifstream in(TA_SOURCE_DIR "/assets/settings.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = std::regex_replace(text.str(), std::regex("\"headless_answer\": \"cancel\""), "\"headless_answer\": \"sign_in\"");
    s = std::regex_replace(s, std::regex("\"reports_succeed\": true"),
                           std::string("\"reports_succeed\": ") + (reportsSucceed ? "true" : "false"));
    const std::string name = reportsSucceed ? "taking.json" : "refusing.json";
    dir.write(name, s);
    return dir.file(name);
}

double achievementInService(const std::string& dataDir) {
    engine::LocalGameServiceConfig c;
    c.databasePath = dataDir + "/gameservice.db";
    engine::LocalGameService service(c);
    std::ifstream in(TA_SOURCE_DIR "/assets/settings.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string settings = text.str();
    std::smatch m;
    if (!std::regex_search(settings, m, std::regex("\"achievement_id\": \"([^\"]+)\""))) return -1;
    return service.achievementPercent(m[1]);
}

int32_t storedInt(const std::string& dataDir, std::string_view key) {
    engine::PrefStore store(dataDir);
    return store.getInt(key, -7);
}

TEST(KeptReports, AFailedAchievementReportIsSentAtTheNextStart) {
    testing_support::TempDir dir;
    const std::string data = dir.file("data");
    // A damage upgrade that takes the ball to the dark-cubes side reports the achievement a second later.
    dir.write("upgrade.json", R"([
        {"frame": 30, "press": "Hud/Start/Upgrades"},
        {"frame": 90, "press": "Shop/UpgradePanel/Box/Damage/Buy"}])");
    const testsupport::BinaryRun refused = testsupport::runBinary(
        "--assets " TA_SOURCE_DIR "/assets --headless --frames 240 --data-dir " + data + " --settings " +
            settingsWith(dir, false) + " --script " + dir.file("upgrade.json") +
            " --pref PlayerDamage=int:14 --pref MaxStartHealth=float:100 --pref Coins=int:100000"
            " --pref 'isOnStart Quality Int Data=int:0' --pref TutorialController_isEnabled=int:0",
        testsupport::Streams::OutAndErr);
    ASSERT_EQ(refused.status, 0) << refused.out;
    ASSERT_NE(refused.out.find("\"dark_side\":true"), std::string::npos) << "the upgrade did not happen:\n" << refused.out;
    EXPECT_EQ(refused.out.find("[script]"), std::string::npos) << "a step missed its button:\n" << refused.out;
    EXPECT_EQ(achievementInService(data), 0.0) << "the service refused the report";
    EXPECT_EQ(storedInt(data, game::prefkeys::kUnsentAchievement), 1) << "the refused report waits in the store";

    // The next start signs in and sends it; nothing else asks for it.
    const testsupport::BinaryRun next = testsupport::runBinary(
        "--assets " TA_SOURCE_DIR "/assets --headless --frames 30 --data-dir " + data + " --settings " + settingsWith(dir, true),
        testsupport::Streams::OutAndErr);
    ASSERT_EQ(next.status, 0) << next.out;
    EXPECT_EQ(achievementInService(data), 100.0) << next.out;
    EXPECT_EQ(storedInt(data, game::prefkeys::kUnsentAchievement), 0) << "sent: nothing waits any more";

    // Taken once, it is not sent again.
    const testsupport::BinaryRun third = testsupport::runBinary(
        "--assets " TA_SOURCE_DIR "/assets --headless --frames 30 --data-dir " + data + " --settings " + settingsWith(dir, true),
        testsupport::Streams::OutAndErr);
    ASSERT_EQ(third.status, 0);
    EXPECT_EQ(third.out.find("kept from an earlier report"), std::string::npos) << third.out;
}

}  // namespace
