// The events of full-screen ads and banners through both local networks as the program makes them,
// with the real sound output on SDL's silent driver: while an interstitial covers the game its music
// and sound stand still, and go on where they were once it closes or fails, on either network; the
// game's own end-of-interstitial rules stay with the first network's finish report. After each
// interstitial both networks have the next one ready for the next pause, and a network without ads is
// asked again every few seconds, not on every frame. Banners say when
// they are on screen (with their height), when none came, and when they were hidden; buying the
// removal of ads hides the banner of the run at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "AdsFixture.h"
#include "app/program/AdServices.h"
#include "app/program/Settings.h"
#include "flow/PauseController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/ui/UiRect.h"

namespace adstest {
namespace {

class AdEventsTest : public testsupport::GameFixture {
protected:
    ~AdEventsTest() override {
        if (audioOn_) {
            engine().removeSystem(&audio);
            audio.shutdown();
        }
        if (ads_) ads_->detach(engine());
    }
    void start(double errorRate = 0, double fillRate = 1) {
        std::string message;
        ASSERT_TRUE(app::loadSettings(TA_SOURCE_DIR "/assets/settings.json", settings_, message)) << message;
        settings_.values["local_ads.error_rate"] = std::to_string(errorRate);
        settings_.values["local_ads.fill_rate"] = std::to_string(fillRate);
        ads_ = std::make_unique<app::AdServices>(settings_, 3);
        ads_->attach(engine());
        engine().prefs().setInt(game::prefkeys::kAdsConsent, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio.start(engine().prefs());
        ASSERT_TRUE(audio.isOpen());
        engine().addSystem(&audio);
        audioOn_ = true;
        ASSERT_TRUE(loadScene(kFirstArena));
        runSeconds(1.5);  // both networks have their ads
    }
    engine::LocalAdNetwork& network() { return ads_->network; }
    engine::SoundSource& music() { return *component<engine::SoundSource>("Music"); }
    int64_t logged(std::string_view line) { return engine::log::count(engine::log::Level::Info, line); }
    // Loads the network was asked for of one kind: a first-network placement or a second-network format.
    int64_t requested(int net, std::string_view what) {
        int64_t n = 0;
        for (const auto& r : network().requests()) n += r.network == net && r.what == what ? 1 : 0;
        return n;
    }

    app::Settings settings_;
    std::unique_ptr<app::AdServices> ads_;
    engine::AudioSystem audio;
    bool audioOn_ = false;
};

TEST_F(AdEventsTest, TheMusicStandsStillUnderAnInterstitialOnEitherNetworkAndGoesOnAfter) {
    start();
    for (bool firstNetwork : {true, false}) {
        SCOPED_TRACE(firstNetwork ? "first network" : "second network");
        game::Gf::master->isZuboAds = firstNetwork;
        tapUi("Hud/Start/StartButton");
        runFrames(2);
        ASSERT_GE(audio.voiceOf(music()), 0) << "the arena's music plays";
        EXPECT_FALSE(audio.voiceHeld(music()));
        const int64_t before = network().adsShown();
        pressBack();  // the pause asks for an interstitial
        runFrames(2);
        ASSERT_EQ(network().adsShown(), before + 1) << "the interstitial came up";
        EXPECT_TRUE(audio.holding());
        EXPECT_TRUE(audio.voiceHeld(music())) << "the music waits under the ad";
        runSeconds(network().config().adSeconds + 0.2);
        EXPECT_TRUE(audio.voiceHeld(music()));
        tapUi("LocalAdScreen/Close");
        runFrames(2);
        EXPECT_FALSE(audio.holding());
        EXPECT_GE(audio.voiceOf(music()), 0) << "the same loop goes on";
        EXPECT_FALSE(audio.voiceHeld(music()));
        tapUi("Menus/Pause/Panel1/Resume");
        ASSERT_TRUE(loadScene(kFirstArena));
        runSeconds(1.5);
    }
    EXPECT_EQ(logged("HandleInterstitialAdOpening event received"), 1);
    EXPECT_EQ(logged("HandleInterstitialAdClosed event received"), 1);
    EXPECT_EQ(logged("Ad Finished"), 1) << "the first network's finish still ends its interstitial";
}

TEST_F(AdEventsTest, AnInterstitialThatFailsToShowHoldsNothing) {
    start(1.0);  // every show fails
    for (bool firstNetwork : {true, false}) {
        SCOPED_TRACE(firstNetwork ? "first network" : "second network");
        game::Gf::master->isZuboAds = firstNetwork;
        tapUi("Hud/Start/StartButton");
        pressBack();
        runFrames(3);
        EXPECT_EQ(network().adScreen(), nullptr);
        EXPECT_FALSE(audio.holding());
        EXPECT_FALSE(audio.voiceHeld(music()));
        tapUi("Menus/Pause/Panel1/Resume");
        ASSERT_TRUE(loadScene(kFirstArena));
        runSeconds(1.5);
    }
    EXPECT_EQ(logged("HandleInterstitialAdFailedToShow event received with message: Internal error"), 1);
    EXPECT_EQ(logged("Ad Failed"), 1);
}

TEST_F(AdEventsTest, EveryPauseOfARunFindsItsInterstitialReadyOnEitherNetwork) {
    start();
    for (bool firstNetwork : {true, false}) {
        SCOPED_TRACE(firstNetwork ? "first network" : "second network");
        game::Gf::master->isZuboAds = firstNetwork;
        tapUi("Hud/Start/StartButton");
        runFrames(2);
        for (int pause = 1; pause <= 3; ++pause) {
            SCOPED_TRACE(testing::Message() << "pause " << pause);
            const int64_t before = network().adsShown();
            pressBack();
            runFrames(2);
            ASSERT_EQ(network().adsShown(), before + 1) << "no interstitial was ready for the pause";
            runSeconds(network().config().adSeconds + 0.2);
            tapUi("LocalAdScreen/Close");
            runFrames(2);
            ASSERT_EQ(network().adScreen(), nullptr);
            tapUi("Menus/Pause/Panel1/Resume");
            // A player who pauses again a little later: the network's load delay has passed.
            runSeconds(network().config().loadDelaySeconds + 1);
        }
        ASSERT_TRUE(loadScene(kFirstArena));
        runSeconds(1.5);
    }
    EXPECT_EQ(logged("No interstitial ad loaded yet"), 0);
    EXPECT_EQ(logged("interstitial AD Not Ready"), 0);
    EXPECT_EQ(logged("HandleInterstitialAdClosed event received"), 3);
}

TEST_F(AdEventsTest, ANetworkWithoutAdsIsAskedAgainEveryFewSecondsNotOnEveryFrame) {
    start(0, 0);  // no load is ever filled
    const int64_t interstitials = requested(2, "interstitial"), rewarded = requested(2, "rewarded");
    const int64_t placements = requested(1, "video");
    ASSERT_EQ(interstitials, 1) << "the first frame's preload";
    runSeconds(30);
    // The second network tries again 5 s after each answer of no fill (which takes the 1 s load delay).
    EXPECT_GE(requested(2, "interstitial") - interstitials, 4);
    EXPECT_LE(requested(2, "interstitial") - interstitials, 6);
    EXPECT_GE(requested(2, "rewarded") - rewarded, 4);
    EXPECT_LE(requested(2, "rewarded") - rewarded, 6);
    // The first network, the reference, keeps trying its placement after each load delay.
    EXPECT_GE(requested(1, "video") - placements, 25);
    EXPECT_LE(requested(1, "video") - placements, 31);
    // Every answer of no fill is heard, but for one load that may still be on its way.
    const int64_t heard = logged("HandleInterstitialAdFailedToLoad event received with message: No fill");
    EXPECT_GE(heard, requested(2, "interstitial") - 1);
    EXPECT_LE(heard, requested(2, "interstitial"));
}

TEST_F(AdEventsTest, BannersSayTheyAreShownHowTallAndHiddenWhenAdsAreBought) {
    start();
    for (bool firstNetwork : {true, false}) {
        SCOPED_TRACE(firstNetwork ? "first network" : "second network");
        game::Gf::master->isZuboAds = firstNetwork;
        game::Gf::master->zuboAdsManager->ShowBannerAD();  // as a run's start does
        runSeconds(1.5);
        ASSERT_EQ(network().bannersOnScreen(), 1);
        EXPECT_GT(engine::uiScreen().banner, 0.0f) << "the layout knows the banner's height";
        // Ads bought on the remove-ads panel: the banner goes now, not at the next start.
        game::Gf::master->playerStats->Coins = 6000;
        tapUi("Hud/Start/RemoveAds");
        runSeconds(1);
        tapUi("RemoveAdsPanel/Canvas/Panel/Buy1");
        runFrames(3);
        EXPECT_EQ(network().bannersOnScreen(), 0);
        engine().prefs().setInt(game::prefkeys::kAdsIsEnabledMaster, 1);  // ads back on for the next network
        ASSERT_TRUE(loadScene(kFirstArena));
        runSeconds(1.5);
    }
    EXPECT_EQ(logged("Banner banner shown, "), 1);
    EXPECT_EQ(logged("HandleBannerLoaded event received, "), 1);
    EXPECT_EQ(logged("Banner banner hidden"), 1);
    EXPECT_EQ(logged("HandleBannerHidden event received"), 1);
}

}  // namespace
}  // namespace adstest
