// The real program on the third arena's dark-cubes side with the built-in player and the invariant
// checker on: deaths and restarts reload the arena (a new scene that may sit where the old one was),
// the dark-500 cube comes and goes, and not one frame may break an invariant. One seed per test, so
// CTest runs them side by side.
#include <gtest/gtest.h>

#include <string>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using testsupport::runBinary;
using testsupport::summaryInt;

class DarkSideRestarts : public ::testing::TestWithParam<int> {};

TEST_P(DarkSideRestarts, NoInvariantBreaksAcrossRestarts) {
    testing_support::TempDir dir;
    const testsupport::BinaryRun r =
        runBinary("--headless --scene 2 --autoplay --check-invariants --seconds 300 --seed " + std::to_string(GetParam()) +
                  " --data-dir " + dir.path() + " --pref PlayerDamage=int:20 --pref MaxStartHealth=float:120" +
                  " --pref 'isOnStart Quality Int Data=int:0' --pref TutorialController_isEnabled=int:0");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"dark_side\":true"), std::string::npos) << r.out;
    EXPECT_GE(summaryInt(r.out, "runs"), 2) << "no restart to check: " << r.out;
    EXPECT_EQ(summaryInt(r.out, "invariant_breaks"), 0) << r.out;
}

// Seeds whose runs die and restart within the time, the dark-500 cube's show among them.
INSTANTIATE_TEST_SUITE_P(Seeds, DarkSideRestarts, ::testing::Values(1, 2, 3, 4, 5, 7, 8));

}  // namespace
