// The back key through the shipped first arena: the first matching row of its table decides, and every
// action but "nothing" plays the click sound.
#include <gtest/gtest.h>

#include "menus/MenusFixture.h"
#include "platform/audio/SoundSource.h"
#include "platform/log/Log.h"

namespace menustest {
namespace {

struct Situation {
    const char* name;
    bool onGame, paused, upgrading, dead, settings;
    int presses;
};
struct Outcome {
    bool pauseMenu, mainPage, secondPage;
    float timeScale;
    bool upgrading, settings, sound;
};
struct Row {
    Situation when;
    Outcome then;
};

// The situations are made the way a player gets there wherever the game allows it.
const Row kRows[] = {
    {{"StartScreenDeadDoesNothing", false, false, false, true, false, 1}, {false, true, false, 1, false, false, false}},
    {{"StartScreenClosesTheUpgradePanel", false, false, true, false, false, 1},
     {false, true, false, 1, false, false, true}},
    {{"StartScreenClosesTheSettings", false, false, false, false, true, 1},
     {false, true, false, 1, false, false, true}},
    {{"StartScreenShowsTheSecondPageAlone", false, false, false, false, false, 1},
     {true, false, true, 0, false, false, true}},
    // The quit dialog is a screen on top: its back key cancels it, as its Back control does.
    {{"StartScreenTwiceCancelsTheQuitDialog", false, false, false, false, false, 2},
     {false, true, false, 1, false, false, true}},
    {{"RunUpgradingAndDeadClosesTheUpgradePanel", true, false, true, true, false, 1},
     {false, true, false, 1, false, false, true}},
    {{"RunPausedDoesNotResume", true, true, false, false, false, 1}, {true, true, false, 0, false, false, false}},
    {{"RunOpensThePauseAndLeavesTheUpgradePanelOpen", true, false, true, false, false, 1},
     {true, true, false, 0, true, false, true}},
    {{"RunDeadClosesTheSettings", true, false, false, true, true, 1}, {false, true, false, 1, false, false, true}},
    {{"RunDeadWithoutSettingsDoesNothing", true, false, false, true, false, 1},
     {false, true, false, 1, false, false, false}},
};

class BackKey : public MenusFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(BackKey, FirstMatchingRowDecides) {
    const Situation& s = GetParam().when;
    const Outcome& o = GetParam().then;
    returningPlayer();
    load(0);
    if (s.onGame) tapUi("Hud/Start/StartButton");
    if (s.upgrading) {
        if (!s.onGame) {
            tapUi("Hud/Start/Upgrades");
        } else {
            playerStats().isUpgrading = true;
            setActive("Shop/UpgradePanel", true);
        }
        ASSERT_TRUE(playerStats().isUpgrading);
    }
    if (s.paused) tapUi("Hud/InRun/PauseButton");
    if (s.dead) {
        if (s.onGame) {
            health().Health = 0;
            health().UpdateHealth();
        } else {
            death().isDead = true;
        }
        ASSERT_TRUE(death().isDead);
    }
    if (s.settings) setActive("Menus/Settings", true);
    auto* click = component<engine::SoundSource>("Shop/Sounds/Press");
    ASSERT_NE(click, nullptr);
    const int64_t clicks = click->playCount();

    for (int i = 0; i < s.presses; ++i) pressBack();

    EXPECT_EQ(active("Menus/Pause"), o.pauseMenu);
    EXPECT_EQ(active("Menus/Pause/Panel1"), o.mainPage);
    EXPECT_EQ(active("Menus/Pause/Panel2"), o.secondPage);
    EXPECT_EQ(engine::timeScale(), o.timeScale);
    EXPECT_EQ(playerStats().isUpgrading, o.upgrading);
    EXPECT_EQ(active("Shop/UpgradePanel"), o.upgrading);
    EXPECT_EQ(active("Menus/Settings"), o.settings);
    EXPECT_TRUE(active("Game/Death")) << "the start screen is back whenever the settings close";
    EXPECT_EQ(click->playCount() > clicks, o.sound);
    // Only a pause opened by the key sets the flag; the start screen's second page leaves it alone.
    EXPECT_EQ(pause().isPaused, s.paused || (s.onGame && o.pauseMenu));
}

INSTANTIATE_TEST_SUITE_P(Rows, BackKey, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& test) { return std::string(test.param.when.name); });

using PauseMenu = MenusFixture;

TEST_F(PauseMenu, PauseControlStopsTimeAndResumeStartsItAgainWhilePauseOnlyReturnsFromTheSecondPage) {
    returningPlayer();
    load(0);
    tapUi("Hud/Start/StartButton");
    tapUi("Hud/InRun/PauseButton");
    EXPECT_TRUE(pause().isPaused);
    EXPECT_EQ(engine::timeScale(), 0.0f);
    EXPECT_TRUE(active("Menus/Pause/Panel1"));

    // Pause() while paused brings the main page back from the second one and keeps the menu up.
    setActive("Menus/Pause/Panel1", false);
    setActive("Menus/Pause/Panel2", true);
    tapUi("Menus/Pause/Panel2/Back");
    EXPECT_TRUE(active("Menus/Pause"));
    EXPECT_TRUE(active("Menus/Pause/Panel1"));
    EXPECT_FALSE(active("Menus/Pause/Panel2"));
    EXPECT_EQ(engine::timeScale(), 0.0f);

    tapUi("Menus/Pause/Panel1/Resume");
    EXPECT_FALSE(pause().isPaused);
    EXPECT_FALSE(active("Menus/Pause"));
    EXPECT_EQ(engine::timeScale(), 1.0f);
}

TEST_F(PauseMenu, TheSecondPageOfTheStartScreenClosesWithBackAndTheQuitControlEndsTheProgram) {
    returningPlayer();
    load(0);
    pressBack();
    ASSERT_TRUE(active("Menus/Pause/Panel2"));
    tapUi("Menus/Pause/Panel2/Back");
    EXPECT_FALSE(active("Menus/Pause"));
    EXPECT_EQ(engine::timeScale(), 1.0f);
    EXPECT_FALSE(engine().quitRequested());

    pressBack();
    tapUi("Menus/Pause/Panel2/Quit");
    EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
}  // namespace menustest

namespace menustest {
namespace {

// Requests for an interstitial, as the ads manager answers them in the log (shown, or not ready yet).
int interstitialRequests() {
    return engine::log::count(engine::log::Level::Info, "Showing interstitial Ad") +
           engine::log::count(engine::log::Level::Info, "No interstitial ad loaded yet") +
           engine::log::count(engine::log::Level::Info, "interstitial AD Not Ready");
}

using Interstitials = MenusFixture;

TEST_F(Interstitials, EveryPauseAsksForOneAndConfirmPressesOnlyFromTheNextStartOn) {
    // The very first start: its confirm press asks for none, and none of its later ones either.
    load(0);
    int before = interstitialRequests();
    tapUi("Menus/Settings/Confirm");
    EXPECT_EQ(interstitialRequests(), before);
    pressBack();  // the start screen's second page is no pause
    EXPECT_EQ(interstitialRequests(), before);
    tapUi("Menus/Pause/Panel2/Back");
    tapUi("Hud/Start/StartButton");  // the tutorial
    tutorial().Pause();              // ends it: the real run
    tapUi("Hud/InRun/PauseButton");
    EXPECT_EQ(interstitialRequests(), before + 1);
    tapUi("Menus/Pause/Panel1/Settings");
    tapUi("Menus/Settings/Confirm");
    EXPECT_EQ(interstitialRequests(), before + 1);

    // The next start: every confirm press asks.
    load(0);
    before = interstitialRequests();
    tapUi("Hud/Start/StartButton");
    tapUi("Hud/InRun/PauseButton");
    tapUi("Menus/Pause/Panel1/Settings");
    tapUi("Menus/Settings/Confirm");
    EXPECT_EQ(interstitialRequests(), before + 2);
}

}  // namespace
}  // namespace menustest
