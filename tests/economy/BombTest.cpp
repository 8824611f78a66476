// The bomb of the shipped first arena, bought on the bomb button of either layout during a run: what it
// costs and refuses, how it sweeps the listed cubes (torus cubes with their ring up survive at health 0),
// the long ring it fires, the after-bomb waves past Round 4, its flash, and the count it leaves in the
// statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/EconomyFixture.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemyDamage.h"
#include "enemies/SpownController.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"

namespace economytest {
namespace {

constexpr std::string_view kBombRight = "Hud/InRun/BombButton";
constexpr std::string_view kBombLeft = "Hud/InRun/BombButton2";
constexpr std::string_view kFlash = "Game/Stats/BombFlash";

class BombTest : public EconomyFixture {
protected:
    // A run with the waves held back, at a wave level, with the current layout's bomb button showing
    // (a layout switch shows it from Round 5 on; below that the test shows it itself).
    void startBombRun(int32_t coins, int32_t round, bool left = false) {
        startRun();
        gf2().spownController->setEnabled(false);
        stats().Coins = coins;
        difficulty().Round = std::max(round, 5);
        tapUi(left ? "Hud/InRun/LayoutSwitch/ToLeft" : "Hud/InRun/LayoutSwitch/ToRight");
        difficulty().Round = round;
        ASSERT_TRUE(active(left ? kBombLeft : kBombRight));
        ASSERT_FALSE(active(left ? kBombRight : kBombLeft));
    }

    int32_t bombsStored() { return storedInt(keys::kStatisticsBombActiveTimes); }
};

TEST_F(BombTest, TheBombCostsItsPriceOnEitherButtonAndIsRefusedBelowIt) {
    struct Case {
        int32_t coins;
        bool left;
        bool bought;
    };
    const Case cases[] = {{69, false, false}, {0, true, false}, {70, false, true}, {70, true, true}, {250, true, true}};
    int32_t bombs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("coins " + std::to_string(c.coins) + (c.left ? " on the left" : " on the right"));
        startBombRun(c.coins, 3, c.left);
        // Stored values the game would overwrite if it saved: the balance and the statistics.
        engine().prefs().setInt(keys::kCoins, 12345);
        engine().prefs().setInt(keys::kStatisticsPlayTimes, 777);
        // The torus held still, so what the bomb loads into it can be read before it fires.
        torus().setEnabled(false);
        const int64_t sounds = pressSounds();
        const std::string labelBefore = label(kCoinsLabel);
        const uint64_t units = engine().prefs().unitsWritten();
        tapUi(c.left ? kBombLeft : kBombRight);
        if (c.bought) ++bombs;
        EXPECT_EQ(engine().prefs().unitsWritten() - units, c.bought ? 1u : 0u)
            << "the bomb's statistic and its price are one purchase on disk";

        EXPECT_EQ(stats().Coins, c.bought ? c.coins - 70 : c.coins);
        EXPECT_EQ(storedInt(keys::kCoins), c.bought ? c.coins - 70 : 12345);
        EXPECT_EQ(label(kCoinsLabel), c.bought ? std::to_string(c.coins - 70) : labelBefore)
            << "a refused press redraws nothing";
        EXPECT_EQ(pressSounds(), sounds + (c.bought ? 1 : 0));
        EXPECT_EQ(statistics().BombActiveTimes, bombs);
        EXPECT_EQ(storedInt(keys::kStatisticsPlayTimes), c.bought ? statistics().PlayTimes : 777)
            << "a bomb saves the statistics, a refused press saves nothing";
        EXPECT_EQ(bombsStored(), bombs);
        EXPECT_EQ(torus().TorusCount, c.bought ? 2 : 0) << "the long ring is next";
        EXPECT_FLOAT_EQ(torus().PTValue, c.bought ? torus().PTActiveValue + 0.2f : 0.0f) << "just past the threshold";
        EXPECT_TRUE(active(c.left ? kBombLeft : kBombRight)) << "at Round 3 the button stays";
    }
    EXPECT_EQ(bombs, 3);
}

TEST_F(BombTest, ABombWhileTheTorusBurnsTopsItUpToTenInsteadOfFiringAgain) {
    startBombRun(100, 3);
    torus().isActive = true;
    torus().PTValue = 1.5f;
    torus().TorusCount = 0;
    const int32_t longRings = statistics().TorusActiveTimes, shortRings = statistics().Torus2ActiveTimes;
    tapUi(kBombRight);
    EXPECT_EQ(stats().Coins, 30);
    // Ten, less the one frame of drain since the press: 20 s more at the usual rate.
    EXPECT_NEAR(torus().PTValue, 10.0f - torus().Decrease_Speed * testsupport::kFrameSeconds, 1e-4f);
    EXPECT_EQ(torus().TorusCount, 2) << "the long ring is next";
    EXPECT_TRUE(torus().isActive);
    EXPECT_EQ(statistics().TorusActiveTimes, longRings) << "no new firing";
    EXPECT_EQ(statistics().Torus2ActiveTimes, shortRings);
    runSeconds(19.9);
    EXPECT_TRUE(torus().isActive);
    runSeconds(0.2);
    EXPECT_FALSE(torus().isActive);
}

TEST_F(BombTest, WithBombsSwitchedOffAPressHidesBothButtonsAndSpendsNothing) {
    startBombRun(500, 7);
    gf2().isBomb = false;
    tapUi(kBombRight);
    EXPECT_FALSE(active(kBombRight));
    EXPECT_FALSE(active(kBombLeft));
    EXPECT_EQ(stats().Coins, 500);
    EXPECT_EQ(statistics().BombActiveTimes, 0);
    EXPECT_FALSE(stats().AfterBombEffect);
    EXPECT_EQ(torus().TorusCount, 0);
}

TEST_F(BombTest, TheBombSweepsEveryListedCubeButATorusCubeWithItsRingUp) {
    startBombRun(70, 3);
    std::vector<game::EnemyController*> cubes;
    for (float x : {-4.0f, 0.0f, 4.0f}) cubes.push_back(placeCube({x, 0, -5}));
    // Out of reach of the long ring the bomb fires, which would break its ring and finish it.
    game::EnemyController* ringed = placeCube({0, 0, 8}, templateNamed("torusCube"));
    ASSERT_TRUE(ringed && ringed->isActiveTorus);
    ASSERT_EQ(gf().Enemies.size(), 4u);
    ASSERT_EQ(gf().CurrentActiveEnemies, 4);
    // Two of them on the ball, and the torus cube too.
    for (game::EnemyController* attacker : {cubes[0], cubes[1], ringed}) attacker->enemyDamage->isAttacking = true;
    gf().AttackersNumber = 3;
    const std::vector<int32_t> killsBefore = statistics().EnemiesDestroyTimes;
    const int32_t score = death().Score;
    const int32_t bombPoints = death().DestroyCubesByBombPoint;
    const int32_t longRings = statistics().TorusActiveTimes;

    tapUi(kBombRight);
    // The press comes in the input step; the torus fires its long ring in the same frame's update.
    EXPECT_EQ(statistics().TorusActiveTimes, longRings + 1);
    EXPECT_TRUE(torus().isActive);
    EXPECT_TRUE(torus().Torus->activeSelf());

    for (game::EnemyController* cube : cubes) {
        ASSERT_TRUE(cube) << "the dying cube stays a while";
        EXPECT_TRUE(cube->enemyDamage->isDead);
        EXPECT_EQ(cube->Health, 0.0f);
        EXPECT_EQ(cube->enemyDamage->animator->currentState(), "Death");
    }
    EXPECT_EQ(death().Score, score + 3 * bombPoints) << "every bomb kill scores the bomb's points";
    int32_t kills = 0;
    for (size_t t = 0; t < killsBefore.size(); ++t) kills += statistics().EnemiesDestroyTimes[t] - killsBefore[t];
    EXPECT_EQ(kills, 3);

    EXPECT_EQ(ringed->Health, 0.0f) << "swept to 0";
    EXPECT_FALSE(ringed->enemyDamage->isDead) << "but its ring turned the tap away";
    EXPECT_EQ(gf().CurrentActiveEnemies, 1) << "the survivor is still counted";
    EXPECT_EQ(gf().AttackersNumber, 1) << "and still attacking";

    // A tap while its ring is up still does nothing.
    tapOn(*ringed);
    EXPECT_FALSE(ringed->enemyDamage->isDead);
    // Its ring breaks, and after the flash its next tap finishes it, for its own points.
    runSeconds(1.0);
    ringed->isActiveTorus = false;
    tapOn(*ringed);
    EXPECT_TRUE(ringed->enemyDamage->isDead);
    EXPECT_EQ(death().Score, score + 3 * bombPoints + ringed->DestroyPoint);
    EXPECT_EQ(gf().CurrentActiveEnemies, 0) << "counted out once, never below zero";
    EXPECT_EQ(gf().AttackersNumber, 0);
}

TEST_F(BombTest, TheFlashHoldsTheBombStateForItsLength) {
    startBombRun(70, 3);
    ASSERT_FALSE(active(kFlash));
    ASSERT_FALSE(stats().isBombing);
    tapUi(kBombRight);
    // The press lands in the first frame of tapUi; the flash has run one frame since.
    EXPECT_TRUE(stats().isBombing);
    EXPECT_TRUE(active(kFlash));
    EXPECT_EQ(stats().BombAnimator->currentState(), "BombFadeInEffect");
    runSeconds(0.45);
    EXPECT_TRUE(stats().isBombing);
    runSeconds(0.2);
    EXPECT_FALSE(stats().isBombing);
    EXPECT_FALSE(active(kFlash));

    // A kill after the flash scores the cube's own points again.
    game::EnemyController* cube = placeCube({0, 0, -5});
    ASSERT_TRUE(cube);
    const int32_t score = death().Score;
    cube->Health = 0.0f;
    cube->enemyDamage->OnTap();
    EXPECT_EQ(death().Score, score + cube->DestroyPoint);

    // Without the fade the bomb goes off unflagged.
    stats().UseBombFade = false;
    stats().Coins = 70;
    tapUi(kBombRight);
    EXPECT_EQ(stats().Coins, 0);
    EXPECT_FALSE(stats().isBombing);
    EXPECT_FALSE(active(kFlash));
}

TEST_F(BombTest, PastRoundFourTheBombStartsTheAfterBombWavesAndHidesItsButtons) {
    struct Case {
        int32_t round;
        bool left;
        bool afterBomb;
    };
    for (const Case& c : {Case{1, false, false}, Case{4, true, false}, Case{5, false, true}, Case{12, true, true}}) {
        SCOPED_TRACE("Round " + std::to_string(c.round));
        startBombRun(70, c.round, c.left);
        difficulty().ActiveSpownPoints = 6;
        difficulty().SpownTimerValue = 3.5f;
        difficulty().AfterBombRound = 2;
        tapUi(c.left ? kBombLeft : kBombRight);
        EXPECT_EQ(stats().AfterBombEffect, c.afterBomb);
        EXPECT_EQ(active(c.left ? kBombLeft : kBombRight), !c.afterBomb);
        EXPECT_FALSE(active(c.left ? kBombRight : kBombLeft));
        EXPECT_EQ(difficulty().AfterBombRound, -1);
        EXPECT_EQ(difficulty().BeforeBombActiveSpownPoints, 6);
        EXPECT_EQ(difficulty().SpownTimerValue, 0.0f) << "the spawn timer starts over";
    }
}

TEST_F(BombTest, TheAfterBombWavesRunOnTheRealSpawnerAndGiveTheButtonBack) {
    startBombRun(70, 5);
    gf2().spownController->setEnabled(true);
    health().Health = 1e6f;  // the bursts chase the ball; the run must outlast them
    tapUi(kBombRight);
    ASSERT_TRUE(stats().AfterBombEffect);
    // Round 5: bursts while AfterBombRound is below 2, so three bursts (-1, 0, 1), then the calm ends.
    for (int i = 0; i < 40 * 60 && stats().AfterBombEffect; ++i) runFrames(1);
    EXPECT_FALSE(stats().AfterBombEffect);
    EXPECT_EQ(difficulty().AfterBombRound, 2);
    EXPECT_EQ(difficulty().ActiveSpownPoints, difficulty().BeforeBombActiveSpownPoints);
    EXPECT_TRUE(active(kBombRight));
    EXPECT_FALSE(active(kBombLeft));
}

}  // namespace
}  // namespace economytest
