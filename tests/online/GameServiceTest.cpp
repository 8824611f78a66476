#include <gtest/gtest.h>

#include <filesystem>

#include "app/drivers/Autoplay.h"
#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "flow/DeathController.h"
#include "flow/PauseController.h"
#include "online/OnlineDoubles.h"
#include "platform/gameservice/LocalGameService.h"
#include "platform/log/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "support/GameFixture.h"

namespace onlinetest {
namespace {

using engine::SignInStatus;
using game::Gf;

// The very first start shows the settings in place of the run's screens; these tests start later ones.
void notTheFirstStart() { engine::prefs().setInt(game::prefkeys::kIsOnStartQualityIntData, 0); }

// The shipped first arena with the game-service double and two record ids.
class GameServiceFixture : public testsupport::GameFixture {
protected:
    GameServiceFixture() {
        engine::installGameService(&service);
        engine::setGameServiceIds({"board-1", "achievement-1"});
        notTheFirstStart();
    }
    ~GameServiceFixture() override {
        engine::installGameService(nullptr);
        engine::setGameServiceIds({});
    }
    // A scene load signs in on its first frame; the answer arrives at the next.
    void startArena() {
        ASSERT_TRUE(loadScene(0));
        runFrames(2);
    }
    engine::GameObject* indicator() { return object("Hud/Start/Online/SignedIn"); }
    // A run that ends with this score.
    void endRun(int32_t score) {
        death().Score = score;
        death().Pause();
    }

    FakeGameService service;
};

TEST_F(GameServiceFixture, FirstFrameSignInSetsFlagAndIndicator) {
    for (SignInStatus status : {SignInStatus::Success, SignInStatus::Canceled, SignInStatus::NetworkError,
                                SignInStatus::UiSignInRequired, SignInStatus::Failed}) {
        SCOPED_TRACE(engine::signInStatusName(status));
        service.signInAnswer = status;
        service.signIns.clear();
        startArena();
        const bool ok = status == SignInStatus::Success;
        ASSERT_EQ(service.signIns.size(), 1u);
        EXPECT_EQ(service.signIns[0], engine::SignInInteractivity::CanPromptOnce);
        EXPECT_EQ(Gf::master->isConnectedToGooglePlayServices, ok);
        EXPECT_EQ(indicator()->activeSelf(), ok);
    }
    EXPECT_GE(service.activations, 5) << "the client is switched on at every registry's creation";
}

TEST_F(GameServiceFixture, LeaderboardShowsWhenSignedInAndSignsInOtherwise) {
    service.signInAnswer = SignInStatus::Canceled;
    startArena();
    auto* control = component<engine::Button>("Hud/Start/Online/Leaderboard");
    ASSERT_NE(control, nullptr);

    ASSERT_TRUE(control->click());
    runFrames(1);
    EXPECT_TRUE(service.leaderboardsShown.empty());
    EXPECT_EQ(service.authentications, 1);
    EXPECT_TRUE(Gf::master->isConnectedToGooglePlayServices);
    EXPECT_FALSE(indicator()->activeSelf()) << "the re-sign-in leaves the indicator alone";

    ASSERT_TRUE(control->click());
    runFrames(1);
    EXPECT_EQ(service.leaderboardsShown, std::vector<std::string>{"board-1"});
    EXPECT_EQ(service.authentications, 1);
}

TEST_F(GameServiceFixture, NewHighScoreIsReportedASecondLaterOnlyWhileSignedIn) {
    // Run 1, signed out: a new best of 50 that the service never hears of.
    service.signInAnswer = SignInStatus::Canceled;
    startArena();
    endRun(50);
    runSeconds(2);
    EXPECT_TRUE(service.scores.empty());

    // Run 2, signed in, below the best: nothing. Run 3 beats it: reported, a second after the death.
    service.signInAnswer = SignInStatus::Success;
    startArena();
    EXPECT_EQ(death().HighScore, 50);
    endRun(40);
    runSeconds(2);
    EXPECT_TRUE(service.scores.empty());
    startArena();
    endRun(60);
    runSeconds(0.9);
    EXPECT_TRUE(service.scores.empty()) << "the report waits 1 s of real time";
    runSeconds(0.2);
    ASSERT_EQ(service.scores.size(), 1u);
    EXPECT_EQ(service.scores[0], (std::pair<int64_t, std::string>{60, "board-1"}));
}

TEST_F(GameServiceFixture, RefusedScoreIsLoggedAsAnError) {
    service.reportAnswer = false;
    startArena();
    endRun(70);

    runSeconds(1.5);
    ASSERT_EQ(service.scores.size(), 1u);
    EXPECT_EQ(engine::log::count(engine::log::Level::Error, "Unable to post high score"), 1);
}

// A refused score waits in the store, survives a scene load, and goes out at the next chance: here the
// leaderboard control's re-sign-in. Once the service took it, it is not sent again.
TEST_F(GameServiceFixture, ARefusedScoreIsKeptAndSentAtTheNextSignIn) {
    service.reportAnswer = false;
    startArena();
    endRun(70);
    runSeconds(1.5);
    ASSERT_EQ(service.scores.size(), 1u);
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kUnsentHighScore, -1), 70);

    // The next start cannot sign in; the score keeps waiting and nothing is sent.
    service.reportAnswer = true;
    service.signInAnswer = SignInStatus::Canceled;
    startArena();
    runSeconds(1.5);
    EXPECT_EQ(service.scores.size(), 1u);

    auto* control = component<engine::Button>("Hud/Start/Online/Leaderboard");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->click());
    runFrames(3);
    ASSERT_EQ(service.scores.size(), 2u) << "the re-sign-in is the next chance";
    EXPECT_EQ(service.scores[1], (std::pair<int64_t, std::string>{70, "board-1"}));
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kUnsentHighScore, -1), -1);

    startArena();
    runSeconds(1.5);
    EXPECT_EQ(service.scores.size(), 2u) << "taken once, never again";
}

TEST_F(GameServiceFixture, EveryQualifyingUpgradeReportsTheAchievement) {
    struct Case {
        bool signedIn;
        float startHealth;
        int32_t damage;
        size_t reports;
    } cases[] = {
        {true, 100, 15, 2},   // two qualifying damage upgrades in a row
        {true, 56, 3, 0},     // far from the dark-cubes side
        {false, 100, 15, 0},  // signed out: dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.signedIn) + " " + std::to_string(c.damage));
        service.signInAnswer = c.signedIn ? SignInStatus::Success : SignInStatus::Canceled;
        service.progress.clear();
        startArena();
        game::PlayerStats& stats = *Gf::master->playerStats;
        Gf::master->healthController->MaxStartHealth = c.startHealth;
        stats.PlayerDamage = c.damage;
        stats.MaxPlayerDamage = 91;
        stats.Coins = 100000;
        stats.UpgradePlayerDamage();
        stats.UpgradePlayerDamage();
        runSeconds(1.5);
        ASSERT_EQ(service.progress.size(), c.reports);
        for (const auto& [id, percent] : service.progress) {
            EXPECT_EQ(id, "achievement-1");
            EXPECT_EQ(percent, 100.0);
        }
    }
}

// The local service in the shipped arena: its own prompt, remembered answers and its own file.
class LocalServiceFixture : public testsupport::GameFixture {
protected:
    LocalServiceFixture()
        : dir(std::filesystem::temp_directory_path() / ("ta-gameservice-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::setGameServiceIds({"board-1", "achievement-1"});
        notTheFirstStart();
        make();
    }
    ~LocalServiceFixture() override {
        engine::installGameService(nullptr);
        engine::setGameServiceIds({});
        service.reset();
        std::filesystem::remove_all(dir);
    }
    void make(bool reportsSucceed = true) {
        engine::installGameService(nullptr);
        engine::LocalGameServiceConfig config;
        config.databasePath = (dir / "gameservice.db").string();
        config.reportsSucceed = reportsSucceed;
        service = std::make_unique<engine::LocalGameService>(config);
        engine::installGameService(service.get());
    }
    void startArena() {
        ASSERT_TRUE(loadScene(0));
        runFrames(2);
    }
    void press(std::string_view path) {
        auto* b = component<engine::Button>(path);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->click());
        runFrames(2);
    }
    bool flag() { return Gf::master->isConnectedToGooglePlayServices; }
    bool indicatorOn() { return object("Hud/Start/Online/SignedIn")->activeSelf(); }

    std::filesystem::path dir;
    std::unique_ptr<engine::LocalGameService> service;
};

TEST_F(LocalServiceFixture, CancelledSignInThenSignedInThroughTheLeaderboardControl) {
    startArena();
    ASSERT_NE(service->prompt(), nullptr) << "the first sign-in asks";
    press("GameServicePrompt/Panel/Cancel");
    EXPECT_EQ(service->prompt(), nullptr);
    EXPECT_FALSE(flag());
    EXPECT_FALSE(indicatorOn());

    press("Hud/Start/Online/Leaderboard");
    ASSERT_NE(service->prompt(), nullptr) << "the re-sign-in may ask again";
    press("GameServicePrompt/Panel/SignIn");
    EXPECT_TRUE(flag());
    EXPECT_FALSE(indicatorOn());
    EXPECT_EQ(service->leaderboardScreen(), nullptr) << "the player presses again to open it";

    press("Hud/Start/Online/Leaderboard");
    EXPECT_NE(service->leaderboardScreen(), nullptr);
    press("GameServiceLeaderboard/Panel/Close");
    EXPECT_EQ(service->leaderboardScreen(), nullptr);

    // The next scene load signs in without asking, and the indicator shows.
    startArena();
    EXPECT_EQ(service->prompt(), nullptr);
    EXPECT_EQ(service->promptsShown(), 2);
    EXPECT_TRUE(flag());
    EXPECT_TRUE(indicatorOn());
}

TEST_F(LocalServiceFixture, ThePromptOfTheFirstSignInShowsOnlyOnce) {
    startArena();
    press("GameServicePrompt/Panel/Cancel");
    make();  // a new start of the program on the same file
    startArena();
    EXPECT_EQ(service->prompt(), nullptr);
    EXPECT_EQ(service->promptsShown(), 0);
    EXPECT_FALSE(flag());
}

TEST_F(LocalServiceFixture, ScoresAndAchievementsLastInTheServiceFile) {
    startArena();
    press("GameServicePrompt/Panel/SignIn");
    ASSERT_TRUE(flag());
    for (int32_t score : {120, 340, 90}) {
        Gf::master->deathController->Score = score;
        Gf::master->deathController->Pause();
        runSeconds(1.5);
        startArena();
    }
    Gf::master->healthController->MaxStartHealth = 100;
    Gf::master->playerStats->PlayerDamage = 15;
    Gf::master->playerStats->MaxPlayerDamage = 91;
    Gf::master->playerStats->Coins = 100000;
    Gf::master->playerStats->UpgradePlayerDamage();
    runSeconds(1.5);

    make();
    // 90 was no new high score, so it was never sent.
    EXPECT_EQ(service->bestScores("board-1"), (std::vector<int64_t>{340, 120}));
    EXPECT_EQ(service->achievementPercent("achievement-1"), 100.0);
    EXPECT_TRUE(service->signedIn());

    make(false);
    startArena();
    Gf::master->deathController->Score = 1000;
    Gf::master->deathController->Pause();
    runSeconds(1.5);
    EXPECT_EQ(engine::log::count(engine::log::Level::Error, "Unable to post high score"), 1);
    EXPECT_EQ(service->bestScores("board-1").front(), 340);
}

// The leaderboard is one of the game's own screens: a panel over the dimmed game, and a line per
// score, best first, each with its place.
TEST_F(LocalServiceFixture, TheLeaderboardShowsItsScoresOnPlacedLinesOfAPanel) {
    startArena();
    press("GameServicePrompt/Panel/SignIn");
    for (int64_t score : {120, 340, 90}) service->reportScore(score, "board-1", nullptr);
    runFrames(2);
    press("Hud/Start/Online/Leaderboard");
    ASSERT_NE(service->leaderboardScreen(), nullptr);
    EXPECT_GT(component<engine::Image>("GameServiceLeaderboard")->color.a, 0.0f) << "the game behind is not dimmed";
    EXPECT_EQ(component<engine::Image>("GameServiceLeaderboard/Panel")->sprite, "panel");
    EXPECT_EQ(component<engine::Image>("GameServiceLeaderboard/Panel/Close")->sprite, "button");
    EXPECT_TRUE(component<engine::Text>("GameServiceLeaderboard/Panel/Title/Label")->display) << "the title is not styled";
    const char* expected[] = {"340", "120", "90"};
    float lastY = 1e9f;
    for (int place = 1; place <= 3; ++place) {
        const std::string row = "GameServiceLeaderboard/Panel/Scores/Row" + std::to_string(place);
        EXPECT_EQ(component<engine::Text>(row + "/Place/Label")->text, std::to_string(place));
        EXPECT_EQ(component<engine::Text>(row + "/Score/Label")->text, expected[place - 1]);
        const float y = component<engine::UiRect>(row)->rect().y;
        EXPECT_LT(y, lastY) << row << " is not below the line before it";
        lastY = y;
    }
    EXPECT_EQ(scene().find("GameServiceLeaderboard/Panel/Scores/Row4"), nullptr);
}

// The back key goes to the service's screen on top before the game: it cancels the sign-in prompt and
// closes the leaderboard, and only the next press reaches the game's own back-key rules.
TEST_F(LocalServiceFixture, TheBackKeyClosesTheServiceScreenOnTopFirst) {
    // A finger on the control, which must reach it (nothing else lies over it), and a frame for what it opens.
    auto tap = [&](std::string_view path) {
        tapUi(path);
        runFrames(1);
    };
    startArena();
    game::PauseController* pause = Gf::master ? Gf::master->pauseController.get() : nullptr;
    ASSERT_TRUE(pause && pause->Canvas);
    ASSERT_NE(service->prompt(), nullptr);

    pressBack();
    EXPECT_EQ(service->prompt(), nullptr) << "back cancels the prompt";
    EXPECT_FALSE(flag());
    EXPECT_FALSE(pause->Canvas->activeSelf()) << "and does not reach the game";

    tap("Hud/Start/Online/Leaderboard");
    ASSERT_NE(service->prompt(), nullptr);
    tap("GameServicePrompt/Panel/SignIn");
    ASSERT_TRUE(flag());
    tap("Hud/Start/Online/Leaderboard");
    ASSERT_NE(service->leaderboardScreen(), nullptr);

    pressBack();
    EXPECT_EQ(service->leaderboardScreen(), nullptr) << "back closes the leaderboard";
    EXPECT_FALSE(pause->Canvas->activeSelf()) << "\"Leave the game?\" stays closed";
    EXPECT_EQ(engine::timeScale(), 1.0f);

    pressBack();
    EXPECT_TRUE(pause->Canvas->activeSelf()) << "with nothing on top, back reaches the game again";
    EXPECT_TRUE(pause->Panel2->activeSelf());
}

// The autoplay meets the service's screens as a player does, and answers each with its back-key button
// after a reaction time: the sign-in prompt of a start is cancelled and the run is played; a leaderboard
// opened over the start screen is closed again before the start control is pressed.
TEST_F(LocalServiceFixture, TheAutoplayAnswersEveryServiceScreenAndPlaysOn) {
    app::Autoplay& autoplay = startAutoplay(3);
    startArena();
    ASSERT_NE(service->prompt(), nullptr);
    runSeconds(app::Autoplay::kReactionSeconds / 2);
    EXPECT_NE(service->prompt(), nullptr) << "a person reads the question first";
    EXPECT_EQ(autoplay.startPresses(), 0) << "nothing under the prompt is pressed";
    runSeconds(app::Autoplay::kReactionSeconds);
    EXPECT_EQ(service->prompt(), nullptr);
    EXPECT_EQ(autoplay.promptAnswers(), 1);
    EXPECT_FALSE(flag()) << "the answer the back key gives: cancel";

    // Signed in by hand, a leaderboard comes up over the start screen; the autoplay closes it first.
    engine().removeSystem(&autoplay);
    press("Hud/Start/Online/Leaderboard");
    press("GameServicePrompt/Panel/SignIn");
    press("Hud/Start/Online/Leaderboard");
    ASSERT_NE(service->leaderboardScreen(), nullptr);
    engine().addSystem(&autoplay);
    runSeconds(2 * app::Autoplay::kReactionSeconds);
    EXPECT_EQ(service->leaderboardScreen(), nullptr);
    EXPECT_EQ(autoplay.promptAnswers(), 2);
    runSeconds(4);
    EXPECT_EQ(autoplay.startPresses(), 1) << "then the run starts";
    EXPECT_GT(autoplay.taps(), 0);
}

}  // namespace
}  // namespace onlinetest
