// Consent before ads, through both local networks and the local consent service as the program makes
// them from the shipped settings: where the question is required no ad is asked for before the player
// answers (not at the start, not at a pause, not at a run's banner), the answer is stored, every request
// of both networks carries it, and the settings' privacy choice asks again.
#include <gtest/gtest.h>

#include <memory>

#include "AdsFixture.h"
#include "app/program/AdServices.h"
#include "app/program/Settings.h"
#include "platform/ads/AdConsent.h"
#include "platform/ui/Text.h"
#include "flow/PauseController.h"

namespace adstest {
namespace {

using Request = engine::LocalAdNetwork::Request;

class ConsentTest : public testsupport::GameFixture {
protected:
    ~ConsentTest() override {
        if (ads_) ads_->detach(engine());
    }
    // The shipped settings, the question required or not, asked on screen as in a window.
    void makeAds(bool required) {
        std::string message;
        ASSERT_TRUE(app::loadSettings(TA_SOURCE_DIR "/assets/settings.json", settings_, message)) << message;
        settings_.values["consent.required"] = required ? "true" : "false";
        if (ads_) ads_->detach(engine());
        ads_.reset();
        ads_ = std::make_unique<app::AdServices>(settings_, 3, true);
        ads_->attach(engine());
    }
    void startArena() {
        ASSERT_TRUE(loadScene(kFirstArena));
        runFrames(2);
    }
    engine::LocalAdNetwork& network() { return ads_->network; }
    engine::GameObject* question() { return ads_->consent.prompt(); }
    // A pause in a run shows the first network's interstitial; closed, its placement loads again.
    void watchAFirstNetworkInterstitial() {
        game::Gf::master->isZuboAds = true;
        pressBack();
        runFrames(2);
        ASSERT_NE(network().adScreen(), nullptr) << "no interstitial came up";
        runSeconds(network().config().adSeconds + 0.2);
        tapUi("LocalAdScreen/Close");
        runSeconds(0.5);
        tapUi("Menus/Pause/Panel1/Resume");
    }
    size_t requestsOf(int net) {
        size_t n = 0;
        for (const Request& r : network().requests()) n += r.network == net;
        return n;
    }
    // Every request from the index on carried this answer, and both networks made some.
    void expectAllCarry(size_t from, bool personalised) {
        const auto& all = network().requests();
        ASSERT_GT(all.size(), from);
        bool first = false, second = false;
        for (size_t i = from; i < all.size(); ++i) {
            SCOPED_TRACE(all[i].what);
            EXPECT_EQ(all[i].personalised, personalised);
            first |= all[i].network == 1;
            second |= all[i].network == 2;
        }
        EXPECT_TRUE(first) << "the first network asked for nothing";
        EXPECT_TRUE(second) << "the second network asked for nothing";
    }

    app::Settings settings_;
    std::unique_ptr<app::AdServices> ads_;
};

TEST_F(ConsentTest, NoAdIsAskedForBeforeTheAnswerAndTheAnswerReachesBothNetworks) {
    makeAds(true);
    startArena();
    ASSERT_NE(question(), nullptr) << "a first start asks";
    // The question takes every touch and the back key, so what is due underneath is called as its
    // controls would: a run starts (its banner, on either network), a pause (its interstitial), a
    // free-coins press (its rewarded ad).
    for (bool firstNetwork : {true, false}) {
        game::Gf::master->isZuboAds = firstNetwork;
        game::Gf::master->deathController->Play();
        runSeconds(1);
        game::Gf::master->pauseController->Pause();
        game::Gf::master->zuboAdsManager->FreeCoin();
        runSeconds(1);
        game::Gf::master->pauseController->Resume();
    }
    EXPECT_EQ(network().requests().size(), 0u);
    EXPECT_EQ(network().adsShown(), 0);
    EXPECT_EQ(network().bannersOnScreen(), 0);
    EXPECT_FALSE(engine().prefs().hasKey(game::prefkeys::kAdsConsent));

    tapUi("AdConsentPrompt/Panel/Personalised");
    runSeconds(2);
    expectAllCarry(0, true);
    EXPECT_EQ(engine().prefs().getInt(game::prefkeys::kAdsConsent, -1), 1);
}

TEST_F(ConsentTest, TheAnswerIsStoredCarriedByEveryRequestAndTheStartAfterAsksNoMore) {
    makeAds(true);
    startArena();
    ASSERT_NE(question(), nullptr);
    runSeconds(2);
    EXPECT_EQ(network().requests().size(), 0u) << "nothing before the answer";
    tapUi("AdConsentPrompt/Panel/NonPersonalised");
    runFrames(2);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(engine().prefs().getInt(game::prefkeys::kAdsConsent, -1), 0);
    runSeconds(2);
    expectAllCarry(0, false);

    // The next start: no question, the stored answer goes with the requests from the first frame.
    const size_t before = network().requests().size();
    startArena();
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(ads_->consent.questionsAsked(), 1);
    // A run's banner through the second network, then a pause's interstitial through the first.
    game::Gf::master->isZuboAds = false;
    tapUi("Hud/Start/StartButton");
    runSeconds(2);
    watchAFirstNetworkInterstitial();
    expectAllCarry(before, false);
}

TEST_F(ConsentTest, ThePrivacyChoiceInTheSettingsAsksAgainAndTheNewAnswerGoesWithLaterRequests) {
    makeAds(true);
    engine().prefs().setInt(game::prefkeys::kAdsConsent, 0);  // answered at an earlier start
    startArena();
    ASSERT_EQ(question(), nullptr);
    tapUi("Hud/Start/StartButton");
    pressBack();  // the pause menu
    tapUi("Menus/Pause/Panel1/Settings");
    EXPECT_EQ(scene().find("Menus/Settings/Privacy/Label")->getComponent<engine::Text>()->text, "PRIVACY");
    tapUi("Menus/Settings/Privacy");
    runFrames(1);
    ASSERT_NE(question(), nullptr) << "the privacy choice puts the question again";
    const size_t before = network().requests().size();
    tapUi("AdConsentPrompt/Panel/Personalised");
    runFrames(1);
    EXPECT_EQ(engine().prefs().getInt(game::prefkeys::kAdsConsent, -1), 1);
    tapUi("Menus/Settings/Confirm");
    tapUi("Menus/Pause/Panel1/Resume");

    // Later requests of both networks carry the new answer: an interstitial's reload on the first, and
    // the next start's ads on the second.
    runSeconds(1.5);
    watchAFirstNetworkInterstitial();
    startArena();
    runSeconds(2);
    expectAllCarry(before, true);
}

TEST_F(ConsentTest, WhereTheLawAsksNothingAdsAreAskedForAtOnceAndNothingIsStored) {
    makeAds(false);
    startArena();
    EXPECT_EQ(question(), nullptr);
    runSeconds(2);
    expectAllCarry(0, true);
    EXPECT_FALSE(engine().prefs().hasKey(game::prefkeys::kAdsConsent));
}

}  // namespace
}  // namespace adstest

namespace adstest {
namespace {

// The autoplay answers the question as a player would, with a press on it (the back-key answer).
TEST_F(ConsentTest, TheAutoplayAnswersTheQuestionWithAPress) {
    makeAds(true);
    startArena();
    ASSERT_NE(question(), nullptr);
    startAutoplay(5);
    runSeconds(3);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(engine().prefs().getInt(game::prefkeys::kAdsConsent, -1), 0);
    runSeconds(2);
    expectAllCarry(0, false);
}

}  // namespace
}  // namespace adstest
