// The graphics quality and the settings canvas of the very first start, through the shipped first arena.
#include <gtest/gtest.h>

#include "menus/MenusFixture.h"

namespace menustest {
namespace {

using Settings = MenusFixture;

TEST_F(Settings, FirstStartShowsTheCanvasInPlaceOfTheStartScreenAndConfirmBringsTheStartScreenBack) {
    load(0);
    EXPECT_TRUE(active("Menus/Settings"));
    EXPECT_FALSE(active("Game/Death")) << "the settings take the start screen's place";
    // Seen from the first frame on, confirmed or not.
    EXPECT_EQ(storedInt(keys::kIsOnStartQualityIntData), 0);
    // storedInt gives -1 for a missing key, so 0 shows that the level was really written.
    EXPECT_EQ(storedInt(keys::kQualityIntData), 0);
    EXPECT_FALSE(active("Bloom")) << "a fresh install starts on low quality";

    tapUi("Menus/Settings/Confirm");
    EXPECT_FALSE(active("Menus/Settings"));
    EXPECT_TRUE(active("Game/Death"));
    EXPECT_TRUE(active("Hud/Start/StartButton"));
    EXPECT_EQ(storedInt(keys::kIsOnStartQualityIntData2), 0);
    EXPECT_EQ(pause().isOnStart_2, 1) << "this start keeps its value: its confirm presses show no ad";

    tapUi("Hud/Start/StartButton");
    EXPECT_TRUE(pause().isOnGame);
}

// The second load stands for the next start: the scene is rebuilt while the store lives on. It
// works because the first start marks the canvas as seen without waiting for Confirm.
TEST_F(Settings, AStartClosedWithoutConfirmingDoesNotShowTheCanvasAgain) {
    load(0);
    ASSERT_TRUE(active("Menus/Settings"));
    load(0);
    EXPECT_FALSE(active("Menus/Settings"));
    EXPECT_TRUE(active("Game/Death"));
}

TEST_F(Settings, QualityControlsSwitchTheBloomAndTheMarkersAtOnceAndTheNextStartKeepsTheChoice) {
    struct Step {
        const char* control;
        bool bloom;
        int32_t stored;
    };
    // A fresh install is on low, so High comes first and every tap is a real change; the last one
    // shows that the way back up works as well.
    const Step steps[] = {
        {"Menus/Settings/High", true, 1}, {"Menus/Settings/Low", false, 0}, {"Menus/Settings/High", true, 1}};
    load(0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.control);
        tapUi(step.control);
        EXPECT_EQ(active("Bloom"), step.bloom);
        EXPECT_EQ(active("Menus/Settings/Low/Selected"), !step.bloom);
        EXPECT_EQ(active("Menus/Settings/High/Selected"), step.bloom);
        EXPECT_EQ(storedInt(keys::kQualityIntData), step.stored);
    }
    // The level is set before load because the start applies it. 7 must switch the bloom on just
    // as 1 does, yet stay 7 in the store and not be cut down to 1.
    for (int32_t stored : {1, 7, 0}) {
        SCOPED_TRACE(stored);
        engine().prefs().setInt(keys::kQualityIntData, stored);
        load(0);
        EXPECT_EQ(active("Bloom"), stored != 0) << "any non-zero level is high";
        EXPECT_EQ(active("Menus/Settings/High/Selected"), stored != 0);
        EXPECT_EQ(storedInt(keys::kQualityIntData), stored) << "the level is stored as given";
    }
}

TEST_F(Settings, AQualityChangeOnTheScorePageAfterDeathReplaysItsEntrance) {
    // Keeps both the settings canvas and the tutorial away, so the start control begins a real run
    // that can end in a death.
    returningPlayer();
    load(0);
    tapUi("Hud/Start/StartButton");
    // Writing the field alone is not relied on to end the run; UpdateHealth() is called to act on
    // the empty health.
    health().Health = 0;
    health().UpdateHealth();
    runSeconds(3.2);
    ASSERT_EQ(engine::timeScale(), 0.0f);
    ASSERT_TRUE(active("Hud/Death/Panel2"));
    engine::GameObject* panel = object("Hud/Death/Panel2");
    // Puts the panel at its full size first, so a scale below 1 after the tap can only mean that
    // the entrance began again.
    panel->transform().setLocalScale({1, 1, 1});
    setActive("Menus/Settings", true);
    tapUi("Menus/Settings/High");
    // "Death Panel 2" starts from a smaller scale and grows back.
    EXPECT_LT(panel->transform().localScale().x, 1.0f);
    // The test leaves the time scale at 0 after the death, so the entrance has to finish within
    // half a second without game time running.
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.0f);
}

}  // namespace
}  // namespace menustest
