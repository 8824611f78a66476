// The two ad-network clients the game talks to: the first addressed by placement names with its
// reports (ready, error, start, finish, and the banner's loaded, error and hidden), the second with ad
// objects per ad unit id and their events (rewarded, interstitial, banner). Every request carries the
// player's consent answer (personalised ads or not). Every report and event arrives later, on the game
// thread between frames, never inside the call that caused it.
// The program installs the local network (LocalAdNetwork) and the ids from the settings; tests install
// doubles; the ads manager and the second-network behaviour call firstAdClient() and secondAdClient().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// ---- the first network ----

enum class ShowResult { Failed, Skipped, Finished };
enum class BannerPosition { BottomCenter };

const char* showResultName(ShowResult result);

// Receives the first network's reports. Whoever registers must unregister before it goes away.
class AdReportReceiver {
public:
    virtual ~AdReportReceiver() = default;
    virtual void onAdReady(const std::string& placement) = 0;
    virtual void onAdError(const std::string& message) = 0;
    virtual void onAdStart(const std::string& placement) = 0;
    virtual void onAdFinish(const std::string& placement, ShowResult result) = 0;
    // The banner is on screen, heightPoints [window points] tall; it could not be shown; it was hidden.
    virtual void onBannerLoaded(const std::string& placement, float heightPoints) { (void)placement, (void)heightPoints; }
    virtual void onBannerError(const std::string& message) { (void)message; }
    virtual void onBannerHidden(const std::string& placement) { (void)placement; }
};

class FirstAdClient {
public:
    virtual ~FirstAdClient() = default;
    // nullptr unregisters. Reports reach whoever is registered when they are delivered.
    virtual void setReceiver(AdReportReceiver* receiver) = 0;
    // The player's consent answer, given before initialize and again whenever it changes; every ad the
    // network loads from then on is asked for with it (the network's consent metadata on a phone).
    virtual void setPersonalisedAds(bool personalised) = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::string& placement) = 0;
    virtual void show(const std::string& placement) = 0;
    virtual void setBannerPosition(BannerPosition position) = 0;
    virtual void showBanner(const std::string& placement) = 0;
    virtual void hideBanner() = 0;
};

// ---- the second network ----

// What every request of the second network carries: whether the ad may be picked with the player's data
// (the player's consent answer; false is the network's non-personalised request).
struct AdRequest {
    bool personalised = true;
};

struct AdReward {
    double amount = 0;
    std::string type;
};

// The six events of a rewarded ad. Setting them again replaces them (handlers never pile up).
struct RewardedAdHandlers {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const std::string& message)> failedToShow;
    std::function<void()> closed;
    std::function<void(const AdReward& reward)> userEarnedReward;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void setHandlers(RewardedAdHandlers handlers) = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

// The events of an interstitial; setting them again replaces them.
struct InterstitialAdHandlers {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;  // the ad covers the game
    std::function<void(const std::string& message)> failedToShow;
    std::function<void()> closed;   // the game is back
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void setHandlers(InterstitialAdHandlers handlers) = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

struct AdSize {
    int32_t width = 320;  // in the network's size units (1 unit = 2 px of the 1920x1080 reference screen locally)
    int32_t height = 50;
};
inline constexpr AdSize kStandardBannerSize{320, 50};

enum class AdPosition { Bottom };

// The events of a banner view; setting them again replaces them.
struct BannerViewHandlers {
    std::function<void(float heightPoints)> loaded;  // on screen, [window points] tall
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> hidden;
};

// Shown as soon as it has loaded; stays until hidden or until the scene goes.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void setHandlers(BannerViewHandlers handlers) = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual void hide() = 0;
    virtual AdSize size() const = 0;
    // [window points] of the banner on screen; 0 until it has loaded and after it was hidden.
    virtual float heightPoints() const = 0;
    virtual const std::string& adUnitId() const = 0;
};

class SecondAdClient {
public:
    virtual ~SecondAdClient() = default;
    virtual void initialize(std::function<void()> done) = 0;
    virtual std::shared_ptr<RewardedAd> createRewardedAd(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
};

// ---- installation and ids ----

// Settings supplied with the build.
struct AdIds {
    std::string playStoreGameId;  // first network, the main app store
    std::string appStoreGameId;   // first network, the other store
    // Second network: the production set and the network's sample (test) set.
    std::string rewarded, interstitial, banner;
    std::string testRewarded, testInterstitial, testBanner;
};

// The installed clients; without one nothing is ever ready or loaded, and no report arrives.
FirstAdClient& firstAdClient();
SecondAdClient& secondAdClient();
// nullptr restores the absent client. The caller keeps the client alive while installed.
void installFirstAdClient(FirstAdClient* client);
void installSecondAdClient(SecondAdClient* client);

void setAdIds(AdIds ids);
const AdIds& adIds();

}  // namespace engine
