// The first arena with recording doubles of both ad clients in place of the local network, so a test
// decides when placements are ready, ads load, and which reports arrive (between frames, as the
// platform delivers them). The ads tests derive from it; each starts with a fresh engine and store.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "flow/StatisticsCounter.h"
#include "platform/ads/AdNetworks.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "player/PlayerStats.h"
#include "services/GoogleAds.h"
#include "services/RemoveAdsController.h"
#include "services/ZuboAdsManager.h"
#include "support/GameFixture.h"

namespace adstest {

inline constexpr int kFirstArena = 0;

// Nothing here reports on its own: show() only notes the placement, and a test ends the ad by
// calling the receiver, as InterstitialAttackersTest does with onAdFinish. A placement also stays
// in the ready set after it is shown, until the test erases it.
class FakeFirstClient final : public engine::FirstAdClient {
public:
    // Not owned, and null until setReceiver has been called, so a test can send reports only after
    // that.
    engine::AdReportReceiver* receiver = nullptr;
    std::set<std::string> ready;
    std::vector<std::string> shown;    // placements shown, in order
    std::vector<std::string> banners;  // banner placements shown
    std::string gameId;
    bool testMode = false;
    // Counts every call, while gameId and testMode keep only the values of the last one.
    int initializations = 0;
    std::vector<bool> personalisedAnswers;  // each consent answer the network was given
    int bannerHides = 0;

    void setReceiver(engine::AdReportReceiver* r) override { receiver = r; }
    void setPersonalisedAds(bool personalised) override { personalisedAnswers.push_back(personalised); }
    void hideBanner() override { ++bannerHides; }
    void initialize(const std::string& id, bool test) override {
        gameId = id;
        testMode = test;
        ++initializations;
    }
    // The set starts empty, so no placement is ready until a test inserts its exact name.
    bool isReady(const std::string& p) override { return ready.count(p) != 0; }
    void show(const std::string& p) override { shown.push_back(p); }
    void setBannerPosition(engine::BannerPosition) override {}
    void showBanner(const std::string& p) override { banners.push_back(p); }
};

// A load only records the request. The test plays the network's part: it sets loaded and calls the
// matching handler itself, so it can hold a load open, fail it or fill it late.
class FakeRewarded final : public engine::RewardedAd {
public:
    std::string id;
    engine::RewardedAdHandlers handlers;
    bool loaded = false;
    int loads = 0;
    int shows = 0;
    std::vector<bool> personalised;  // what each load asked for
    void setHandlers(engine::RewardedAdHandlers h) override { handlers = std::move(h); }
    void load(const engine::AdRequest& r) override {
        ++loads;
        personalised.push_back(r.personalised);
    }
    bool isLoaded() const override { return loaded; }
    // Uses up the fill, so isLoaded() is false again until the test sets loaded once more. The
    // call is counted even if nothing was loaded, which lets a test notice a show that came too
    // early.
    void show() override {
        ++shows;
        loaded = false;
    }
};

// Driven by hand like the rewarded double: load() leaves loaded as it was, and show() clears it
// and calls no handler.
class FakeInterstitial final : public engine::InterstitialAd {
public:
    std::string id;
    engine::InterstitialAdHandlers handlers;
    bool loaded = false;
    int loads = 0;
    int shows = 0;
    std::vector<bool> personalised;
    void setHandlers(engine::InterstitialAdHandlers h) override { handlers = std::move(h); }
    void load(const engine::AdRequest& r) override {
        ++loads;
        personalised.push_back(r.personalised);
    }
    bool isLoaded() const override { return loaded; }
    void show() override {
        ++shows;
        loaded = false;
    }
};

class FakeBanner final : public engine::BannerView {
public:
    std::string id;
    engine::AdSize adSize;
    engine::BannerViewHandlers handlers;
    int loads = 0;
    // Counts calls and not visibility, so hiding an already hidden banner adds one too.
    int hides = 0;
    std::vector<bool> personalised;
    void setHandlers(engine::BannerViewHandlers h) override { handlers = std::move(h); }
    void load(const engine::AdRequest& r) override {
        ++loads;
        personalised.push_back(r.personalised);
    }
    void hide() override { ++hides; }
    float heightPoints() const override { return 0; }
    engine::AdSize size() const override { return adSize; }
    const std::string& adUnitId() const override { return id; }
};

// Holds a shared reference to each ad it makes, so a test can still inspect one the game has let
// go of. The lists are in creation order and are not emptied by an arena reload, so back() is the
// latest ad.
class FakeSecondClient final : public engine::SecondAdClient {
public:
    std::vector<std::shared_ptr<FakeRewarded>> rewarded;
    std::vector<std::shared_ptr<FakeInterstitial>> interstitials;
    std::vector<std::shared_ptr<FakeBanner>> banners;
    int initializations = 0;

    // The completion callback is dropped, so nothing that a caller puts in it runs in these tests.
    void initialize(std::function<void()>) override { ++initializations; }
    std::shared_ptr<engine::RewardedAd> createRewardedAd(const std::string& id) override {
        auto a = std::make_shared<FakeRewarded>();
        a->id = id;
        rewarded.push_back(a);
        return a;
    }
    std::shared_ptr<engine::InterstitialAd> createInterstitialAd(const std::string& id) override {
        auto a = std::make_shared<FakeInterstitial>();
        a->id = id;
        interstitials.push_back(a);
        return a;
    }
    std::shared_ptr<engine::BannerView> createBannerView(const std::string& id, engine::AdSize size,
                                                         engine::AdPosition) override {
        auto b = std::make_shared<FakeBanner>();
        b->id = id;
        b->adSize = size;
        banners.push_back(b);
        return b;
    }
};

// Every id is different, so the id recorded by a double tells both the kind of ad and whether the
// production or the test unit was picked.
inline engine::AdIds testIds() {
    engine::AdIds ids;
    ids.playStoreGameId = "play-game";
    ids.appStoreGameId = "other-game";
    ids.rewarded = "prod/rewarded";
    ids.interstitial = "prod/interstitial";
    ids.banner = "prod/banner";
    ids.testRewarded = "test/rewarded";
    ids.testInterstitial = "test/interstitial";
    ids.testBanner = "test/banner";
    return ids;
}

class AdsFixture : public testsupport::GameFixture {
protected:
    // The ids and clients go in here, before any test can call loadArena(), so the scene's first
    // frames already find the doubles.
    AdsFixture() {
        engine::setAdIds(testIds());
        engine::installFirstAdClient(&first);
        engine::installSecondAdClient(&second);
    }
    // This body runs before the members and the base are destroyed, so the installed pointers are
    // cleared while both doubles still exist.
    ~AdsFixture() override {
        engine::installFirstAdClient(nullptr);
        engine::installSecondAdClient(nullptr);
        engine::setAdIds({});
    }

    // Loads (or reloads, as a restart does) the first arena and runs its first frames.
    // A returning player: the first-start settings have been seen.
    void loadArena() {
        // Written only when missing, so a value that a test stored beforehand survives the load.
        if (!engine::prefs().hasKey(game::prefkeys::kIsOnStartQualityIntData))
            engine::prefs().setInt(game::prefkeys::kIsOnStartQualityIntData, 0);
        // A failed ASSERT leaves only this function, and the calling test carries on unless it
        // checks for the failure.
        ASSERT_TRUE(loadScene(kFirstArena));
        runFrames(2);
        // Each master is tested before its members are read, and the accessors below dereference
        // these pointers without a check of their own.
        ASSERT_TRUE(game::Gf::master && game::Gf::master->zuboAdsManager && game::Gf::master->playerStats &&
                    game::Gf::master->statisticsCounter && game::Gf2::master && game::Gf2::master->spownController);
    }

    // Looked up through the master on each call, so after a reload it gives the new arena's
    // object. Don't keep the reference across loadArena().
    game::ZuboAdsManager& ads() { return *game::Gf::master->zuboAdsManager; }
    game::GoogleAds& google() { return *game::Gf::master->googleAds; }
    game::PlayerStats& stats() { return *game::Gf::master->playerStats; }
    game::StatisticsCounter& statistics() { return *game::Gf::master->statisticsCounter; }
    game::SpownController& spawner() { return *game::Gf2::master->spownController; }
    game::RemoveAdsController& panel() { return *game::Gf2::master->removeAdsController; }

    // A finger down and up at the middle of a UI element, one frame each; false if it did not press it.
    bool tapUi(engine::GameObject& o) {
        auto* rect = o.getComponent<engine::UiRect>();
        auto* button = o.getComponent<engine::Button>();
        if (!rect || !button) return false;
        // Taken before the touch so that earlier presses don't matter: with 3 clicks so far, only
        // a count of 4 afterwards passes.
        const int64_t clicks = button->clickCount();
        // The layout is in reference units but touches are in window coordinates, so the centre
        // has to be converted for the current screen size.
        const engine::Vec2 window = engine::referenceToWindow(rect->rect().center(), input().screenSize());
        input().fingerDown(7, window);
        runFrames(1);
        input().fingerUp(7, window);
        // The press may destroy the button, for instance by closing its panel, so it is watched
        // through a Ref during the frame that handles the release.
        engine::Ref<engine::Button> alive = button;
        runFrames(1);
        // A button that is gone can't be asked for its count, and its disappearance is taken as
        // the press having worked.
        return !alive || alive->clickCount() == clicks + 1;
    }

    FakeFirstClient first;
    FakeSecondClient second;
};

}  // namespace adstest
