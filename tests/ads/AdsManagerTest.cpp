// The ads manager in the first arena: the first network's reports, the free-coins offer on both
// networks and without ads, the banner, and the hidden test-ads switch across a restart.
#include <gtest/gtest.h>

#include <optional>

#include "AdsFixture.h"
#include "core/PrefKeys.h"
#include "platform/anim/Animator.h"
#include "platform/ui/ShadowEffect.h"
#include "platform/ui/Text.h"

namespace adstest {
namespace {

using engine::ShowResult;
using Level = engine::log::Level;

class AdsManagerTest : public AdsFixture {};

// One row: the report to send, the state before it, and what must have changed one frame later.
struct ReportCase {
    const char* name;
    const char* placement;  // nullptr: an error report
    std::optional<ShowResult> result;
    // Goes into isFreeCoin before the report.
    bool rewardPending;
    bool pays;
    // True for the "video" placement whatever its result; a rewarded, banner or error report must
    // leave the interstitial state alone.
    bool endsInterstitial;
    const char* line;
};

// Each row loads the arena again, starts a run, sets the state by hand and sends a single report.
// The pending flag alone does not pay: a failed rewarded video, a finished interstitial and a
// finished banner all leave the coins unchanged while it is set. A skipped rewarded video does
// pay.
TEST_F(AdsManagerTest, EachReportPaysAndEndsTheInterstitialAsItsTableSays) {
    const ReportCase cases[] = {
        {"rewarded finished", "rewardedVideo", ShowResult::Finished, true, true, false, "Ad Finished"},
        {"rewarded skipped", "rewardedVideo", ShowResult::Skipped, true, true, false, "Ad Skipped"},
        {"rewarded failed", "rewardedVideo", ShowResult::Failed, true, false, false, "Ad Failed"},
        {"rewarded finished, nothing pending", "rewardedVideo", ShowResult::Finished, false, false, false,
         "Ad Finished"},
        {"interstitial finished", "video", ShowResult::Finished, true, false, true, "Ad Finished"},
        {"interstitial skipped", "video", ShowResult::Skipped, false, false, true, "Ad Skipped"},
        {"interstitial failed", "video", ShowResult::Failed, false, false, true, "Ad Failed"},
        {"banner finished", "banner", ShowResult::Finished, true, false, false, "Ad Finished"},
        {"error, reward pending", nullptr, std::nullopt, true, true, false, "Ad Did Error"},
        {"error, nothing pending", nullptr, std::nullopt, false, false, false, "Ad Did Error"},
    };
    // Stored before the first load, so that the start button begins a run and not the tutorial.
    engine::prefs().setInt(game::prefkeys::kTutorialIsEnabled, 0);
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadArena();
        // A run under way, whose waves an interstitial's end lets go on.
        ASSERT_TRUE(tapUi(*object("Hud/Start/StartButton")));
        // After a reload the receiver must be the new scene's manager; otherwise the report would
        // go to the one from the row before.
        ASSERT_EQ(first.receiver, &ads());
        ads().isFreeCoin = c.rewardPending;
        // Set by hand, since no interstitial was shown; the flag has to be up for its clearing to
        // be visible.
        ads().isinterstitialAd = true;
        // A count other than 0 and a disabled spawner make both effects visible: an interstitial's
        // end takes 3 to 0 and enables the spawner, while the other reports leave 3 and disabled.
        gf().AttackersNumber = 3;
        spawner().setEnabled(false);
        // Rows share one store, so earlier payments may still be in the balance; the checks
        // compare differences, not totals.
        const int32_t coins = stats().Coins;
        const int32_t earned = statistics().TotalEarnedCoins;
        // Cleared last, so that the count of one below covers this report and not the loading or
        // the tap.
        engine::log::clearHistory();

        if (c.placement)
            first.receiver->onAdFinish(c.placement, *c.result);
        else
            first.receiver->onAdError("no fill");
        // The report arrives between frames; its effects are checked once a frame has run.
        runFrames(1);

        EXPECT_EQ(stats().Coins - coins, c.pays ? ads().FreeCoinValue : 0);
        EXPECT_EQ(statistics().TotalEarnedCoins - earned, c.pays ? ads().FreeCoinValue : 0);
        // For a pending reward, a finished video pays and clears the flag, and a failed one leaves
        // it set. The banner and interstitial rows that start with it pending keep it too.
        EXPECT_EQ(ads().isFreeCoin, c.rewardPending && !c.pays) << "a failed show keeps the reward pending";
        EXPECT_EQ(gf().AttackersNumber, c.endsInterstitial ? 0 : 3);
        EXPECT_EQ(spawner().enabled(), c.endsInterstitial);
        EXPECT_EQ(ads().isinterstitialAd, !c.endsInterstitial);
        EXPECT_EQ(engine::log::count(Level::Info, c.line), 1);
    }
}

// An interstitial can end on the start screen (a confirm press asks for one) or while the tutorial
// runs; the waves are not the ad's to start there, only to let go on in a run under way.
TEST_F(AdsManagerTest, TheEndOfAnInterstitialLetsTheWavesGoOnOnlyInARunUnderWay) {
    struct Case {
        const char* name;
        bool tutorialPending;
        bool pressStart;
        bool wavesGoOn;
    };
    const Case cases[] = {
        {"start screen", false, false, false},
        {"tutorial", true, true, false},
        {"run under way", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the load, so the arena starts with this row's tutorial setting.
        engine::prefs().setInt(game::prefkeys::kTutorialIsEnabled, c.tutorialPending ? 1 : 0);
        loadArena();
        // The start screen row skips the press, so no run is under way when the ad ends.
        if (c.pressStart) {
            ASSERT_TRUE(tapUi(*object("Hud/Start/StartButton")));
        }
        // Taken just before the report, so cubes from the start of the run are not mistaken for
        // waves after the ad.
        const int64_t cubesBefore = engine().instantiatedWithTag("Enemy");
        ads().isinterstitialAd = true;
        first.receiver->onAdFinish("video", ShowResult::Finished);
        runSeconds(20);
        // The ad itself ends in all three cases; only what happens to the waves differs.
        EXPECT_FALSE(ads().isinterstitialAd);
        EXPECT_EQ(spawner().enabled(), c.wavesGoOn);
        EXPECT_EQ(engine().instantiatedWithTag("Enemy") > cubesBefore, c.wavesGoOn) << "waves in 20 s after the ad";
    }
}

// The offer as the death panel shows it: the button, its loading mark and its amount.
void showOffer(game::ZuboAdsManager& ads) {
    engine::GameObject* b = ads.FreeCoinButton.get();
    // Switches on the button and each parent up to the root, since an inactive panel above it
    // would keep it hidden.
    for (engine::GameObject* o = b; o; o = o->parent()) o->setActive(true);
}

// Follows one offer from waiting to payment: no video ready, video ready and pressed, show failed,
// then an error report that pays the reward still pending.
TEST_F(AdsManagerTest, FreeCoinsWaitForAReadyVideoAndAFailedShowPaysAtTheNextError) {
    loadArena();
    showOffer(ads());
    ASSERT_TRUE(ads().FreeCoinText && ads().FreeCoinButtonAnimator && ads().FreeCoinLoadingAd);
    // The amount lies in a half-open range: MinFreeCoin can come up, MaxFreeCoin cannot.
    EXPECT_GE(ads().FreeCoinValue, ads().MinFreeCoin);
    EXPECT_LT(ads().FreeCoinValue, ads().MaxFreeCoin);
    EXPECT_EQ(ads().FreeCoinText->text, std::to_string(ads().FreeCoinValue));
    const int32_t coins = stats().Coins;

    // Not ready: the button shows its waiting mark and takes no press, so no press is lost on it.
    auto* button = ads().FreeCoinButton->getComponent<engine::Button>();
    // The mark and the button follow readiness in the frame update, so a frame has to pass before
    // they are checked.
    runFrames(1);
    EXPECT_TRUE(ads().FreeCoinLoadingAd->activeSelf());
    EXPECT_FALSE(button->interactable);
    // tapUi returns false here because the click count did not move, which is the wanted result
    // for a disabled button.
    EXPECT_FALSE(tapUi(*ads().FreeCoinButton));
    EXPECT_FALSE(ads().isFreeCoinAssist);
    EXPECT_FALSE(ads().isFreeCoin);
    EXPECT_TRUE(first.shown.empty());

    // Ready: the mark goes and the button takes the press.
    first.ready.insert("rewardedVideo");
    runFrames(1);
    EXPECT_FALSE(ads().FreeCoinLoadingAd->activeSelf());
    EXPECT_TRUE(button->interactable);
    ASSERT_TRUE(tapUi(*ads().FreeCoinButton));
    // Compares the whole list, so a second show or another placement would fail as well.
    ASSERT_EQ(first.shown, std::vector<std::string>{"rewardedVideo"});
    EXPECT_TRUE(ads().isFreeCoin);
    EXPECT_FALSE(ads().isFreeCoinAssist);

    // The failed show pays nothing and leaves the reward pending, which is why the error report
    // sent next pays it.
    first.receiver->onAdFinish("rewardedVideo", ShowResult::Failed);
    runFrames(1);
    EXPECT_EQ(stats().Coins, coins);
    // Read after the failed report, so the difference counts only the write made by the payment.
    const uint64_t units = engine::prefs().unitsWritten();
    first.receiver->onAdError("network lost");
    runFrames(1);
    EXPECT_EQ(stats().Coins, coins + ads().FreeCoinValue);
    EXPECT_EQ(engine::prefs().unitsWritten() - units, 1u) << "the reward and its statistic are one unit";
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kStatisticsTotalEarnedCoins, -1),
              game::Gf::master->statisticsCounter->TotalEarnedCoins);
    EXPECT_FALSE(ads().isFreeCoin);
    EXPECT_FALSE(ads().FreeCoinLoadingAd->activeSelf());
    EXPECT_EQ(ads().FreeCoinButtonAnimator->currentState(), "GetFreeCoin 2_GetCoin");

    // The balance is in the store as soon as it is paid; the button goes FreeCoinButtonFalseTime later.
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kCoins, -1), stats().Coins);
    // With game time stopped the button must still go, so its delay cannot depend on the time
    // scale. The two runs add up to FreeCoinButtonFalseTime + 0.1 s: the first check falls shortly
    // before the button goes, the second shortly after.
    engine::setTimeScale(0.0f);
    runSeconds(ads().FreeCoinButtonFalseTime - 0.2);
    EXPECT_TRUE(ads().FreeCoinButton->activeSelf());
    runSeconds(0.3);
    EXPECT_FALSE(ads().FreeCoinButton->activeSelf());
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kCoins, -1), stats().Coins);
    engine::setTimeScale(1.0f);
}

TEST_F(AdsManagerTest, WithAdsRemovedTheOfferPaysOnceAtOnceAndNoRequestReachesANetwork) {
    // Stored before the load, because the manager is expected to start with ads already removed.
    engine::prefs().setInt(game::prefkeys::kAdsIsEnabledMaster, 0);
    loadArena();
    EXPECT_FALSE(ads().isEnabledPublic);
    ASSERT_TRUE(gf().RemoveAdsButton);
    EXPECT_FALSE(gf().RemoveAdsButton->gameObject().activeSelf());
    showOffer(ads());
    // Every placement is ready, so silence on the first network comes from the removed ads and not
    // from a missing video.
    first.ready = {"video", "rewardedVideo", "banner"};
    const int32_t coins = stats().Coins;
    // Loading may already have created ads on the second network; only requests made after this
    // point count against the test.
    const size_t secondRequests = second.rewarded.size() + second.interstitials.size();

    // No report is sent after this tap: the coins must be there as soon as it returns.
    ASSERT_TRUE(tapUi(*ads().FreeCoinButton));
    EXPECT_EQ(stats().Coins, coins + ads().FreeCoinValue);
    EXPECT_FALSE(ads().FreeCoinLoadingAd->activeSelf());
    EXPECT_EQ(ads().FreeCoinButtonAnimator->currentState(), "GetFreeCoin 2_GetCoin");
    // A second press while the button is on its way out pays nothing more.
    tapUi(*ads().FreeCoinButton);
    EXPECT_EQ(stats().Coins, coins + ads().FreeCoinValue);

    // isZuboAds picks the network: true for the first, false for the second. One second per round
    // is longer than the half-second banner retry, so a delayed request would show up too.
    for (bool firstNetwork : {true, false}) {
        gf().isZuboAds = firstNetwork;
        ads().PlayinterstitialAD();
        ads().ShowBannerAD();
        ads().PlayRewardedVideoAD();
        runSeconds(1.0);
    }
    EXPECT_TRUE(first.shown.empty());
    EXPECT_TRUE(first.banners.empty());
    EXPECT_EQ(second.rewarded.size() + second.interstitials.size(), secondRequests);
    EXPECT_TRUE(second.banners.empty());
    runSeconds(ads().FreeCoinButtonFalseTime);
    EXPECT_FALSE(ads().FreeCoinButton->activeSelf());
}

// The first half covers waiting on the first network, the second half the size chosen on the
// second network, and the end the stored setting that stops both.
TEST_F(AdsManagerTest, TheBannerWaitsForItsPlacementOrFollowsTheSizeTableOnTheSecondNetwork) {
    loadArena();
    // The first network: asked every half second until the placement is ready.
    gf().isZuboAds = true;
    ads().ShowBannerAD();
    // Two seconds leave room for several retries, none of which may show a banner that is not
    // ready.
    runSeconds(2.0);
    EXPECT_TRUE(first.banners.empty());
    first.ready.insert("banner");
    // Slightly more than one retry interval, so the next question falls inside it. The list must
    // then hold exactly one banner, although the placement stays ready.
    runSeconds(0.6);
    EXPECT_EQ(first.banners, std::vector<std::string>{"banner"});

    // banner is the size requested from the network. W and H are checked apart from it because not
    // every choice writes them back: 0 and -2 request 320 x 50 yet leave 320 x 100 in place, while
    // 1 and 7 request the same size and also set H to 50.
    struct SizeCase {
        float useCustomSize;
        engine::AdSize banner;
        int32_t w, h;  // W and H afterwards, from 320 x 100
    };
    const SizeCase cases[] = {
        {0.0f, {320, 50}, 320, 100},  {-2.0f, {320, 50}, 320, 100}, {1.0f, {320, 50}, 320, 50},
        {2.0f, {320, 100}, 320, 100}, {3.0f, {300, 250}, 300, 250}, {7.0f, {320, 50}, 320, 50},
        {1.5f, {320, 100}, 320, 100},
    };
    gf().isZuboAds = false;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.useCustomSize);
        // Reset for each row, because a row can overwrite them: after 3 they hold 300 x 250.
        google().W = 320;
        google().H = 100;
        google().UseCustomSize = c.useCustomSize;
        ads().ShowBannerAD();
        ASSERT_FALSE(second.banners.empty());
        // The fake client keeps every banner it made, so the one from this call is the last.
        const FakeBanner& b = *second.banners.back();
        EXPECT_EQ(b.adSize.width, c.banner.width);
        EXPECT_EQ(b.adSize.height, c.banner.height);
        EXPECT_EQ(b.loads, 1);
        EXPECT_EQ(b.id, "prod/banner");
        EXPECT_EQ(google().W, c.w);
        EXPECT_EQ(google().H, c.h);
    }

    // A stored "False Banner" keeps both networks quiet.
    engine::prefs().setFloat(game::prefkeys::kFalseBanner, 1.0f);
    const size_t made = second.banners.size();
    ads().ShowBannerAD();
    gf().isZuboAds = true;
    ads().ShowBannerAD();
    // Time for two retries, so a first-network banner that was merely delayed would be caught. The
    // count of 1 below is the banner from the start of the test.
    runSeconds(1.0);
    EXPECT_EQ(second.banners.size(), made);
    EXPECT_EQ(first.banners.size(), 1u);
}

// Follows the tap counter through two starts: 25 taps arm test mode, the next one stores it, a
// restart applies it, 25 more bring the counter to 50, and taps beyond that pay.
TEST_F(AdsManagerTest, TheHiddenSwitchTurnsTestModeOnAfterARestartAndThenPaysFiftyCoins) {
    loadArena();
    engine::GameObject* corner = object("Hud/Start/Corner");
    ASSERT_NE(corner, nullptr);
    ASSERT_TRUE(gf().playerStats->CoinsShadow);
    EXPECT_FALSE(ads().isTestAd) << "a release build starts out of test mode";
    EXPECT_FALSE(first.testMode);
    EXPECT_EQ(first.gameId, "play-game");
    EXPECT_EQ(engine::log::count(Level::Info, "Initialize play-game False"), 1);

    // Taps 1 to 25 count in memory only, so the key is still absent afterwards; the coin shadow
    // going off is the visible sign that the count is reached.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(tapUi(*corner));
    EXPECT_EQ(ads().isTestAdInt, 25);
    EXPECT_FALSE(engine::prefs().hasKey(game::prefkeys::kIsTestAdInt));
    EXPECT_FALSE(gf().playerStats->CoinsShadow->enabled());
    // Tap 26 does not raise the counter: it stores 25 and turns the shadow back on.
    ASSERT_TRUE(tapUi(*corner));
    EXPECT_EQ(ads().isTestAdInt, 25);
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kIsTestAdInt, -1), 25);
    EXPECT_TRUE(gf().playerStats->CoinsShadow->enabled());
    EXPECT_FALSE(ads().isTestAd) << "test mode waits for the next start";

    loadArena();  // the restart
    EXPECT_TRUE(ads().isTestAd);
    EXPECT_TRUE(ads().isTestAdChanged);
    EXPECT_TRUE(first.testMode);
    EXPECT_EQ(google().adUnitRewardedAd, "test/rewarded");
    EXPECT_EQ(google().adUnitInterstitialAd, "test/interstitial");
    EXPECT_EQ(google().adUnitBannerAd, "test/banner");
    // The ad made at the first start is still in the list, so back() is needed to reach the one
    // created after the restart.
    EXPECT_EQ(second.rewarded.back()->id, "test/rewarded");
    // The reload replaced the scene's objects, so the earlier pointer must not be used again.
    corner = object("Hud/Start/Corner");
    const int32_t coins = stats().Coins;
    // The counter resumes from the stored 25, so these taps take it to 50 without paying.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(tapUi(*corner));
    EXPECT_EQ(ads().isTestAdInt, 50);
    EXPECT_EQ(stats().Coins, coins);
    const int32_t earned = statistics().TotalEarnedCoins;
    // From 50 on each tap pays 50: three taps add 50, 100 and 150 to the balance read before, and
    // the death panel's text has to follow each time.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(tapUi(*corner));
        EXPECT_EQ(stats().Coins, coins + 50 * i);
        EXPECT_EQ(statistics().TotalEarnedCoins, earned + 50 * i);
        EXPECT_EQ(gf().deathController->CoinsText->text, std::to_string(coins + 50 * i));
    }
    // The paying taps leave the counter at 50, which is why they can go on paying.
    EXPECT_EQ(ads().isTestAdInt, 50);
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kIsTestAdInt, -1), 25) << "the stored counter never moves again";
}

// Checks both sides of the threshold on the stored count alone, without a tap.
TEST_F(AdsManagerTest, AStoredCountOfTwentyFourLeavesTestModeOffAndOneMoreTurnsItOn) {
    for (const auto& [stored, testMode] : {std::pair{24, false}, std::pair{25, true}}) {
        SCOPED_TRACE(stored);
        // Overwrites the count from the row before; the load that follows then reads it as a new
        // start would.
        engine::prefs().setInt(game::prefkeys::kIsTestAdInt, stored);
        loadArena();  // a start over the stored count
        EXPECT_EQ(ads().isTestAd, testMode);
        EXPECT_EQ(first.testMode, testMode);
        // The unit ids must switch together with the mode, so neither network can be left on the
        // other set.
        EXPECT_EQ(google().adUnitRewardedAd, testMode ? "test/rewarded" : "prod/rewarded");
    }
}

}  // namespace
}  // namespace adstest
