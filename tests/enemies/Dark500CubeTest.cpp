// The shipped dark-500 cube: its face glares over it on the screen as the taps come, touches pass
// through the face to the cube, and the third tap starts the show and sends the cube away.
#include <gtest/gtest.h>

#include "CubeFixture.h"
#include "enemies/SpownController.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

namespace enemytest {
namespace {

using Dark500Cube = CubeFixture;

TEST_F(Dark500Cube, EachTapShowsTheNextFaceOverTheCubeAndTheThirdStartsTheShow) {
    game::EnemyController* cube = spawnCube({0, 0, 8}, 1, templateNamed("darkCube500"));
    ASSERT_TRUE(cube);
    ASSERT_TRUE(cube->isDark_500_Show);
    engine::Image* face = cube->EmojiImage.get();
    ASSERT_TRUE(face);
    EXPECT_FALSE(face->enabled()) << "no face before the first tap";
    engine::Ref<game::EnemyController> held = cube;

    const char* expected[] = {"face_cross", "face_angry", "face_furious"};
    for (int tap = 0; tap < 3; ++tap) {
        tapOn(*cube);
        ASSERT_TRUE(held) << "the cube left before its third tap";
        EXPECT_TRUE(face->enabled()) << "tap " << tap + 1;
        EXPECT_EQ(face->sprite, expected[tap]) << "tap " << tap + 1;
        // The face sits on the cube where the screen shows it.
        engine::Vec2 screen;
        ASSERT_TRUE(input().worldToScreen(scene(), cube->transform().position() + engine::Vec3{0, 0.55f, 0}, screen));
        const engine::Vec2 reference =
            engine::windowToReference({screen.x, input().screenSize().y - screen.y}, input().screenSize());
        const engine::Vec2 at = face->getComponent<engine::UiRect>()->rect().center();
        EXPECT_NEAR(at.x, reference.x, 2.0f);
        EXPECT_NEAR(at.y, reference.y, 2.0f);
    }
    EXPECT_EQ(cube->Dark_500_ShowInt, 4);
    EXPECT_TRUE(gf2->spownController->isDark_500_Show) << "the third tap starts the show";
    const float cubeHealth = cube->Health;
    EXPECT_GT(cubeHealth, 0.0f) << "the dark-500 cube does not die by taps";
    runSeconds(2.2);
    EXPECT_FALSE(held) << "the cube leaves two seconds after the third tap";
}

}  // namespace
}  // namespace enemytest
