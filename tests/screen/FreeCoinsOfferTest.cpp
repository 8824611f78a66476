// The free-coins offer of the death page as the player meets it with the local ad network: a skipped
// rewarded ad pays nothing, and the button then shows at every moment whether the offer can be taken;
// while it waits for an ad it takes no press, and once its face is clear a press brings the ad up.
#include <gtest/gtest.h>

#include <memory>

#include "ScreenFixture.h"
#include "app/program/AdServices.h"
#include "app/program/Settings.h"
#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "platform/ui/Button.h"
#include "player/PlayerStats.h"

namespace screentest {
namespace {

class FreeCoinsOffer : public ScreenFixture {
protected:
    void TearDown() override {
        if (ads_) ads_->detach(engine());
        ScreenFixture::TearDown();
    }
    void startAds() {
        std::string message;
        ASSERT_TRUE(app::loadSettings(TA_SOURCE_DIR "/assets/settings.json", settings_, message)) << message;
        ads_ = std::make_unique<app::AdServices>(settings_, 3);
        ads_->attach(engine());
    }
    engine::GameObject* adScreen() { return ads_->network.adScreen(); }
    // A finger on a control of the ad on screen.
    void pressOnAd(std::string_view control) {
        engine::GameObject* o = adScreen() ? adScreen()->find(control) : nullptr;
        ASSERT_TRUE(o && o->activeInHierarchy()) << control << " is not on the ad";
        const engine::Vec2 at = engine::referenceToWindow(o->getComponent<engine::UiRect>()->rect().center(), input().screenSize());
        input().fingerDown(2, at);
        runFrames(1);
        input().fingerUp(2, at);
        runFrames(2);
    }
    // What the button shows: whether its waiting mark ("...") is drawn over it, read from the pixels,
    // and whether it takes a press.
    struct Face {
        bool waitingMark;
        bool pressable;
    };
    Face face() {
        Shot shot = draw();
        const engine::PixelRect button = rectOf(kButton);
        // The mark's dots are amber on a dark cover; the open face is amber with dark letters.
        const int darkCover = shot.count(button, [](Rgba p) { return p.r < 60 && p.g < 50; });
        const auto* b = object(kButton)->getComponent<engine::Button>();
        return {darkCover > shot.count(button, [](Rgba) { return true; }) / 2, b && b->interactable};
    }
    static constexpr const char* kButton = "Hud/Death/Panel2/FreeCoins";

    app::Settings settings_;
    std::unique_ptr<app::AdServices> ads_;
};

// Which network serves is the remote control's choice; both are played. The first network pays a
// skipped ad (and the button leaves), the second pays only an ad watched to the end.
TEST_F(FreeCoinsOffer, AfterASkippedAdTheButtonAlwaysShowsWhetherTheOfferIsThere) {
    startAds();
    if (HasFatalFailure()) return;
    engine().prefs().setFloat(game::prefkeys::kMaxStartHealth, 1.0f);
    engine().prefs().setFloat(game::prefkeys::kGetFreeCoinsValue, 0.0f);  // the offer is due at this death
    load(0);
    if (HasFatalFailure()) return;
    for (const bool firstNetwork : {false, true}) {
        SCOPED_TRACE(firstNetwork ? "first network" : "second network");
        if (firstNetwork) {  // the next run, through the death page's own restart
            engine().prefs().setFloat(game::prefkeys::kGetFreeCoinsValue, 0.0f);
            tapUi("Hud/Death/Panel2/RestartButton");
            runFrames(3);
        }
        game::Gf::master->isZuboAds = firstNetwork;
        tapUi("Hud/Start/StartButton");
        ASSERT_TRUE(runUntilDeath(120));
        runSeconds(2.5);
        ASSERT_TRUE(object(kButton)->activeInHierarchy()) << "no offer on the death page";
        const int32_t coins = game::Gf::master->playerStats->Coins;

        const Face before = face();
        EXPECT_FALSE(before.waitingMark) << "the ad loaded long ago, yet the offer looks unavailable";
        EXPECT_TRUE(before.pressable);
        tapUi(kButton);
        ASSERT_NE(adScreen(), nullptr) << "the press brought no ad up";
        pressOnAd(engine::kAdSkipName);
        ASSERT_EQ(adScreen(), nullptr);
        if (firstNetwork) {
            EXPECT_GT(game::Gf::master->playerStats->Coins, coins) << "this network pays a skipped ad";
            EXPECT_FALSE(face().pressable) << "a paid offer pays once";
            runSeconds(3.5);
            EXPECT_FALSE(object(kButton)->activeInHierarchy()) << "the paid offer leaves the page";
            continue;
        }
        EXPECT_EQ(game::Gf::master->playerStats->Coins, coins) << "a skipped ad pays nothing on this network";

        // From the skip on, every look shows the truth: the mark while nothing can be shown (and no press
        // goes to waste on it), the open face as soon as a press would show an ad.
        bool sawOpenAgain = false;
        for (int frame = 0; frame < 6 * 60 && !sawOpenAgain; frame += 10) {
            const Face now = face();
            EXPECT_EQ(now.waitingMark, !now.pressable) << "frame " << frame << ": the face says one thing, the button does another";
            sawOpenAgain = now.pressable && !now.waitingMark;
            if (!sawOpenAgain) runFrames(10);
        }
        ASSERT_TRUE(sawOpenAgain) << "the offer never came back after the skipped ad";
        tapUi(kButton);
        EXPECT_NE(adScreen(), nullptr) << "the first press on the open face shows the ad";
        runSeconds(ads_->network.config().adSeconds);
        pressOnAd(engine::kAdCloseName);
        EXPECT_GT(game::Gf::master->playerStats->Coins, coins) << "the ad watched to its end pays";
    }
}

}  // namespace
}  // namespace screentest
