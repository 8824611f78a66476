// The dark-500 show: while it runs every cube a tick would make becomes one show step instead; step 10
// brings five assister cubes at spawn point 4; a progress of 500 restores the light and ends the show
// 2 s of real time later, also while the game is paused.
#include "ArenaFixture.h"

namespace wavetest {
namespace {

class DarkShow : public ArenaFixture {
protected:
    void SetUp() override {
        ArenaFixture::SetUp();
        startSpawning(first);
        ASSERT_TRUE(first->SceneLight);
        dc->MaxDifficultyLevelCounter = 1000;  // no level-up changes the steps per tick here
        first->isDark_500_Show = true;
    }
    engine::Color light() const { return first->SceneLight->color; }
};

TEST_F(DarkShow, StepsReplaceCubesAndStepTenBringsTheAssisters) {
    dc->ActiveSpownPoints = 2;
    for (int t = 1; t <= 5; ++t) {
        tick();
        EXPECT_EQ(first->Dark_500_ShowValue, 2 * t);
        EXPECT_EQ(countRoots("AssisterCube"), t < 5 ? 0 : 5) << "tick " << t;
        EXPECT_EQ(light(), first->DarkSceneLightColor);
    }
    EXPECT_EQ(countRoots("Cube"), 0) << "no ordinary cube during the show";
    const engine::Vec3 point4 = first->Point[4]->transform().position();
    for (const engine::GameObject* o : scene().roots()) {
        if (o->name() != "AssisterCube") continue;
        EXPECT_EQ(o->transform().position(), point4);
    }

    // The show's own steps stop at 400; only the third assister's death makes it 500.
    dc->ActiveSpownPoints = 150;
    tick();
    tick();
    tick();
    EXPECT_EQ(first->Dark_500_ShowValue, 400);
    EXPECT_EQ(countRoots("AssisterCube"), 5) << "assisters come once";
    runSeconds(5);
    EXPECT_TRUE(first->isDark_500_Show);

    first->Dark_500_ShowValue = 500;
    dc->ActiveSpownPoints = 2;
    tick();
    EXPECT_EQ(light(), first->DefaultSceneLight);
    EXPECT_EQ(first->Dark_500_ShowValue, 500);
    runSeconds(2.05);
    EXPECT_FALSE(first->isDark_500_Show);
    tick();
    EXPECT_EQ(countRoots("Cube"), 2) << "ordinary spawning is back";
}

TEST_F(DarkShow, AFullArenaHoldsTheShow) {
    dc->ActiveSpownPoints = 3;
    gf->CurrentActiveEnemies = gf->MaxActiveEnemies;
    tick();
    tick();
    EXPECT_EQ(first->Dark_500_ShowValue, 0);
    EXPECT_EQ(newCubes(), 0);
}

TEST_F(DarkShow, ASecondShowEndsTwoRealSecondsAfterItsFirstStepEvenWhilePaused) {
    first->Dark_500_ShowValue = 500;  // left so by the first show
    first->SceneLight->color = first->DarkSceneLightColor;
    dc->ActiveSpownPoints = 1;
    tick();
    const double firstStep = clock().realTime;
    EXPECT_EQ(light(), first->DefaultSceneLight);
    EXPECT_EQ(countRoots("AssisterCube"), 0);
    EXPECT_EQ(newCubes(), 0);

    engine::setTimeScale(0.0f);
    double ended = -1;
    while (clock().realTime < firstStep + 3) {
        runFrames(1);
        if (!first->isDark_500_Show) {
            ended = clock().realTime;
            break;
        }
    }
    engine::setTimeScale(1.0f);
    ASSERT_GE(ended, 0) << "the show never ended";
    EXPECT_GE(ended, firstStep + 2.0 - 1e-6);
    EXPECT_LT(ended, firstStep + 2.0 + testsupport::kFrameSeconds);
    EXPECT_EQ(newCubes(), 0);
}

}  // namespace
}  // namespace wavetest
