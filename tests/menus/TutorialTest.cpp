// The first-run tutorial through the shipped first arena: two real taps on the tutorial cube, one on the
// tutorial first-aid kit, then the first finger drag.
#include <gtest/gtest.h>

#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "enemies/SpownController.h"
#include "flow/DragMove.h"
#include "flow/StatisticsCounter.h"
#include "menus/MenusFixture.h"

namespace menustest {
namespace {

using Tutorial = MenusFixture;

game::SpownController& spawner() {
    return *game::Gf2::master->spownController;
}

TEST_F(Tutorial, TwoInteractionsThenTheFirstDragEndTheTutorialAndStartTheRealRun) {
    load(0);
    tapUi("Menus/Settings/Confirm");
    tapUi("Hud/Start/StartButton");

    // Step 1: no health bar, no drag movement, no waves, and the back key does nothing.
    EXPECT_TRUE(tutorial().OnTutorial);
    EXPECT_TRUE(active("TutorialCanvas"));
    EXPECT_TRUE(active("TutorialCanvas/Panel0"));
    EXPECT_FALSE(active("TutorialCanvas/Panel1"));
    EXPECT_TRUE(active("TutorialHints/Cube"));
    EXPECT_TRUE(active("TutorialHints/FirstAid"));
    EXPECT_FALSE(active("Hud/InRun"));
    EXPECT_FALSE(game::Gf2::master->dragMove->enabled());
    EXPECT_FALSE(spawner().enabled());
    EXPECT_EQ(game::Gf::master->difficultyController->SpownTimerValue, 3.5f);
    EXPECT_TRUE(pause().isPaused);
    EXPECT_EQ(storedInt(keys::kTutorialIsEnabled), -1) << "nothing is saved before the end";
    pressBack();
    EXPECT_FALSE(active("Menus/Pause"));
    EXPECT_EQ(engine::timeScale(), 1.0f);

    // The cube takes two taps; its death is the first interaction.
    tapOn("TutorialCube");
    tapOn("TutorialCube");
    EXPECT_EQ(tutorial().Interact_TutorialValue, 1);
    EXPECT_TRUE(active("TutorialCanvas/Panel0"));
    EXPECT_FALSE(exists("TutorialHints/Cube")) << "the cube's hint goes with it";

    tapOn("TutorialFirstAid");
    EXPECT_EQ(tutorial().Interact_TutorialValue, 2);
    EXPECT_FALSE(active("TutorialCanvas/Panel0"));
    EXPECT_TRUE(active("TutorialCanvas/Panel1"));
    EXPECT_FALSE(active("TutorialHints/FirstAid"));
    EXPECT_TRUE(tutorial().isTutorial_2);
    EXPECT_TRUE(game::Gf2::master->dragMove->enabled());
    EXPECT_FALSE(spawner().enabled());

    // Step 2: the first drag ends it.
    const engine::Vec3 before = game::Gf2::master->Player->transform().position();
    drag(100, 0);
    EXPECT_FALSE(tutorial().OnTutorial);
    EXPECT_FALSE(tutorial().isTutorial_2);
    EXPECT_FALSE(active("TutorialCanvas"));
    EXPECT_TRUE(active("Hud/InRun"));
    EXPECT_TRUE(spawner().enabled());
    EXPECT_FALSE(pause().isPaused);
    EXPECT_EQ(storedInt(keys::kTutorialIsEnabled), 0);
    EXPECT_EQ(game::Gf::master->statisticsCounter->PlayTimes, 2) << "the tutorial's start and the real run's";
    const int32_t plays = game::Gf::master->statisticsCounter->PlayTimes;

    // Later drags move the ball and start nothing again.
    drag(100, 0);
    EXPECT_EQ(game::Gf::master->statisticsCounter->PlayTimes, plays);
    EXPECT_GT(game::Gf2::master->Player->transform().position().z, before.z + 1.5f);
}

// Step 2 waits for the player to move the ball, and a new player on a phone reaches for the on-screen
// joystick first: the joystick, the keys and a pad's stick end it as a drag does, and the waves come.
enum class Way { Joystick, Keys, Stick, Drag };
const char* wayName(Way way) {
    switch (way) {
        case Way::Joystick: return "Joystick";
        case Way::Keys: return "Keys";
        case Way::Stick: return "Stick";
        case Way::Drag: return "Drag";
    }
    return "";
}

class TutorialMoves : public MenusFixture, public testing::WithParamInterface<Way> {
protected:
    // Rolls the ball for two seconds the given way, then lets go.
    void move(Way way) {
        switch (way) {
            case Way::Joystick: {
                auto* pad = component<engine::UiRect>("Joystick/Background");
                ASSERT_NE(pad, nullptr);
                const engine::Vec2 at = engine::referenceToWindow(pad->rect().center(), input().screenSize());
                input().fingerDown(4, at);
                runFrames(1);
                input().fingerMove(4, {at.x + 50, at.y});
                runSeconds(2);
                input().fingerUp(4, {at.x + 50, at.y});
                break;
            }
            case Way::Keys:
                input().keyDown(engine::Key::D);
                runSeconds(2);
                input().keyUp(engine::Key::D);
                break;
            case Way::Stick:
                input().gamepadStick(0.8f, 0.0f);
                runSeconds(2);
                input().gamepadStick(0.0f, 0.0f);
                break;
            case Way::Drag:
                drag(100, 0);
                break;
        }
        runFrames(1);
    }
};

TEST_P(TutorialMoves, AnyWayOfMovingTheBallEndsStepTwoAndTheCubesCome) {
    load(0);
    tapUi("Menus/Settings/Confirm");
    tapUi("Hud/Start/StartButton");
    tapOn("TutorialCube");
    tapOn("TutorialCube");
    tapOn("TutorialFirstAid");
    ASSERT_TRUE(tutorial().isTutorial_2);
    const engine::Vec3 before = game::Gf2::master->Player->transform().position();

    move(GetParam());
    EXPECT_GT((game::Gf2::master->Player->transform().position() - before).length(), 0.5f) << "the ball did not move";
    EXPECT_FALSE(tutorial().OnTutorial);
    EXPECT_FALSE(tutorial().isTutorial_2);
    EXPECT_FALSE(active("TutorialCanvas"));
    EXPECT_TRUE(spawner().enabled());
    EXPECT_EQ(storedInt(keys::kTutorialIsEnabled), 0);
    runSeconds(8);
    EXPECT_GT(engine().instantiatedWithTag("Enemy"), 0) << "no cube came";
}

INSTANTIATE_TEST_SUITE_P(Ways, TutorialMoves, testing::Values(Way::Joystick, Way::Keys, Way::Stick, Way::Drag),
                         [](const testing::TestParamInfo<Way>& p) { return std::string(wayName(p.param)); });

TEST_F(Tutorial, AThirdInteractionChangesNothingAndLeavingHalfwayBringsTheTutorialBack) {
    load(0);
    tapUi("Menus/Settings/Confirm");
    tapUi("Hud/Start/StartButton");
    tapOn("TutorialFirstAid");
    EXPECT_TRUE(active("TutorialCanvas/Panel0")) << "one interaction leaves step 1 up";
    tutorial().Interact_TutorialValue = 2;
    tutorial().Interact_TutorialValue += 1;
    tutorial().OnInteract_Tutorial();
    EXPECT_TRUE(active("TutorialCanvas/Panel0"));
    EXPECT_FALSE(tutorial().isTutorial_2);

    load(0);
    EXPECT_TRUE(exists("TutorialCube")) << "the tutorial was not finished";
    tapUi("Hud/Start/StartButton");
    EXPECT_TRUE(tutorial().OnTutorial);
}

TEST_F(Tutorial, AReturningPlayerNeverSeesItAndTheTutorialCubeIsGone) {
    returningPlayer();
    load(0);
    EXPECT_FALSE(exists("TutorialCube"));
    // Gone before it could count itself in: nothing is left for the spawn cap or a scene change to wait on.
    EXPECT_TRUE(game::Gf::master->Enemies.empty());
    EXPECT_EQ(game::Gf::master->CurrentActiveEnemies, 0);
    tapUi("Hud/Start/StartButton");
    EXPECT_FALSE(tutorial().OnTutorial);
    EXPECT_FALSE(active("TutorialCanvas"));
    EXPECT_TRUE(spawner().enabled());
    EXPECT_FALSE(pause().isPaused);
}

}  // namespace
}  // namespace menustest
