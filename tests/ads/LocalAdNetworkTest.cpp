// The local ad network as the program makes it from settings: its fill and error rates decide the
// reports, its full-screen ads and banners are UI objects of the scene, and a finger on their controls
// ends them through the ordinary input path.
#include <gtest/gtest.h>

#include <memory>

#include "AdsFixture.h"
#include "app/program/AdServices.h"
#include "app/program/Settings.h"

namespace adstest {
namespace {

class Recorder final : public engine::AdReportReceiver {
public:
    std::vector<std::string> reports;
    void onAdReady(const std::string& p) override { reports.push_back("ready " + p); }
    void onAdError(const std::string&) override { reports.push_back("error"); }
    void onAdStart(const std::string& p) override { reports.push_back("start " + p); }
    void onAdFinish(const std::string& p, engine::ShowResult r) override {
        reports.push_back("finish " + p + " " + engine::showResultName(r));
    }
    int count(const std::string& r) const { return static_cast<int>(std::count(reports.begin(), reports.end(), r)); }
};

class LocalAdNetworkTest : public testsupport::GameFixture {
protected:
    ~LocalAdNetworkTest() override {
        if (ads_) ads_->detach(engine());
    }

    // The shipped settings with the local network's rates replaced, then the first arena.
    void start(double fill, double error) {
        app::Settings shipped;
        std::string message;
        ASSERT_TRUE(app::loadSettings(TA_SOURCE_DIR "/assets/settings.json", shipped, message)) << message;
        shipped.values["local_ads.fill_rate"] = std::to_string(fill);
        shipped.values["local_ads.error_rate"] = std::to_string(error);
        settings_ = shipped;
        ads_.reset();  // uninstalls the last one before the new one installs itself
        ads_ = std::make_unique<app::AdServices>(settings_, 3);
        ads_->attach(engine());
        engine().prefs().setInt(game::prefkeys::kIsOnStartQualityIntData, 0);
        ASSERT_TRUE(loadScene(kFirstArena));
        runFrames(2);
        network().setReceiver(&recorder);  // in place of the ads manager
    }
    engine::LocalAdNetwork& network() { return ads_->network; }
    double delay() { return network().config().loadDelaySeconds; }

    bool press(std::string_view control) {
        engine::GameObject* screen = network().adScreen();
        engine::GameObject* o = screen ? screen->find(control) : nullptr;
        if (!o || !o->activeInHierarchy()) return false;
        auto* rect = o->getComponent<engine::UiRect>();
        const engine::Vec2 at = engine::referenceToWindow(rect->rect().center(), input().screenSize());
        input().fingerDown(9, at);
        runFrames(1);
        input().fingerUp(9, at);
        runFrames(2);
        return true;
    }

    Recorder recorder;
    app::Settings settings_;
    std::unique_ptr<app::AdServices> ads_;
};

TEST_F(LocalAdNetworkTest, FillAndErrorRatesFromTheSettingsDecideTheReports) {
    struct Case {
        double fill, error;
        bool ready;      // the placements become ready
        bool showsAnAd;  // a show puts the full-screen ad up
    };
    for (const Case c : {Case{1, 0, true, true}, Case{0, 0, false, false}, Case{1, 1, true, false}}) {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill << " error " << c.error);
        if (ads_) ads_->detach(engine());
        recorder.reports.clear();
        start(c.fill, c.error);
        runSeconds(delay() + 0.1);
        for (const char* p : {"video", "rewardedVideo", "banner"})
            EXPECT_EQ(recorder.count(std::string("ready ") + p), c.ready ? 1 : 0);
        EXPECT_EQ(network().isReady("video"), c.ready);
        EXPECT_EQ(network().loadsUnfilled() > 0, !c.ready);
        if (!c.ready) continue;

        network().show("video");
        runFrames(1);
        EXPECT_EQ(network().adScreen() != nullptr, c.showsAnAd);
        if (!c.showsAnAd) {
            EXPECT_EQ(recorder.count("error"), 1);
            EXPECT_EQ(recorder.count("finish video Failed"), 1);
            EXPECT_EQ(recorder.count("start video"), 0);
            continue;
        }
        EXPECT_EQ(recorder.count("start video"), 1);
        // The ad covers the game: a finger on the start control reaches the ad, not the control.
        {
            engine::GameObject* startControl = scene().find("Hud/Start/StartButton");
            ASSERT_NE(startControl, nullptr);
            auto* b = startControl->getComponent<engine::Button>();
            const int64_t clicks = b->clickCount();
            const engine::Vec2 at = engine::referenceToWindow(
                startControl->getComponent<engine::UiRect>()->rect().center(), input().screenSize());
            input().fingerDown(9, at);
            runFrames(1);
            input().fingerUp(9, at);
            runFrames(1);
            EXPECT_EQ(b->clickCount(), clicks);
        }
        // An interstitial closes only when its countdown is over, and then it has finished.
        EXPECT_FALSE(press("Close"));
        EXPECT_FALSE(press("Skip"));
        runSeconds(network().config().adSeconds);
        EXPECT_TRUE(press("Close"));
        EXPECT_EQ(network().adScreen(), nullptr);
        EXPECT_EQ(recorder.count("finish video Finished"), 1);

        // A rewarded video can be skipped at once; the placement loads again afterwards.
        network().show("rewardedVideo");
        runFrames(1);
        EXPECT_TRUE(press("Skip"));
        EXPECT_EQ(recorder.count("finish rewardedVideo Skipped"), 1);
        EXPECT_EQ(network().rewardedFinishedFirst(), 0) << "neither an interstitial nor a skip is a watched rewarded ad";
        EXPECT_FALSE(network().isReady("rewardedVideo"));
        runSeconds(delay() + 0.1);
        EXPECT_TRUE(network().isReady("rewardedVideo"));

        // The banner: a strip at the bottom in the standard size, above the game's canvases.
        network().showBanner("banner");
        runFrames(1);
        EXPECT_EQ(network().bannersOnScreen(), 1);
    }
}

TEST_F(LocalAdNetworkTest, TheSecondNetworksRewardedAdLoadsShowsAndRewardsOnlyWhenWatchedToTheEnd) {
    for (double fill : {0.0, 1.0}) {
        SCOPED_TRACE(fill);
        if (ads_) ads_->detach(engine());
        start(fill, 0);
        std::vector<std::string> events;
        for (bool watch : {true, false}) {
            auto ad = network().createRewardedAd(settings_.getString("ads.test_rewarded_ad_unit"));
            engine::RewardedAdHandlers h;
            h.loaded = [&] { events.push_back("loaded"); };
            h.failedToLoad = [&](const std::string& m) { events.push_back("failed to load: " + m); };
            h.opening = [&] { events.push_back("opening"); };
            h.closed = [&] { events.push_back("closed"); };
            h.userEarnedReward = [&](const engine::AdReward& r) { events.push_back("reward " + r.type); };
            ad->setHandlers(h);
            ad->load(engine::AdRequest{});
            runSeconds(delay() + 0.1);
            EXPECT_EQ(ad->isLoaded(), fill > 0);
            if (fill == 0) {
                EXPECT_EQ(events, std::vector<std::string>{"failed to load: No fill"});
                break;
            }
            events.clear();
            ad->show();
            runFrames(1);
            ASSERT_NE(network().adScreen(), nullptr);
            EXPECT_NE(network().adScreen()->find(engine::kAdTestMarkName), nullptr) << "the sample units are test ads";
            if (watch) {
                runSeconds(network().config().adSeconds);
                EXPECT_TRUE(press("Close"));
                EXPECT_EQ(events, (std::vector<std::string>{"opening", "reward coins", "closed"}));
            } else {
                EXPECT_TRUE(press("Skip"));
                EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
            }
            EXPECT_FALSE(ad->isLoaded()) << "one show per ad";
            events.clear();
        }
        EXPECT_EQ(network().rewardedFinishedSecond(), fill > 0 ? 1 : 0) << "the watched one, not the skipped one";
    }
}

}  // namespace
}  // namespace adstest
