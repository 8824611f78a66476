// The way through the arenas as a strong player plays it: a run on the first arena's dark-cubes side
// starts at Round 10, and the side's spawn tick decides whether the run moves on. The change waits,
// in real time, for the last cube; a player still standing then advances (no death, the title of the
// next arena over the fade), and the next arena starts unfrozen. Everything here is brought about by the start control, spawn ticks and taps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "enemies/SpownController.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "flow/LevelChanger.h"
#include "flow/StatisticsCounter.h"
#include "menus/MenusFixture.h"
#include "platform/anim/Animator.h"
#include "platform/log/Log.h"
#include "torus/PefectTorus.h"
#include "services/ZuboAdsManager.h"

namespace menustest {
namespace {

constexpr int32_t kStrongDamage = 19;     // above 14: with 100 start health or more, a strong player
constexpr float kStrongHealth = 1000.0f;  // the top of the health upgrade: a ball that outlasts a few waves
constexpr int32_t kTopDamage = 91;        // the top of the damage upgrade

class SceneChange : public MenusFixture {
protected:
    SceneChange() = default;
    explicit SceneChange(uint64_t seed) : MenusFixture(seed) {}

    game::LevelChanger& changer() { return *component<game::LevelChanger>("Game/LevelChanger"); }
    game::SpownController& spawner() { return *game::Gf2::master->spownController; }
    bool fadeClosing() { return component<engine::Animator>("Menus/Fade")->getBool("isFadeIn"); }
    int64_t cubesMade() { return engine().instantiatedWithTag("Enemy"); }

    void strongPlayer(int32_t world24 = 0, int32_t world500 = 0) {
        returningPlayer();
        engine().prefs().setInt(keys::kPlayerDamage, kStrongDamage);
        engine().prefs().setFloat(keys::kMaxStartHealth, kStrongHealth);
        engine().prefs().setInt(keys::kWorld24, world24);
        engine().prefs().setInt(keys::kWorld500, world500);
    }

    void startRun() {
        load(0);
        tapUi("Hud/Start/StartButton");
    }

    // Runs until the spawner's first tick has brought its cubes (at most 10 s).
    void untilTheFirstWave() {
        const int64_t before = cubesMade();
        for (double waited = 0; waited < 10 && cubesMade() == before; waited += testsupport::kFrameSeconds)
            runFrames(1);
        ASSERT_GT(cubesMade(), before) << "no spawn tick in 10 s";
        runFrames(2);  // the cubes count themselves in on their first frame
    }

    // Taps every cube it can see, nearest first, until the registry's list is empty or the time is up.
    bool tapTheArenaClear(double seconds) {
        const double until = clock().realTime + seconds;
        while (clock().realTime < until) {
            if (game::Gf::master->Enemies.empty()) return true;
            bool tapped = false;
            for (const auto& o : scene().objects()) {
                if (o->isDestroyed() || !o->activeInHierarchy() || !o->compareTag("Enemy")) continue;
                const auto* cube = o->getComponent<game::EnemyController>();
                if (!cube || cube->Health <= 0 || cube->isActiveTorus) continue;
                engine::Vec2 screen;
                if (!input().worldToScreen(scene(), o->transform().position() + engine::Vec3{0, 0.5f, 0}, screen))
                    continue;
                if (input().uiElementAt(scene(), screen)) continue;
                const engine::Vec2 window{screen.x, input().screenSize().y - screen.y};
                input().fingerDown(2, window);
                runFrames(1);
                input().fingerUp(2, window);
                runFrames(1);
                tapped = true;
                break;
            }
            if (!tapped) runFrames(1);
        }
        return game::Gf::master->Enemies.empty();
    }
};

struct Switches {
    const char* name;
    int32_t world24, world500;
    bool movesOn;
};
const Switches kSwitches[] = {
    {"DefaultSwitchesMoveTheStrongPlayerToTheSecondArena", 0, 0, true},
    {"World24KeepsTheStrongPlayerInTheFirstArena", 1, 0, false},
    {"BothSwitchesKeepTheStrongPlayerInTheFirstArena", 1, 1, false},
};

class DarkSideTick : public SceneChange, public ::testing::WithParamInterface<Switches> {};

TEST_P(DarkSideTick, TheFirstSpawnTickAtRoundTenDecidesTheChange) {
    const Switches& s = GetParam();
    strongPlayer(s.world24, s.world500);
    startRun();
    ASSERT_EQ(game::Gf2::master->spownController, game::Gf2::master->spownControllerD) << "a strong run starts on the dark side";
    ASSERT_EQ(difficulty().Round, 10);
    untilTheFirstWave();
    EXPECT_EQ(changer().isChanging(), s.movesOn);
    EXPECT_EQ(fadeClosing(), s.movesOn);
    EXPECT_EQ(spawner().isActive, !s.movesOn) << "a change stops the waves";

    ASSERT_TRUE(tapTheArenaClear(60)) << "the first wave falls to taps";
    runSeconds(20);
    EXPECT_EQ(engine::activeSceneIndex(), s.movesOn ? 1 : 0);
    if (!s.movesOn) {
        EXPECT_FALSE(death().isDead) << "without a change the run goes on";
        EXPECT_GT(game::Gf::master->CurrentActiveEnemies, 0) << "and so do the waves";
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, DarkSideTick, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<Switches>& test) { return std::string(test.param.name); });

TEST_F(SceneChange, TheClearedArenaIsAnAdvanceWithItsTitleOverTheFadeAndTheSecondArenaStartsUnfrozen) {
    strongPlayer();
    engine().prefs().setInt(keys::kHighScore, 0);
    startRun();
    untilTheFirstWave();
    ASSERT_TRUE(changer().isChanging());
    const int32_t losesBefore = game::Gf::master->statisticsCounter->Loses;
    ASSERT_TRUE(tapTheArenaClear(60));
    const double cleared = clock().realTime;
    auto at = [&](double t) { runSeconds(cleared + t - clock().realTime); };
    ASSERT_GT(health().Health, 0.0f);
    const int32_t score = death().Score;
    ASSERT_GT(score, 0) << "the wave's kills scored";

    // The list is seen empty within 3 s, then 5 s go by before the advance: never later than 8 s.
    at(4.9);
    EXPECT_FALSE(death().hasAdvanced()) << "the 5 s after the last cube are kept";
    EXPECT_FALSE(active("Menus/Fade"));
    at(8.1);
    ASSERT_TRUE(death().hasAdvanced()) << "the cleared arena ended the run";
    EXPECT_FALSE(death().isDead) << "an advance is no death";
    EXPECT_FALSE(active("Hud/Death")) << "no death panel, no GAME OVER";
    EXPECT_EQ(game::Gf::master->statisticsCounter->Loses, losesBefore);
    EXPECT_EQ(storedInt(keys::kStatisticsLoses), losesBefore) << "no loss counted";
    EXPECT_EQ(storedInt(keys::kHighScore), score) << "the run's score is the new high score";
    EXPECT_EQ(storedInt(keys::kCoins), playerStats().Coins);
    EXPECT_TRUE(active("Menus/Fade"));
    EXPECT_TRUE(active("Menus/Fade/Title"));
    EXPECT_EQ(text("Menus/Fade/Title"), "ARENA II");

    // Nothing a player presses now keeps the run here: the fade takes the touches, the back key rests.
    const engine::Vec2 pauseAt = engine::referenceToWindow(
        component<engine::UiRect>("Hud/InRun/PauseButton")->rect().center(), input().screenSize());
    input().fingerDown(5, pauseAt);
    runFrames(1);
    input().fingerUp(5, pauseAt);
    runFrames(1);
    pressBack();
    EXPECT_FALSE(active("Menus/Pause")) << "a press went through the fade";
    EXPECT_EQ(engine::activeSceneIndex(), 0);

    // The load FadeTime2 = 2 s and the title's second after the advance.
    at(8.1 + 3 + 0.2);
    ASSERT_EQ(engine::activeSceneIndex(), 1);
    runFrames(3);
    EXPECT_TRUE(pause().isOnGame) << "the second arena starts its run by itself";
    EXPECT_FALSE(pause().isPaused);
    EXPECT_FALSE(active("Menus/Fade/Title")) << "the title was the way in";
    EXPECT_EQ(engine::timeScale(), 1.0f);
    const double gameBefore = clock().gameTime;
    runSeconds(2);
    EXPECT_NEAR(clock().gameTime - gameBefore, 2.0, 0.05) << "game time runs in the second arena";
    EXPECT_EQ(death().HighScore, score) << "the high score came along through the store";
    EXPECT_EQ(storedInt(keys::kStatisticsLoses), losesBefore);
}

// A death while the change still waits for the last cubes stays a death: the death panel, a loss, and
// the change after it as before.
TEST_F(SceneChange, ADeathWhileTheChangeWaitsStaysADeath) {
    strongPlayer();
    startRun();
    untilTheFirstWave();
    ASSERT_TRUE(changer().isChanging());
    ASSERT_FALSE(game::Gf::master->Enemies.empty());
    const int32_t losesBefore = game::Gf::master->statisticsCounter->Loses;
    health().Health = 0.0f;
    health().UpdateHealth();
    ASSERT_TRUE(death().isDead);
    EXPECT_FALSE(death().hasAdvanced());
    EXPECT_TRUE(active("Hud/Death"));
    EXPECT_EQ(storedInt(keys::kStatisticsLoses), losesBefore + 1);
    runSeconds(2);
    EXPECT_FALSE(death().hasAdvanced()) << "a death is never turned into an advance";
    EXPECT_FALSE(active("Menus/Fade/Title"));
}

// Without ads a short ring rests the spawner for 2.5 s three times in ten; the seed is one whose rings
// bring such a rest while the change waits for the last cubes.
class ShortBreaks : public SceneChange, public ::testing::WithParamInterface<uint64_t> {
protected:
    ShortBreaks() : SceneChange(GetParam()) {}
};

TEST_P(ShortBreaks, TheWavesStayOverThroughShortBreaksDuringTheChange) {
    strongPlayer();
    engine().prefs().setInt(keys::kAdsIsEnabledMaster, 0);
    engine().prefs().setInt(keys::kCoins, 5000);
    startRun();
    untilTheFirstWave();
    ASSERT_TRUE(changer().isChanging());
    engine::log::clearHistory();
    const int64_t made = cubesMade();
    int rings = 0;
    // Until the arena is cleared and the advance's fade takes every touch.
    for (int i = 0; i < 30 && engine::activeSceneIndex() == 0 && !death().hasAdvanced(); ++i) {
        const int32_t coins = playerStats().Coins;
        if (object("Hud/InRun/RightButtons/Torus1")->activeInHierarchy()) tapUi("Hud/InRun/RightButtons/Torus1");
        rings += playerStats().Coins < coins;
        runSeconds(2);  // the short ring burns out and the purchase pause ends
        if (engine::activeSceneIndex() != 0) break;
        EXPECT_FALSE(spawner().isActive) << "after ring " << rings;
        EXPECT_EQ(cubesMade(), made) << "no wave after the change began; ring " << rings;
    }
    EXPECT_GE(engine::log::count(engine::log::Level::Info, "A short break ends while a scene change holds"), 1)
        << rings << " short rings";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShortBreaks, ::testing::Values<uint64_t>(2, 5, 9));

// Round 20 is far: a test-only stronger ball, which no cube can drain and no hostile ring can reach
// (the cubes' attack table at 0 and no torus cubes, whose rings kill at a touch), lives through one
// long run while the autoplay does the fighting. With "World_24" set the run stays
// at Round 10, and at Round 20 it goes on to the third arena unless "World_500" is set too.
struct LongLife {
    const char* name;
    int32_t world500;
    int expectedScene;
};
const LongLife kLongLives[] = {
    {"RoundTwentyMovesTheRunToTheThirdArena", 0, 2},
    {"World500KeepsTheRunInTheFirstArenaPastRoundTwenty", 1, 0},
};

class RoundTwenty : public SceneChange, public ::testing::WithParamInterface<LongLife> {};

TEST_P(RoundTwenty, OneLongLifeOnTheDarkSide) {
    const LongLife& l = GetParam();
    strongPlayer(1, l.world500);
    engine().prefs().setInt(keys::kPlayerDamage, kTopDamage);  // a tap or two a cube: the waves keep moving
    engine().prefs().setInt(keys::kAdsIsEnabledMaster, 0);    // no interstitials to sit through
    load(0);
    game::Gf2::master->torusEnemy_Spowner2->MaxRandomValue = std::numeric_limits<int32_t>::max();
    for (int32_t& attack : game::Gf::master->EnemyDamegeSpeed) attack = 0;
    startAutoplay(3);
    int32_t topRound = 0;
    double roundTwentyAt = -1;
    const double until = clock().realTime + 3600;
    while (clock().realTime < until && engine::activeSceneIndex() == 0 && topRound < 20) {
        runFrames(30);
        if (!game::Gf::master || !game::Gf::master->difficultyController) continue;
        topRound = std::max(topRound, game::Gf::master->difficultyController->Round);
        if (topRound >= 20 && roundTwentyAt < 0) {
            roundTwentyAt = clock().gameTime;
            EXPECT_EQ(storedInt(keys::kStatisticsLoses), 0) << "in one life";
        }
    }
    ASSERT_GE(topRound, 20) << "one life reaches Round 20";
    RecordProperty("RoundTwentyAtGameSeconds", std::to_string(std::lround(roundTwentyAt)));
    std::printf("Round 20 after %.0f s of game time in one life\n", roundTwentyAt);
    if (l.expectedScene == 2) {
        for (int i = 0; i < 120 * 60 && engine::activeSceneIndex() == 0; ++i) runFrames(1);
        ASSERT_EQ(engine::activeSceneIndex(), 2) << "the change to the third arena";
        EXPECT_EQ(engine::timeScale(), 1.0f) << "the third arena does not start frozen";
        runSeconds(3);  // the autoplay presses the third arena's start control
        const double gameBefore = clock().gameTime;
        runSeconds(2);
        EXPECT_NEAR(clock().gameTime - gameBefore, 2.0, 0.05) << "game time runs in the third arena";
    } else {
        runSeconds(30);  // several spawn ticks at Round 20, each of which runs the arena check
        EXPECT_EQ(engine::activeSceneIndex(), 0);
        EXPECT_FALSE(changer().isChanging());
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, RoundTwenty, ::testing::ValuesIn(kLongLives),
                         [](const ::testing::TestParamInfo<LongLife>& test) { return std::string(test.param.name); });

// No shipped control asks for another arena by number; a scene that binds one to a wrong index, or any
// load request for it, leaves the arena and its run as they are.
TEST_F(SceneChange, AChangeToABuildIndexOutsideTheBuildKeepsTheArenaAndItsRun) {
    returningPlayer();
    startRun();
    engine::log::clearHistory();
    changer().ChangeSceneAssist(7);
    EXPECT_FALSE(changer().isChanging()) << "no change starts towards a scene that is not there";
    EXPECT_EQ(engine::log::count(engine::log::Level::Error, "no scene with build index 7"), 1);
    engine::loadScene(7);
    runFrames(1);
    ASSERT_NE(engine().scene(), nullptr) << "the request kept the scene it could not replace";
    EXPECT_EQ(engine::log::count(engine::log::Level::Error, "no scene with build index 7"), 2);
    runSeconds(20);
    EXPECT_EQ(engine::activeSceneIndex(), 0);
    EXPECT_TRUE(pause().isOnGame);
    EXPECT_GT(cubesMade(), 0) << "the run goes on";
}

}  // namespace
}  // namespace menustest
