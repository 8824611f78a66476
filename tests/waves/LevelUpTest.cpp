// Level-ups: how Round and the number of cubes per tick climb, for weak and strong players, at the
// points' maximum and past it, with Stop_7_At, and when the bomb button shows.
#include <ostream>
#include <string>

#include "ArenaFixture.h"

namespace wavetest {
namespace {

// One level-up as a before and after picture: the test writes the first seven values after the
// name into the arena, forces one tick and compares the last four. The layout only decides which
// of the two bomb buttons bombShown speaks of.
struct LevelUpCase {
    const char* name;
    int32_t round;
    int32_t activeSpownPoints;
    int32_t maxActiveSpownPoints;
    int32_t stop7At;
    int32_t playerDamage;
    float maxStartHealth;
    int32_t layout;
    // after the level-up
    int32_t roundAfter;
    int32_t activeSpownPointsAfter;
    int32_t stop7AtAfter;
    bool bombShown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failing case prints as raw bytes.
void PrintTo(const LevelUpCase& c, std::ostream* os) { *os << c.name; }

constexpr int32_t kWeak = 1;
// Strength takes damage and health together: 15 with a health of 100 passes round nine, while 14
// with 100, or 15 with 99.9, stays there.
constexpr int32_t kStrong = 15;

class LevelUp : public ArenaFixture, public ::testing::WithParamInterface<LevelUpCase> {};

TEST_P(LevelUp, MovesRoundAndSpawnPointsAsTheRulesSay) {
    const LevelUpCase& c = GetParam();
    ASSERT_EQ(first->Point.size(), 8u);  // the cases count on the first side's eight points
    // The case that starts at round 20 and stays there holds only while this is the limit.
    ASSERT_EQ(dc->MaxRound, 20);
    startSpawning(first);
    dc->Round = c.round;
    dc->ActiveSpownPoints = c.activeSpownPoints;
    first->MaxActiveSpownPoints = c.maxActiveSpownPoints;
    dc->Stop_7_At = c.stop7At;
    stats->PlayerDamage = c.playerDamage;
    health->MaxStartHealth = c.maxStartHealth;
    health->SwitchPricesImagesPosNum = c.layout;
    // A full arena: level-ups happen all the same, and no cube gets in the way of the counts.
    gf->CurrentActiveEnemies = gf->MaxActiveEnemies;
    // With the counter already at its maximum, the very next tick is the level-up, so one tick is
    // enough for each case.
    dc->DifficultyLevelCounter = dc->MaxDifficultyLevelCounter;

    tick();

    EXPECT_EQ(dc->Round, c.roundAfter);
    EXPECT_EQ(dc->ActiveSpownPoints, c.activeSpownPointsAfter);
    EXPECT_EQ(dc->Stop_7_At, c.stop7AtAfter);
    EXPECT_EQ(dc->DifficultyLevelCounter, 1);
    // Exactly one button may show, and neither when bombShown is false, so a button lit in the
    // wrong layout fails too.
    EXPECT_EQ(stats->BombButton->activeSelf(), c.bombShown && c.layout == 0);
    EXPECT_EQ(stats->BombButton2->activeSelf(), c.bombShown && c.layout != 0);
    EXPECT_EQ(newCubes(), 0);
}

// A case that starts with its points equal to the maximum tries to raise Round; one that starts
// below or above it only gains a point. The reset sets the points to five whatever they were, so 4
// of 4 becomes 5 and 6 of 6 also becomes 5. With Stop_7_At at 12, going from round 10 to 11 keeps
// six points, and reaching 12 clears it and resets them to five. Names must be unique and
// alphanumeric, since they become test names.
INSTANTIATE_TEST_SUITE_P(
    Rules, LevelUp,
    ::testing::Values(
        LevelUpCase{"BelowTheMaximumThePointsClimb", 3, 3, 4, 0, kWeak, 56, 0, 3, 4, 0, false},
        LevelUpCase{"AtTheMaximumRoundRisesAndPointsDropToFive", 3, 4, 4, 0, kWeak, 56, 0, 4, 5, 0, false},
        LevelUpCase{"FromRoundFiveTheBombButtonShows", 4, 4, 4, 0, kWeak, 56, 0, 5, 5, 0, true},
        LevelUpCase{"LeftLayoutShowsTheLeftBombButton", 4, 4, 4, 0, kWeak, 56, 1, 5, 5, 0, true},
        LevelUpCase{"WeakPlayerClimbsToNine", 8, 6, 6, 0, kWeak, 56, 0, 9, 7, 0, true},
        LevelUpCase{"WeakPlayerStaysAtNineAndPointsPassTheMaximum", 9, 6, 6, 0, kWeak, 56, 0, 9, 7, 0, true},
        LevelUpCase{"PastTheMaximumPointsClimbWithoutRound", 9, 7, 6, 0, kWeak, 56, 0, 9, 8, 0, false},
        LevelUpCase{"PointsStopAtTheNumberOfSpawnPoints", 9, 8, 8, 0, kWeak, 56, 0, 9, 8, 0, true},
        LevelUpCase{"DamageFourteenIsNotStrong", 9, 6, 6, 0, 14, 100, 0, 9, 7, 0, true},
        LevelUpCase{"HealthBelowHundredIsNotStrong", 9, 6, 6, 0, kStrong, 99.9f, 0, 9, 7, 0, true},
        LevelUpCase{"StrongPlayerPassesNineAndResets", 9, 6, 6, 0, kStrong, 100, 0, 10, 5, 0, true},
        LevelUpCase{"StrongPlayerReachingEighteenAddsAPoint", 17, 6, 6, 0, kStrong, 100, 0, 18, 7, 0, true},
        LevelUpCase{"StrongPlayerAtAllPointsClimbsRound", 18, 8, 8, 0, kStrong, 100, 0, 19, 8, 0, true},
        LevelUpCase{"RoundStopsAtMaxRound", 20, 6, 6, 0, kStrong, 100, 0, 20, 6, 0, false},
        LevelUpCase{"StartAboveTheMaximumOnlyClimbs", 1, 5, 4, 0, kWeak, 56, 0, 1, 6, 0, false},
        LevelUpCase{"Stop7AtHoldsThePointsAtTheMaximum", 10, 6, 6, 12, kStrong, 100, 0, 11, 6, 12, true},
        LevelUpCase{"ReachingStop7AtClearsItAndTheResetReturns", 11, 6, 6, 12, kStrong, 100, 0, 12, 5, 0, true},
        LevelUpCase{"WeakPlayerUnderStop7AtStandsStill", 9, 6, 6, 12, kWeak, 56, 0, 9, 6, 12, true}),
    [](const auto& test) { return std::string(test.param.name); });

using LevelCounter = ArenaFixture;

TEST_F(LevelCounter, ALevelUpComesEveryFifthTickThatFindsRoom) {
    startSpawning(first);
    dc->ActiveSpownPoints = 2;
    gf->MaxActiveEnemies = 1000;  // room for every cube of these ticks
    std::vector<int32_t> counters;
    for (int i = 0; i < 6; ++i) {
        tick();
        counters.push_back(dc->DifficultyLevelCounter);
    }
    // The counter restarts at 1, not 0, so after a level-up four more ticks bring it back to 5 and
    // the fifth levels up again.
    EXPECT_EQ(counters, (std::vector<int32_t>{2, 3, 4, 5, 1, 2}));
    EXPECT_EQ(dc->ActiveSpownPoints, 3) << "the fifth tick was a level-up";
    // The fifth tick already makes three cubes, so the points rise before that tick spawns: four
    // ticks of two and two of three make 14.
    EXPECT_EQ(newCubes(), 2 + 2 + 2 + 2 + 3 + 3);
}

}  // namespace
}  // namespace wavetest
