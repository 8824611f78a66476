// The two ad-network clients the game talks to: the first addressed by placement names with four
// reports, the second with ad objects per ad unit id and rewarded-ad events. Every report and event
// arrives later, on the game thread between frames, never inside the call that caused it.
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
};

class FirstAdClient {
public:
    virtual ~FirstAdClient() = default;
    // nullptr unregisters. Reports reach whoever is registered when they are delivered.
    virtual void setReceiver(AdReportReceiver* receiver) = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::string& placement) = 0;
    virtual void show(const std::string& placement) = 0;
    virtual void setBannerPosition(BannerPosition position) = 0;
    virtual void showBanner(const std::string& placement) = 0;
};

// ---- the second network ----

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
    virtual void load() = 0;  // with a default ad request
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void load() = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

struct AdSize {
    int32_t width = 320;  // in the network's size units (1 unit = 2 px of the 1920x1080 reference screen locally)
    int32_t height = 50;
};
inline constexpr AdSize kStandardBannerSize{320, 50};

enum class AdPosition { Bottom };

// Shown as soon as it has loaded; stays until the scene goes.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load() = 0;
    virtual AdSize size() const = 0;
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
