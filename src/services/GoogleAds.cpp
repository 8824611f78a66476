#include "services/GoogleAds.h"

#include <cmath>

#include "core/Gf.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "services/ZuboAdsManager.h"

namespace game {

TA_REGISTER_COMPONENT(GoogleAds);

GoogleAds* Gf::secondAds() { return Gf::master ? Gf::master->googleAds.get() : nullptr; }

namespace {


// [s] of real time from a load that found no ad to the next try: often enough that an ad is soon ready
// again, seldom enough not to ask a network that has none on every frame.
constexpr double kRetrySeconds = 5.0;

// The reward amount as a whole number when it is one ("10", not "10.000000").
std::string amountText(double amount) {
    // The bound keeps the cast well inside the range of int64_t; converting a double beyond that
    // range is undefined.
    if (std::floor(amount) == amount && std::fabs(amount) < 1e15) return std::to_string(static_cast<int64_t>(amount));
    // std::to_string writes six decimals, so 2.5 arrives as "2.500000" and is trimmed to "2.5".
    std::string s = std::to_string(amount);
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
}

}  // namespace

void GoogleAds::describe(engine::FieldVisitor& v) {
    v.field("adUnitRewardedAd", adUnitRewardedAd);
    v.field("adUnitInterstitialAd", adUnitInterstitialAd);
    v.field("adUnitBannerAd", adUnitBannerAd);
    v.field("UseCustomSize", UseCustomSize);
    v.field("W", W);
    v.field("H", H);
    v.op("CustomSizeOrgnizer", [this] { CustomSizeOrgnizer(); });
}

// Runs whatever network serves and whether or not ads are removed, once the player's consent is known.
void GoogleAds::onFirstFrame() {
    const engine::AdIds& ids = engine::adIds();
    adUnitRewardedAd = ids.rewarded;
    adUnitInterstitialAd = ids.interstitial;
    adUnitBannerAd = ids.banner;
    if (const ZuboAdsManager* manager = Gf::ads(); manager && manager->isTestAd) {
        adUnitRewardedAd = ids.testRewarded;
        adUnitInterstitialAd = ids.testInterstitial;
        adUnitBannerAd = ids.testBanner;
    }
    firstFrameSeen_ = true;
    if (mayRequest()) consentKnown();
}

void GoogleAds::consentKnown() {
    if (!firstFrameSeen_ || begun_) return;  // the ids come with the first frame
    begun_ = true;
    engine::secondAdClient().initialize([] {});
    requestRewardedVideoAd();
    requestInterstitialVideoAd();
}

void GoogleAds::onDestroy() { engine::holdAudio(this, false); }

bool GoogleAds::mayRequest() const {
    const ZuboAdsManager* manager = Gf::ads();
    return !manager || manager->adsMayBeRequested();
}

engine::AdRequest GoogleAds::request() const {
    const ZuboAdsManager* manager = Gf::ads();
    return engine::AdRequest{!manager || manager->personalisedAds()};
}

void GoogleAds::requestRewardedVideoAd() {
    if (!mayRequest()) return;
    rewardedAd = engine::secondAdClient().createRewardedAd(adUnitRewardedAd);
    attachRewardedHandlers();  // so that its load failure is heard, not only the events after a show
    if (rewardedAd) rewardedAd->load(request());
    engine::log::info("Requesting rewarded Ad...");
}

void GoogleAds::requestInterstitialVideoAd() {
    if (!mayRequest()) return;
    interstitialAd = engine::secondAdClient().createInterstitialAd(adUnitInterstitialAd);
    attachInterstitialHandlers();
    if (interstitialAd) interstitialAd->load(request());
    engine::log::info("Requesting interstitial Ad...");
}

void GoogleAds::attachInterstitialHandlers() {
    if (!interstitialAd) return;
    engine::Ref<GoogleAds> self(this);
    engine::InterstitialAdHandlers h;
    h.loaded = [self] {
        if (self) self->HandleInterstitialAdLoaded();
    };
    h.failedToLoad = [self](const std::string& m) {
        if (self) self->HandleInterstitialAdFailedToLoad(m);
    };
    h.opening = [self] {
        if (self) self->HandleInterstitialAdOpening();
    };
    h.closed = [self] {
        if (self) self->HandleInterstitialAdClosed();
    };
    h.failedToShow = [self](const std::string& m) {
        if (self) self->HandleInterstitialAdFailedToShow(m);
    };
    interstitialAd->setHandlers(std::move(h));
}

void GoogleAds::attachBannerHandlers() {
    if (!bannerView) return;
    engine::Ref<GoogleAds> self(this);
    engine::BannerViewHandlers h;
    h.loaded = [self](float points) {
        if (self) self->HandleBannerLoaded(points);
    };
    h.failedToLoad = [self](const std::string& m) {
        if (self) self->HandleBannerFailedToLoad(m);
    };
    h.hidden = [self] {
        if (self) self->HandleBannerHidden();
    };
    bannerView->setHandlers(std::move(h));
}

void GoogleAds::HandleInterstitialAdLoaded() {
    engine::log::info("HandleInterstitialAdLoaded event received");
}

void GoogleAds::HandleInterstitialAdFailedToLoad(const std::string& message) {
    engine::log::info("HandleInterstitialAdFailedToLoad event received with message: " + message);
    if (!interstitialRetryPending_) startSequence(RequestInterstitialLater());
}

engine::Sequence GoogleAds::RequestInterstitialLater() {
    interstitialRetryPending_ = true;
    co_await engine::waitRealSeconds(kRetrySeconds);
    interstitialRetryPending_ = false;
    if (!interstitialAd || !interstitialAd->isLoaded()) requestInterstitialVideoAd();
}

// An interstitial object shows once. The first network loads its placement again after every show by
// itself; this one needs asking, or every other pause would find nothing to show. On the next frame, not
// inside the event: the ad object whose handler runs must outlive its call. An ad that could not show
// because another one was up is still loaded and is kept.
engine::Sequence GoogleAds::ReplaceInterstitial() {
    co_await engine::nextFrame();
    if (!interstitialAd || !interstitialAd->isLoaded()) requestInterstitialVideoAd();
}

// The ad covers the game: its sound waits until the game is back. The game's own end-of-interstitial
// rules belong to the first network's reports; these events serve the sound and the next ad.
void GoogleAds::HandleInterstitialAdOpening() {
    engine::log::info("HandleInterstitialAdOpening event received");
    engine::holdAudio(this, true);
}

void GoogleAds::HandleInterstitialAdClosed() {
    engine::log::info("HandleInterstitialAdClosed event received");
    engine::holdAudio(this, false);
    startSequence(ReplaceInterstitial());  // the next pause needs an ad of its own
}

void GoogleAds::HandleInterstitialAdFailedToShow(const std::string& message) {
    engine::log::info("HandleInterstitialAdFailedToShow event received with message: " + message);
    engine::holdAudio(this, false);
    startSequence(ReplaceInterstitial());
}

void GoogleAds::HandleBannerLoaded(float heightPoints) {
    engine::log::info("HandleBannerLoaded event received, " + std::to_string(static_cast<int>(std::lround(heightPoints))) +
                      " points high");
}

void GoogleAds::HandleBannerFailedToLoad(const std::string& message) {
    engine::log::info("HandleBannerFailedToLoad event received with message: " + message);
}

void GoogleAds::HandleBannerHidden() {
    engine::log::info("HandleBannerHidden event received");
}

// Interstitials get no handlers, so nothing here reacts when one closes or fails to load. A later
// call that finds none loaded requests the next one and shows nothing itself.
void GoogleAds::ShowInterstitialAD() {
    if (interstitialAd && interstitialAd->isLoaded()) {
        interstitialAd->show();
        engine::log::info("Showing interstitial Ad...");
    } else {
        engine::log::info("No interstitial ad loaded yet");
        requestInterstitialVideoAd();
    }
}

void GoogleAds::attachRewardedHandlers() {
    if (!rewardedAd) return;
    // The handlers reach this behaviour only while it exists; an ad that outlives its scene is heard by no one.
    engine::Ref<GoogleAds> self(this);
    engine::RewardedAdHandlers h;
    h.loaded = [self] {
        if (self) self->HandleRewardedAdLoaded();
    };
    h.failedToLoad = [self](const std::string& m) {
        if (self) self->HandleRewardedAdFailedToLoad(m);
    };
    h.opening = [self] {
        if (self) self->HandleRewardedAdOpening();
    };
    h.failedToShow = [self](const std::string& m) {
        if (self) self->HandleRewardedAdFailedToShow(m);
    };
    h.closed = [self] {
        if (self) self->HandleRewardedAdClosed();
    };
    h.userEarnedReward = [self](const engine::AdReward& r) {
        if (self) self->HandleUserEarnedReward(r);
    };
    rewardedAd->setHandlers(std::move(h));
}

void GoogleAds::ShowRewardedVideoAd() {
    attachRewardedHandlers();
    if (rewardedAd && rewardedAd->isLoaded()) {
        if (ZuboAdsManager* manager = Gf::ads()) manager->OtherRewardedVideoAdAssist();
        rewardedAd->show();
        engine::log::info("Showing rewarded Ad...");
    } else {
        engine::log::info("No rewarded ad loaded yet");
        requestRewardedVideoAd();
    }
}

// Only 1, 2, 3 and values above 3 set a size: 4 gives 320 by 50, while 1.5 or 0 leaves W and H as
// they are.
void GoogleAds::CustomSizeOrgnizer() {
    if (UseCustomSize == 1.0f) {
        W = 320;
        H = 50;
    } else if (UseCustomSize == 2.0f) {
        W = 320;
        H = 100;
    } else if (UseCustomSize == 3.0f) {
        W = 300;
        H = 250;
    } else if (UseCustomSize > 3.0f) {
        W = 320;
        H = 50;
    }
}

void GoogleAds::RequestAndShowBanner() {
    CustomSizeOrgnizer();
    const engine::AdSize size = UseCustomSize > 0.0f ? engine::AdSize{W, H} : engine::kStandardBannerSize;
    if (!mayRequest()) return;
    bannerView = engine::secondAdClient().createBannerView(adUnitBannerAd, size, engine::AdPosition::Bottom);
    attachBannerHandlers();
    if (bannerView) bannerView->load(request());
}

void GoogleAds::HandleRewardedAdLoaded() {
    engine::log::info("HandleRewardedAdLoaded event received");
}

void GoogleAds::HandleRewardedAdFailedToLoad(const std::string& message) {
    engine::log::info("HandleRewardedAdFailedToLoad event received with message: " + message);
    // One wait at a time: a further failure while a retry is pending starts no second chain.
    if (!retryPending_) startSequence(RequestRewardedLater());
}

engine::Sequence GoogleAds::RequestRewardedLater() {
    retryPending_ = true;
    co_await engine::waitRealSeconds(kRetrySeconds);
    retryPending_ = false;
    if (!rewardedAd || !rewardedAd->isLoaded()) requestRewardedVideoAd();
}

void GoogleAds::HandleRewardedAdOpening() {
    engine::log::info("HandleRewardedAdOpening event received");
    engine::holdAudio(this, true);
}

void GoogleAds::HandleRewardedAdFailedToShow(const std::string& message) {
    engine::log::info("HandleRewardedAdFailedToShow event received with message: " + message);
    engine::holdAudio(this, false);
    startSequence(ReplaceRewarded());
}

void GoogleAds::HandleRewardedAdClosed() {
    engine::log::info("HandleRewardedAdClosed event received");
    engine::holdAudio(this, false);
    startSequence(ReplaceRewarded());  // the next offer needs an ad of its own
}

// On the next frame, not inside the event: the ad object whose handler runs must outlive its call.
engine::Sequence GoogleAds::ReplaceRewarded() {
    co_await engine::nextFrame();
    requestRewardedVideoAd();
}

void GoogleAds::HandleUserEarnedReward(const engine::AdReward& reward) {
    engine::log::info("HandleRewardedAdRewarded event received for " + amountText(reward.amount) + " " + reward.type);
    if (ZuboAdsManager* manager = Gf::ads()) manager->OtherRewardedVideoAdAssist_2();
}

}  // namespace game
