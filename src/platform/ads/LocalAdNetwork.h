// The local ad network: a stand-in for both phone ad networks that serves its ads inside the game
// window, as user-interface objects of the scene: a full-screen ad with a countdown, a close control
// and (for rewarded ads) a skip control, and banner strips at the bottom. Loads take a delay and may
// go unfilled, shows may fail, all at the rates of its settings; test ads say so on screen.
// Made by the program (or a test) with settings from the build, added to the engine as a system
// (it advances loads and countdowns after each frame's updates) and installed as both ad clients.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/ads/AdNetworks.h"
#include "platform/random/Random.h"
#include "platform/scene/Ref.h"

namespace engine {

class GameObject;
class Text;
class UiRect;

struct LocalAdNetworkConfig {
    float loadDelaySeconds = 1.0f;  // [s] of real time from a load request to its answer, >= 0
    float fillRate = 1.0f;          // share of loads that get an ad, 0..1
    float errorRate = 0.0f;         // share of shows that fail, 0..1
    float adSeconds = 5.0f;         // [s] of real time a full-screen ad counts down before it may close, > 0
    // First network: placements loaded as soon as it is initialised, and those that are rewarded (with skip).
    std::vector<std::string> placements{"video", "rewardedVideo", "banner"};
    std::vector<std::string> rewardedPlacements{"rewardedVideo"};
    // Second network: ad unit ids whose ads are test ads.
    std::vector<std::string> testAdUnits;
    double rewardAmount = 10;  // what a rewarded ad of the second network says it grants
    std::string rewardType = "coins";
    uint64_t seed = 1;
};

// Names of the objects it makes, for the autoplay and tests.
inline constexpr std::string_view kAdScreenName = "LocalAdScreen";
inline constexpr std::string_view kAdBannerName = "LocalAdBanner";
inline constexpr std::string_view kAdCloseName = "Close";
inline constexpr std::string_view kAdSkipName = "Skip";
inline constexpr std::string_view kAdTestMarkName = "TestMark";
inline constexpr int32_t kAdScreenSortOrder = 1500;  // above the game's canvases
inline constexpr float kAdSizeUnitPixels = 2.0f;     // [px] of the reference screen per size unit of a banner

class LocalAdNetwork final : public EngineSystem, public FirstAdClient, public SecondAdClient {
public:
    explicit LocalAdNetwork(LocalAdNetworkConfig config);
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;
    // Starts its draws (fill, failure) over from another seed; before the first scene, when the
    // program settles the run's seed after the network was made.
    void reseed(uint64_t seed) {
        config_.seed = seed;
        random_.reseed(seed);
    }

    // First network.
    void setReceiver(AdReportReceiver* receiver) override { receiver_ = receiver; }
    void setPersonalisedAds(bool personalised) override { firstPersonalised_ = personalised; }
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const std::string& placement) override;
    void show(const std::string& placement) override;
    void setBannerPosition(BannerPosition position) override { (void)position; }
    void showBanner(const std::string& placement) override;
    void hideBanner() override;

    // Second network.
    void initialize(std::function<void()> done) override;
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string& adUnitId) override;
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) override;
    std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;

    void lateFrame(Scene& scene) override;
    void sceneUnloading(Scene& scene) override;

    // What is on screen and what happened, for the tools and tests.
    GameObject* adScreen() const;
    int32_t bannersOnScreen() const;
    int64_t adsShown() const { return adsShown_; }
    int64_t loadsFilled() const { return loadsFilled_; }
    int64_t loadsUnfilled() const { return loadsUnfilled_; }
    int64_t showErrors() const { return showErrors_; }
    // Rewarded ads watched to the end, per network, counted as their reports reach the game: the first
    // network's finish with result Finished of a rewarded placement, the second's earned-reward event.
    int64_t rewardedFinishedFirst() const { return rewardedFinishedFirst_; }
    int64_t rewardedFinishedSecond() const { return rewardedFinishedSecond_; }
    void countRewardedFinishedSecond() { ++rewardedFinishedSecond_; }
    const LocalAdNetworkConfig& config() const { return config_; }
    // Every ad asked for, in order, with the consent answer it carried: the first network's placement
    // loads (network 1) and the second's rewarded, interstitial and banner loads (network 2).
    struct Request {
        int network;
        std::string what;  // the placement, or "rewarded", "interstitial", "banner"
        bool personalised;
    };
    const std::vector<Request>& requests() const { return requests_; }
    void countRequest(int network, std::string what, bool personalised) {
        requests_.push_back({network, std::move(what), personalised});
    }

    // Used by the second network's ad objects.
    void afterDelay(std::function<void()> then);
    bool drawFill();
    bool drawShowError();
    bool screenBusy() const;
    // Puts a full-screen ad up; ended(completed) runs when it goes: completed = closed after the countdown.
    void openScreen(bool rewarded, bool test, std::function<void(bool completed)> ended);
    // A banner strip of the network (1 or 2) on screen; its height in window points as the layout has it.
    GameObject* putBanner(int network, AdSize size, bool test);
    float bannerPoints(AdSize size) const;
    // A report for the game, delivered at the start of the next frame of the same scene.
    void report(std::function<void()> r);

private:
    struct Placement {
        bool ready = false;
        bool loading = false;
    };
    struct Pending {
        double dueAt = 0;
        std::function<void()> then;
    };
    void loadPlacement(const std::string& name);
    void closeScreen(bool completed);
    static bool listed(const std::vector<std::string>& names, const std::string& name);

    LocalAdNetworkConfig config_;
    Random random_;
    AdReportReceiver* receiver_ = nullptr;
    bool firstInitialized_ = false;
    bool firstTestMode_ = false;
    bool firstPersonalised_ = true;
    std::string firstBanner_;  // the placement of the first network's banner on screen
    std::vector<Request> requests_;
    std::map<std::string, Placement, std::less<>> placements_;
    std::vector<Pending> pending_;
    std::vector<Pending> due_;
    Ref<GameObject> screen_;
    Ref<Text> countdown_;
    Ref<GameObject> close_;
    Ref<GameObject> skip_;
    double screenEndsAt_ = 0;
    std::function<void(bool)> screenEnded_;
    // A banner's strip keeps its size in window points (its size units at the scale of a screen
    // without a banner) while the game's layout shrinks above it.
    struct Banner {
        int network;
        Ref<GameObject> root;
        Ref<UiRect> strip;
        AdSize size;
    };
    void fitBanners();
    std::vector<Banner> banners_;
    int64_t adsShown_ = 0;
    int64_t loadsFilled_ = 0;
    int64_t loadsUnfilled_ = 0;
    int64_t showErrors_ = 0;
    int64_t rewardedFinishedFirst_ = 0;
    int64_t rewardedFinishedSecond_ = 0;
};

}  // namespace engine
