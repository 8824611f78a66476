// The ads manager: every ad decision of the game. It keeps whether ads are on or removed, picks the ad
// network for each request, shows an interstitial on pause, a banner at run start, runs the rewarded
// free-coins offer and pays it, undoes an interstitial's effects when it ends, and holds the hidden
// test-ads switch. Before its first request it asks for the player's consent where the law needs it
// (once; the answer is stored, and the settings' privacy choice asks again), and every request of both
// networks carries the answer. While a full-screen ad covers the game the game's sound is held.
// One per scene, reached as Gf::master->zuboAdsManager; the pause menu, the death controller, the
// remove-ads panel, the second network and scene buttons call it; the first network reports to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ads/AdNetworks.h"
#include "platform/scene/Component.h"

namespace engine {
class Animator;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class ZuboAdsManager : public engine::Behaviour, public engine::AdReportReceiver {
public:
    std::string playStoreID;               // first network's game id for the main store; "" takes the build's setting
    std::string AppStoreID;                // the same for the other store
    std::string interstitialAD = "video";  // placement names of the first network
    std::string rewardedVideoAD = "rewardedVideo";
    std::string bannerAD = "banner";
    int32_t isEnabledMaster = 1;    // 1 = ads on; anything else = removed; stored
    bool isEnabledPublic = false;   // ads were on at the first frame; the short ring rests spawning only without them
    bool isTargetPlayStore = true;  // initialise the first network with playStoreID, else AppStoreID
    bool isTestAd = true;           // test mode of both networks
    bool isTestAdChanged = false;   // test mode came from the hidden switch
    int32_t isTestAdInt = 0;        // presses of the hidden switch; stored
    bool isinterstitialAd = false;  // an interstitial is showing: cubes leave the arena, kills score nothing
    engine::Ref<engine::Animator> FreeCoinButtonAnimator;
    engine::Ref<engine::GameObject> FreeCoinButton;
    engine::Ref<engine::GameObject> FreeCoinLoadingAd;  // shown while the free-coins ad is awaited
    engine::Ref<engine::Text> FreeCoinText;             // shows the reward amount
    bool isFreeCoin = false;               // the ad on screen (or about to be) carries the free-coins reward
    bool isFreeCoinAssist = false;         // a free-coins press waits for its ad
    float FreeCoinButtonFalseTime = 3.0f;  // [s] of real time from the reward to hiding the button, >= 0
    int32_t FreeCoinValue = 70;            // reward amount; drawn again on the first frame
    int32_t MinFreeCoin = 50;              // lowest reward, inclusive
    int32_t MaxFreeCoin = 100;             // reward bound, exclusive

    void describe(engine::FieldVisitor& v) override;
    void onCreate() override;
    void onFirstFrame() override;
    void onDestroy() override;
    // Keeps the free-coins button showing whether its offer can be taken now (see offerReady()).
    void onFrame() override;

    void PlayinterstitialAD();
    void ShowBannerAD();
    void FreeCoin();
    void PlayRewardedVideoAD();
    void OtherRewardedVideoAdAssist();
    void OtherRewardedVideoAdAssist_2();
    void RemoveAds();
    void ChangeTestBool();
    void InitializeAdvertisement();
    // The settings' privacy choice: the consent question again; the new answer applies to every later request.
    void AskConsentAgain();
    // Whether ads may be asked for (the consent answer is known) and whether they may be personalised.
    bool adsMayBeRequested() const { return consentKnown_; }
    bool personalisedAds() const { return personalised_; }

    // Reports of the first network.
    void onAdReady(const std::string& placement) override;
    void onAdError(const std::string& message) override;
    void onAdStart(const std::string& placement) override;
    void onAdFinish(const std::string& placement, engine::ShowResult result) override;
    void onBannerLoaded(const std::string& placement, float heightPoints) override;
    void onBannerError(const std::string& message) override;
    void onBannerHidden(const std::string& placement) override;

    // Whether a press of the free-coins button would show its ad now (or pay at once, ads removed):
    // a rewarded ad is loaded on the network that serves, and the offer was not already paid.
    bool offerReady() const;
    // Coins paid by free-coins grants in this process, for the run summary.
    static int64_t freeCoinsGranted();

private:
    bool adsOn() const { return isEnabledMaster == 1; }
    void freeCoinGrant();
    void endOfInterstitial(const std::string& placement);
    engine::Sequence FreeCoinButtonFalse();
    engine::Sequence ShowBannerAdWhenReady();
    void gatherConsent();
    void consentAnswered(bool personalised);
    bool registered_ = false;
    bool consentKnown_ = false;
    bool personalised_ = true;
    bool offerPaid_ = false;  // the button is on its way out after paying
};

}  // namespace game
