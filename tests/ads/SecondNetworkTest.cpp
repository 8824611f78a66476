// The second ad network behind the ads manager: what it preloads, how a used or missing ad of either
// format is asked for again, and the rewarded ad's events paying the free coins.
#include <gtest/gtest.h>

#include "AdsFixture.h"

namespace adstest {
namespace {

using Level = engine::log::Level;

class SecondNetworkTest : public AdsFixture {
protected:
    void loadOnSecondNetwork() {
        loadArena();
        gf().isZuboAds = false;
    }
};

TEST_F(SecondNetworkTest, TheFirstFramePreloadsOneOfEachWithTheProductionUnits) {
    loadOnSecondNetwork();
    EXPECT_EQ(second.initializations, 1);
    ASSERT_EQ(second.rewarded.size(), 1u);
    ASSERT_EQ(second.interstitials.size(), 1u);
    EXPECT_EQ(second.rewarded[0]->id, "prod/rewarded");
    EXPECT_EQ(second.interstitials[0]->id, "prod/interstitial");
    EXPECT_EQ(second.rewarded[0]->loads, 1);
    EXPECT_EQ(second.interstitials[0]->loads, 1);
    EXPECT_TRUE(second.banners.empty());
    EXPECT_EQ(first.initializations, 1) << "both networks start whatever serves";
}

TEST_F(SecondNetworkTest, AnInterstitialIsReplacedOnceItHasBeenShownSoTheNextPauseShowsOne) {
    loadOnSecondNetwork();
    // A pause that finds nothing loaded yet asks for a new one; the next pause shows it.
    ads().PlayinterstitialAD();
    ASSERT_EQ(second.interstitials.size(), 2u);
    EXPECT_EQ(engine::log::count(Level::Info, "No interstitial ad loaded yet"), 1);
    EXPECT_EQ(second.interstitials.back()->loads, 1);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        FakeInterstitial& shown = *second.interstitials.back();
        const size_t made = second.interstitials.size();
        shown.loaded = true;
        engine::log::clearHistory();
        ads().PlayinterstitialAD();
        EXPECT_EQ(shown.shows, 1);
        EXPECT_EQ(engine::log::count(Level::Info, "Showing interstitial Ad..."), 1);
        runFrames(3);
        EXPECT_EQ(second.interstitials.size(), made) << "replaced while it is still on screen";
        ASSERT_TRUE(shown.handlers.closed);
        shown.handlers.closed();
        EXPECT_EQ(second.interstitials.size(), made) << "not inside the ad's own event";
        runFrames(1);
        ASSERT_EQ(second.interstitials.size(), made + 1) << "nothing asked for the next interstitial";
        EXPECT_EQ(second.interstitials.back()->loads, 1);
        EXPECT_EQ(engine::log::count(Level::Info, "Requesting interstitial Ad..."), 1);
    }
    EXPECT_EQ(engine::log::count(Level::Info, "No interstitial ad loaded yet"), 0);

    // A show that failed: a used ad is replaced; one that could not show while another ad was up is
    // still loaded and is kept for the next pause.
    FakeInterstitial& busy = *second.interstitials.back();
    busy.loaded = true;
    busy.handlers.failedToShow("the ad is not ready to show");
    runFrames(2);
    EXPECT_EQ(second.interstitials.back().get(), &busy);
    busy.loaded = false;
    busy.handlers.failedToShow("Internal error");
    runFrames(2);
    EXPECT_NE(second.interstitials.back().get(), &busy);
}

TEST_F(SecondNetworkTest, AnInterstitialLoadThatFoundNoAdIsTriedAgainFiveSecondsLater) {
    loadOnSecondNetwork();
    FakeInterstitial& preloaded = *second.interstitials.back();
    ASSERT_TRUE(preloaded.handlers.failedToLoad) << "a load failure is heard from the first request on";
    preloaded.handlers.failedToLoad("No fill");
    preloaded.handlers.failedToLoad("No fill");  // heard twice: still one retry
    EXPECT_EQ(engine::log::count(Level::Info, "HandleInterstitialAdFailedToLoad event received with message: No fill"), 2);
    runSeconds(4.8);
    EXPECT_EQ(second.interstitials.size(), 1u) << "asked again before the retry time";
    runSeconds(0.4);
    ASSERT_EQ(second.interstitials.size(), 2u);
    EXPECT_EQ(second.interstitials.back()->loads, 1);
    runSeconds(10);
    EXPECT_EQ(second.interstitials.size(), 2u) << "only an answer of no fill starts a retry";

    // A retry finds a loaded ad (a pause asked meanwhile and it came): nothing more is asked.
    second.interstitials.back()->handlers.failedToLoad("No fill");
    ads().PlayinterstitialAD();
    ASSERT_EQ(second.interstitials.size(), 3u);
    second.interstitials.back()->loaded = true;
    runSeconds(5.5);
    EXPECT_EQ(second.interstitials.size(), 3u);
    second.interstitials.back()->handlers.loaded();
    EXPECT_EQ(engine::log::count(Level::Info, "HandleInterstitialAdLoaded event received"), 1);
}

TEST_F(SecondNetworkTest, TwoPressesAfterARewardedAdShowedFirstRequestThenShowAndTheRewardPays) {
    loadOnSecondNetwork();
    const int32_t coins = stats().Coins;

    // The preloaded ad has not loaded: the press only asks for a new one and keeps waiting.
    ads().FreeCoin();
    EXPECT_EQ(second.rewarded.size(), 2u);
    EXPECT_TRUE(ads().isFreeCoinAssist);
    EXPECT_EQ(engine::log::count(Level::Info, "No rewarded ad loaded yet"), 1);

    second.rewarded.back()->loaded = true;
    ads().FreeCoin();
    FakeRewarded& shown = *second.rewarded.back();
    EXPECT_EQ(shown.shows, 1);
    EXPECT_TRUE(ads().isFreeCoin);
    EXPECT_FALSE(ads().isFreeCoinAssist);
    ASSERT_TRUE(shown.handlers.userEarnedReward && shown.handlers.closed);

    // Closed before the reward: nothing paid, still pending.
    shown.handlers.closed();
    runFrames(1);
    EXPECT_EQ(stats().Coins, coins);
    EXPECT_EQ(engine::log::count(Level::Info, "HandleRewardedAdClosed event received"), 1);
    shown.handlers.userEarnedReward({5, "gems"});
    runFrames(1);
    EXPECT_EQ(stats().Coins, coins + ads().FreeCoinValue) << "the network's own amount does not count";
    EXPECT_EQ(engine::log::count(Level::Info, "HandleRewardedAdRewarded event received for 5 gems"), 1);
    EXPECT_FALSE(ads().isFreeCoin);

    // The next two presses: the first finds the used ad and only requests, the second shows the new one.
    const size_t made = second.rewarded.size();
    ads().isFreeCoinAssist = false;
    ads().PlayRewardedVideoAD();
    EXPECT_EQ(second.rewarded.size(), made + 1);
    EXPECT_EQ(shown.shows, 1);
    second.rewarded.back()->loaded = true;
    ads().PlayRewardedVideoAD();
    EXPECT_EQ(second.rewarded.back()->shows, 1);

    // Every event writes its line; the failures carry the client's message.
    const engine::RewardedAdHandlers& h = second.rewarded.back()->handlers;
    engine::log::clearHistory();
    h.loaded();
    h.failedToLoad("No fill");
    h.opening();
    h.failedToShow("Internal error");
    EXPECT_EQ(engine::log::count(Level::Info, "HandleRewardedAdLoaded event received"), 1);
    EXPECT_EQ(engine::log::count(Level::Info, "HandleRewardedAdFailedToLoad event received with message: No fill"), 1);
    EXPECT_EQ(engine::log::count(Level::Info, "HandleRewardedAdOpening event received"), 1);
    EXPECT_EQ(
        engine::log::count(Level::Info, "HandleRewardedAdFailedToShow event received with message: Internal error"), 1);
}

}  // namespace
}  // namespace adstest
