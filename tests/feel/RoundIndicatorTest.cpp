// The round the player is in, on the in-run display of the shipped first arena: the number follows the
// difficulty's Round in the frame it changes and pops as it does.
#include <gtest/gtest.h>

#include <string>

#include "enemies/DifficultyController.h"
#include "menus/MenusFixture.h"
#include "platform/scene/GameObject.h"
#include "presentation/RoundIndicator.h"

namespace {

class RoundIndicatorTest : public menustest::MenusFixture {};

TEST_F(RoundIndicatorTest, TheRunShowsItsRoundAndANewRoundPops) {
    returningPlayer();
    load(0);
    tapUi("Hud/Start/StartButton");
    runFrames(2);
    ASSERT_TRUE(active("Hud/InRun/Round"));
    engine::GameObject* value = object("Hud/InRun/Round/Value");
    ASSERT_NE(value, nullptr);
    const int32_t round = difficulty().Round;
    EXPECT_EQ(text("Hud/InRun/Round/Value"), std::to_string(round));
    EXPECT_FLOAT_EQ(value->transform().localScale().x, 1.0f) << "the first round of a scene does not pop";

    difficulty().Round = round + 1;  // what a level-up of the spawner does
    runFrames(1);
    EXPECT_EQ(text("Hud/InRun/Round/Value"), std::to_string(round + 1)) << "the number lags the round";
    EXPECT_GT(value->transform().localScale().x, 1.2f) << "a new round does not pop";
    runSeconds(0.6);
    EXPECT_FLOAT_EQ(value->transform().localScale().x, 1.0f) << "the pop does not settle";
}

}  // namespace
