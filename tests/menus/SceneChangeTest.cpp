// The scene change from the first arena: which Round leads where, the real-time waits for the cubes and
// the player's death, the fade, and the run that starts at once in the second arena.
#include <gtest/gtest.h>

#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "enemies/SpownController.h"
#include "flow/LevelChanger.h"
#include "menus/MenusFixture.h"
#include "platform/anim/Animator.h"

namespace menustest {
namespace {

class SceneChange : public MenusFixture {
protected:
    game::LevelChanger& changer() { return *component<game::LevelChanger>("Game/LevelChanger"); }
    game::DifficultyController& difficulty() { return *game::Gf::master->difficultyController; }
    game::SpownController& spawner() { return *game::Gf2::master->spownController; }

    void startRun() {
        returningPlayer();
        load(0);
        tapUi("Hud/Start/StartButton");
    }
    void die() {
        health().Health = 0;
        health().UpdateHealth();
    }
};

struct Target {
    const char* name;
    int32_t round, world24, world500;
    int expectedScene;  // -1: no change
};
const Target kTargets[] = {
    {"RoundTenGoesToTheSecondArena", 10, 0, 0, 1},
    {"RoundTenStaysWhenWorld24IsSet", 10, 1, 0, -1},
    {"RoundTwentyGoesToTheThirdArenaWhateverWorld24Says", 20, 1, 0, 2},
    {"RoundTwentyStaysWhenWorld500IsSet", 20, 0, 1, -1},
    {"RoundElevenIsNoRoundForAChange", 11, 0, 0, -1},
};

class ChangeTarget : public SceneChange, public ::testing::WithParamInterface<Target> {};

TEST_P(ChangeTarget, CheckLeadsWhereRoundAndTheSavedSwitchesSay) {
    const Target& t = GetParam();
    engine().prefs().setInt(keys::kWorld24, t.world24);
    engine().prefs().setInt(keys::kWorld500, t.world500);
    startRun();
    difficulty().Round = t.round;
    changer().Check();
    EXPECT_EQ(spawner().isActive, t.expectedScene < 0) << "a change stops the waves first";
    die();
    runSeconds(16);
    EXPECT_EQ(engine::activeSceneIndex(), t.expectedScene < 0 ? 0 : t.expectedScene);
}

INSTANTIATE_TEST_SUITE_P(Rounds, ChangeTarget, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

TEST_F(SceneChange, TheSpawnTickOfTheWaveSpawnerRunsTheCheck) {
    startRun();
    difficulty().Round = 10;
    difficulty().SpownTimerValue = difficulty().NextSpownTimer;
    runFrames(1);
    EXPECT_EQ(difficulty().Round, 10);
    EXPECT_FALSE(spawner().isActive);
    EXPECT_TRUE(component<engine::Animator>("Menus/Fade")->getBool("isFadeIn"));
}

TEST_F(SceneChange, WaitsInRealTimeForTheLastCubeAndTheDeathThenFadesAndLoadsTheSecondArena) {
    startRun();
    game::Gf& gf = *game::Gf::master;
    engine::GameObject* cube = scene().instantiate(gf.SpownEnemy, {-12, 0, 12}, engine::Quat{});
    ASSERT_NE(cube, nullptr);
    runFrames(1);
    ASSERT_EQ(gf.Enemies.size(), 1u);
    difficulty().Round = 10;
    changer().Check();
    const double t0 = clock().realTime;
    auto at = [&](double t) { runSeconds(t0 + t - clock().realTime); };

    // Killed by a tap at 3.5 s, the cube leaves the list 2 s later.
    at(3.5);
    auto* controller = cube->getComponent<game::EnemyController>();
    controller->Health = 1;
    tapWorld(cube->path());
    at(5.4);
    ASSERT_EQ(gf.Enemies.size(), 1u);
    at(5.6);
    ASSERT_TRUE(gf.Enemies.empty());
    // Looks at the cubes at 1, 4 and 7 s; then 5 s; then looks at the health every 3 s from 12 s.
    at(13);
    ASSERT_GT(health().Health, 0.0f);
    die();
    at(17.9);  // the death is noticed at 15 s, the fade shows 3 s later
    EXPECT_FALSE(active("Menus/Fade"));
    EXPECT_EQ(engine::timeScale(), 0.0f) << "the death froze the game meanwhile; the waits go on in real time";
    at(18.1);
    EXPECT_TRUE(active("Menus/Fade"));
    at(19.9);
    EXPECT_EQ(engine::activeSceneIndex(), 0);
    at(20.2);
    ASSERT_EQ(engine::activeSceneIndex(), 1);

    // The second arena starts its run on its own, unfrozen, the bar up and the fade opening.
    runFrames(3);
    EXPECT_TRUE(pause().isOnGame);
    EXPECT_TRUE(active("Hud/InRun"));
    EXPECT_FALSE(active("Hud/Start"));
    EXPECT_TRUE(spawner().enabled());
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_TRUE(active("Menus/Fade"));
    EXPECT_FALSE(component<engine::Animator>("Menus/Fade")->getBool("isFadeIn"));
}

}  // namespace
}  // namespace menustest
