// The second ad network, used when the ads manager is switched away from its own network. It preloads
// one rewarded and one interstitial ad, shows them when they have loaded and asks for a new one when
// they have not, builds banners of the size UseCustomSize picks, and hands the rewarded ad's
// earned-reward event back to the ads manager, which pays the free coins. An ad of either kind that was
// shown (watched, skipped or closed) or failed to show is replaced at once, and a load that found no ad
// is tried again a little later, so the free-coins offer comes back without a press that does nothing
// and the next pause finds its interstitial ready, as on the first network.
// Nothing is asked of the network before the player's consent answer is known (the ads manager asks),
// and every request carries it. While its full-screen ads cover the game, the game's sound is held.
// One per scene, reached as Gf::master->googleAds; the ads manager calls it, the client's events reach it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/AdNetworks.h"
#include "platform/scene/Component.h"

namespace game {

class GoogleAds : public engine::Behaviour {
public:
    std::shared_ptr<engine::RewardedAd> rewardedAd;          // the latest rewarded ad, replaced by each request
    std::shared_ptr<engine::InterstitialAd> interstitialAd;  // the latest interstitial, likewise
    std::shared_ptr<engine::BannerView> bannerView;          // made by the last banner request
    std::string adUnitRewardedAd;                            // set on the first frame, from the build's settings
    std::string adUnitInterstitialAd;
    std::string adUnitBannerAd;
    float UseCustomSize = 0.0f;  // banner size choice; the remote control can replace it
    int32_t W = 320;             // [size units] custom banner width
    int32_t H = 100;             // [size units] custom banner height

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    void onDestroy() override;
    // The consent answer is known: initialise the network and make the first requests (once).
    void consentKnown();

    void requestRewardedVideoAd();
    void requestInterstitialVideoAd();
    void ShowInterstitialAD();
    void ShowRewardedVideoAd();
    void RequestAndShowBanner();
    void CustomSizeOrgnizer();

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(const engine::AdReward& reward);
    void HandleInterstitialAdLoaded();
    void HandleInterstitialAdFailedToLoad(const std::string& message);
    void HandleInterstitialAdOpening();
    void HandleInterstitialAdClosed();
    void HandleInterstitialAdFailedToShow(const std::string& message);
    void HandleBannerLoaded(float heightPoints);
    void HandleBannerFailedToLoad(const std::string& message);
    void HandleBannerHidden();

private:
    bool mayRequest() const;
    engine::AdRequest request() const;
    void attachRewardedHandlers();
    void attachInterstitialHandlers();
    void attachBannerHandlers();
    bool firstFrameSeen_ = false;
    bool begun_ = false;
    engine::Sequence RequestRewardedLater();
    engine::Sequence ReplaceRewarded();
    engine::Sequence RequestInterstitialLater();
    engine::Sequence ReplaceInterstitial();
    bool retryPending_ = false;              // a rewarded load that found no ad is tried again soon
    bool interstitialRetryPending_ = false;  // likewise for the interstitial
};

}  // namespace game
