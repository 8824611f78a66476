// The run from the start screen to death and restart, through the shipped first arena.
#include <gtest/gtest.h>

#include "core/PrefKeys.h"
#include "enemies/SpownController.h"
#include "flow/FlowFixture.h"
#include "flow/PauseController.h"

namespace flowtest {
namespace {

namespace keys = game::prefkeys;

using RunFlowTest = FlowFixture;

TEST_F(RunFlowTest, StartScreenShowsTheStartPanelAndTheStartControlShowsTheBarAndStartsTheRun) {
    loadArena();
    EXPECT_TRUE(active("Hud/Start"));
    EXPECT_FALSE(active("Hud/Death"));
    EXPECT_FALSE(active("Hud/InRun")) << "the first arena hides the bar until a run starts";
    EXPECT_EQ(text("Hud/Start/HighScore"), "High Score: 0");
    // Stops the test here if the spawner is missing, because the next line dereferences it.
    ASSERT_TRUE(game::Gf2::master->spownController);
    EXPECT_FALSE(game::Gf2::master->spownController->enabled());

    tapStart();
    EXPECT_FALSE(active("Hud/Start"));
    EXPECT_FALSE(active("Hud/Death"));
    EXPECT_TRUE(active("Hud/InRun"));
    EXPECT_TRUE(game::Gf2::master->spownController->enabled());
    EXPECT_TRUE(game::Gf::master->pauseController->isOnGame);
    EXPECT_EQ(engine::timeScale(), 1.0f);
}

// Four runs in a row on one store, which carries the counter from one load to the next.
TEST_F(RunFlowTest, FreeCoinsOfferShowsOnTheFirstLoadAndEveryThirdLoadAfterARunStarted) {
    // Offer visible at each load, stored counter after each run start.
    struct Step {
        bool offerAtLoad;
        float storedAfterStart;
    };
    // With nothing stored the offer shows and the start stores 1. Loads that find 1 or 2 hide it,
    // and the starts after them store 2 and then wrap to 0. The fourth load finds 0, shows the
    // offer again, and the cycle repeats.
    const Step steps[] = {{true, 1.0f}, {false, 2.0f}, {false, 0.0f}, {true, 1.0f}};
    loadArena();
    for (size_t run = 0; run < std::size(steps); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_EQ(active("Hud/Death/Panel2/FreeCoins"), steps[run].offerAtLoad);
        tapStart();
        // The default of -1 tells a missing key from a stored 0, which the third run expects.
        EXPECT_EQ(engine().prefs().getFloat(keys::kGetFreeCoinsValue, -1.0f), steps[run].storedAfterStart);
        takeDamageTo(0);
        // Past the one second after which the score page replaces the first page, but short of the
        // three seconds that freeze the game.
        runSeconds(1.1);
        tapRestart();
    }
    EXPECT_EQ(engine().prefs().getInt(keys::kStatisticsPlayTimes, -1), 4);
    EXPECT_EQ(engine().prefs().getInt(keys::kStatisticsLoses, -1), 4);
}

// A run start writes the runs statistic and the free-coins counter, a death the runs lost, the balance
// and the high score: each reaches the store as one unit, so no kill can leave half of it on disk.
TEST_F(RunFlowTest, ARunStartAndADeathEachReachTheStoreAsOneUnit) {
    loadArena();
    // Frames run before the baseline is taken, so that writes belonging to the load do not count
    // towards the run start.
    runFrames(2);
    const engine::PrefStore& store = engine().prefs();
    uint64_t before = store.unitsWritten();
    tapStart();
    // The difference is taken right after the tap. Two keys changed, yet one unit is expected;
    // separate writes would give 2.
    EXPECT_EQ(store.unitsWritten() - before, 1u) << "the run start";
    EXPECT_EQ(store.getInt(keys::kStatisticsPlayTimes, -1), 1);
    EXPECT_EQ(store.getFloat(keys::kGetFreeCoinsValue, -1.0f), 1.0f);

    // Coins and score have to be in place before the health drops, because the death itself saves
    // them.
    playerStats().Coins = 37;
    death().Score = 120;
    // A new baseline, so the unit written by the run start is not counted again.
    before = store.unitsWritten();
    takeDamageTo(0);
    EXPECT_EQ(store.unitsWritten() - before, 1u) << "the death";
    EXPECT_EQ(store.getInt(keys::kStatisticsLoses, -1), 1);
    EXPECT_EQ(store.getInt(keys::kCoins, -1), 37);
    EXPECT_EQ(store.getInt(keys::kHighScore, -1), 120);
}

TEST_F(RunFlowTest, DeathShowsThePanelAtOnceTheScorePageAfterASecondAndFreezesTheGameAfterThree) {
    loadArena();
    tapStart();
    playerStats().Coins = 37;
    death().Score = 120;

    // Health below zero must end the run just as exactly zero does in the other tests.
    takeDamageTo(-3.0f);
    // The same frame: the panel is up, first page only, and the run's result is saved.
    EXPECT_TRUE(death().isDead);
    EXPECT_TRUE(active("Hud/Death"));
    EXPECT_TRUE(active("Hud/Death/Panel1"));
    EXPECT_FALSE(active("Hud/Death/Panel2"));
    EXPECT_EQ(engine().prefs().getInt(keys::kCoins, -1), 37);
    EXPECT_EQ(engine().prefs().getInt(keys::kHighScore, -1), 120);
    EXPECT_EQ(engine().prefs().getInt(keys::kStatisticsLoses, -1), 1);

    // Cubes keep draining health every physics step: the run ends only once.
    for (float h : {-5.0f, 0.0f, -20.0f}) takeDamageTo(h);
    // Gives a repeated death frames in which to show up: a second count would make Loses 2 in
    // memory or in the store.
    runFrames(5);
    EXPECT_EQ(statistics().Loses, 1);
    EXPECT_EQ(engine().prefs().getInt(keys::kStatisticsLoses, -1), 1);

    // With the five frames above, about 0.98 s after the death, just before the page changes. The
    // next 0.2 s carries it past one second.
    runSeconds(0.9);
    EXPECT_TRUE(active("Hud/Death/Panel1"));
    EXPECT_FALSE(active("Hud/Death/Panel2"));
    EXPECT_TRUE(active("Hud/InRun"));
    runSeconds(0.2);
    EXPECT_FALSE(active("Hud/Death/Panel1"));
    EXPECT_TRUE(active("Hud/Death/Panel2"));
    EXPECT_FALSE(active("Hud/InRun"));
    // The page change and the freeze are separate steps: the game still runs at normal speed
    // behind the score page.
    EXPECT_EQ(engine::timeScale(), 1.0f);

    runSeconds(1.8);  // 2.9 s after death
    EXPECT_EQ(engine::timeScale(), 1.0f);
    runSeconds(0.2);
    EXPECT_EQ(engine::timeScale(), 0.0f);
}

TEST_F(RunFlowTest, RestartUnfreezesAndReloadsTheSameSceneWithTheSavedKeys) {
    loadArena();
    tapStart();
    death().Score = 75;
    takeDamageTo(0);
    // Beyond the three-second freeze, so the restart has to begin from a stopped clock. The
    // assertion after it confirms that starting point.
    runSeconds(3.1);
    ASSERT_EQ(engine::timeScale(), 0.0f);
    // A generation-checked handle, not an address: the new controller may well reuse the old one's memory.
    const engine::Ref<game::DeathController> before(&death());
    // Compared as a difference, since the loads made so far are included in the count.
    const int64_t loads = engine().sceneLoads();

    tapRestart();
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_EQ(engine().sceneLoads(), loads + 1);
    EXPECT_EQ(engine::activeSceneName(), "arena");
    EXPECT_EQ(engine::activeSceneIndex(), kFirstArena);
    // The handle taken before the restart must now be empty, while one made from the current
    // controller is valid. Together they prove a real reload rather than a reset of the old
    // object.
    EXPECT_FALSE(before) << "the death controller of the old scene went with it";
    EXPECT_TRUE(engine::Ref<game::DeathController>(&death()));
    EXPECT_FALSE(death().isDead);
    // The score belongs to the run and starts again at 0, while the high score of 75 comes back
    // from the store.
    EXPECT_EQ(death().Score, 0);
    EXPECT_EQ(death().HighScore, 75);
    EXPECT_EQ(text("Hud/Start/HighScore"), "High Score: 75");
    EXPECT_TRUE(active("Hud/Start"));
    EXPECT_FALSE(active("Hud/Death"));
}

// The death freezes the game three seconds in, just when a player reaches for RESTART: a press on any
// frame around that moment, the very frame of the freeze included, starts a run whose clock runs.
TEST_F(RunFlowTest, RestartOnEveryFrameAroundTheFreezeStartsARunningGame) {
    loadArena();
    constexpr int kFrom = 174, kTo = 186;  // frames after the death: 2.9 s to 3.1 s at 60 frames a second
    for (int frames = kFrom; frames <= kTo; ++frames) {
        SCOPED_TRACE(testing::Message() << "RESTART let go " << frames << " frames after the death");
        tapStart();
        takeDamageTo(0);
        ASSERT_TRUE(death().isDead);
        runFrames(frames - 1);  // the finger goes down here and comes up, pressing, on the next frame
        tapUi("Hud/Death/Panel2/RestartButton");
        runFrames(2);
        ASSERT_FALSE(death().isDead) << "no new run";
        EXPECT_EQ(engine::timeScale(), 1.0f);
        const double before = clock().gameTime;
        runFrames(30);
        EXPECT_GT(clock().gameTime, before + 0.4) << "the new run's game time stands still";
    }
}

TEST_F(RunFlowTest, OnlyAStrictlyHigherScoreReplacesTheHighScoreButBothAreWrittenAtEveryDeath) {
    struct Case {
        int32_t stored;
        int32_t score;
        int32_t expected;
    };
    // Against a stored 100, a score of 101 replaces it, while 100 and 40 leave it. The pair of
    // zeros checks that a first death without points still writes a 0 instead of leaving the key
    // missing.
    for (Case c : {Case{100, 100, 100}, Case{100, 101, 101}, Case{100, 40, 100}, Case{0, 0, 0}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", score " + std::to_string(c.score));
        // Both values are stored before the load, because the controller picks up its high score
        // while the arena loads.
        engine().prefs().setInt(keys::kHighScore, c.stored);
        engine().prefs().setInt(keys::kCoins, 5);
        loadArena();
        EXPECT_EQ(death().HighScore, c.stored);
        tapStart();
        // Captured after the start and before Coins changes, so it is the text that must still
        // stand when there is no new high score.
        const std::string coinsShown = text("Hud/Death/Panel2/Entries/Coins/Value");
        playerStats().Coins = 12;
        death().Score = c.score;
        takeDamageTo(0);
        EXPECT_EQ(death().HighScore, c.expected);
        EXPECT_EQ(engine().prefs().getInt(keys::kHighScore, -1), c.expected);
        // The coins are saved whatever the score was: 12 replaces the stored 5 in all four cases,
        // even where the label keeps its old text.
        EXPECT_EQ(engine().prefs().getInt(keys::kCoins, -99), 12);
        // Only a new high score refreshes the coin label on the way.
        EXPECT_EQ(text("Hud/Death/Panel2/Entries/Coins/Value"), c.score > c.stored ? "12" : coinsShown);
        EXPECT_EQ(text("Hud/Death/Panel2/Entries/HighScore"), "Highest score: " + std::to_string(c.expected));
        EXPECT_EQ(text("Hud/Start/HighScore"), "Highest score: " + std::to_string(c.expected));
        EXPECT_EQ(text("Hud/Death/Panel2/Entries/Score"), "Current Score: " + std::to_string(c.score));
    }
}

TEST_F(RunFlowTest, ScoreLabelsFollowTheLanguageByteForByte) {
    struct Case {
        const char* language;
        const char* score;
        const char* highScore;
    };
    const Case cases[] = {
        // In reading order: the number follows the caption and is drawn on its left.
        {"Arabic", "الدرجة الحالية: 120", "أعلى درجة: 340"},
        {"Japan", "\xe7\x8f\xbe\xe5\x9c\xa8\xe3\x81\xae\xe3\x82\xb9\xe3\x82\xb3\xe3\x82\xa2\x3a\x20" "120",
         "\xe6\x9c\x80\xe9\xab\x98\xe5\xbe\x97\xe7\x82\xb9\x3a\x20" "340"},
        {"German", "Aktuelle Punkte: 120", "H\xc3\xb6" "chste Punktzahl: 340"},
        {"English", "Current Score: 120", "Highest score: 340"},
        {"", "Current Score: 120", "Highest score: 340"},
        // A name outside the table leaves the labels as the scene set them.
        {"Klingon", "Current Score: 0", "Highest score: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("language '") + c.language + "'");
        engine().prefs().setInt(keys::kHighScore, 340);
        loadArena();
        tapStart();
        language().LanguageType = c.language;
        death().Score = 120;
        takeDamageTo(0);
        EXPECT_EQ(text("Hud/Death/Panel2/Entries/Score"), c.score);
        EXPECT_EQ(text("Hud/Death/Panel2/Entries/HighScore"), c.highScore);
        if (std::string(c.language) != "Klingon") {
            EXPECT_EQ(text("Hud/Start/HighScore"), c.highScore);
        }
    }
}

TEST_F(RunFlowTest, ARunStartedBelowRoundFiveHidesBothBombButtons) {
    for (int32_t round : {4, 5}) {
        SCOPED_TRACE("Round " + std::to_string(round));
        loadArena();
        // Both buttons are forced on first, so one found hidden after the start was hidden by the
        // start.
        playerStats().BombButton->setActive(true);
        playerStats().BombButton2->setActive(true);
        // Set between load and start, since the start is what compares it. Round 4 hides both
        // buttons and round 5, the first that qualifies, leaves them on.
        difficulty().Round = round;
        tapStart();
        EXPECT_EQ(playerStats().BombButton->activeSelf(), round >= 5);
        EXPECT_EQ(playerStats().BombButton2->activeSelf(), round >= 5);
    }
}

}  // namespace
}  // namespace flowtest
