#include "services/ZuboAdsManager.h"

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "enemies/EnemyDamage.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "flow/PauseController.h"
#include "flow/StatisticsCounter.h"
#include "flow/TutorialController.h"
#include "platform/EngineCalls.h"
#include "platform/ads/AdConsent.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ShadowEffect.h"
#include "platform/ui/Text.h"
#include "player/PlayerStats.h"
#include "services/GoogleAds.h"
#include "services/RemoveAdsController.h"

namespace game {

TA_REGISTER_COMPONENT(ZuboAdsManager);

ZuboAdsManager* Gf::ads() { return Gf::master ? Gf::master->zuboAdsManager.get() : nullptr; }

bool Gf::interstitialIsShowing() {
    const ZuboAdsManager* manager = ads();
    return manager && manager->isinterstitialAd;
}

bool Gf::adsWereOnAtStart() {
    const ZuboAdsManager* manager = ads();
    return manager && manager->isEnabledPublic;
}

void Gf::requestBanner() {
    if (ZuboAdsManager* manager = ads()) manager->ShowBannerAD();
}

void Gf::requestInterstitial() {
    if (ZuboAdsManager* manager = ads()) manager->PlayinterstitialAD();
}

namespace {

constexpr int32_t kTestModeAbove = 24;      // stored presses above this turn test mode on at the next start
constexpr int32_t kTestCoinsFrom = 50;      // in test mode, presses from here on pay coins
constexpr int32_t kTestCoins = 50;          // coins per such press
constexpr double kBannerPollSeconds = 0.5;  // [s] of real time between two looks at the banner placement
constexpr const char* kGetCoinState = "GetFreeCoin 2_GetCoin";

int64_t grantedTotal = 0;

Gf* registry() {
    return Gf::master.get();
}


bool firstNetworkServes() {
    Gf* g = registry();
    return g && g->isZuboAds;
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}

// After an ad the waves go on only where they could run before it: in a run under way that neither
// the tutorial (one cube of its own) nor a scene change (the arena's waves are over) holds them off.
bool wavesMayGoOn(const SpownController& spawner) {
    const PauseController* pause = Gf::pause();
    const DeathController* death = Gf::death();
    const TutorialController* tutorial = Gf::tutorial();
    if (pause && !pause->isOnGame) return false;
    if (death && death->isDead) return false;
    if (tutorial && (tutorial->OnTutorial || tutorial->isEnabled != 0)) return false;
    return !spawner.isHeldOff;
}

}  // namespace

int64_t ZuboAdsManager::freeCoinsGranted() {
    return grantedTotal;
}

void ZuboAdsManager::describe(engine::FieldVisitor& v) {
    v.field("playStoreID", playStoreID);
    v.field("AppStoreID", AppStoreID);
    v.field("interstitialAD", interstitialAD);
    v.field("rewardedVideoAD", rewardedVideoAD);
    v.field("bannerAD", bannerAD);
    v.field("isEnabledMaster", isEnabledMaster);
    v.field("isEnabledPublic", isEnabledPublic);
    v.field("isTargetPlayStore", isTargetPlayStore);
    v.field("isTestAd", isTestAd);
    v.field("isTestAdChanged", isTestAdChanged);
    v.field("isTestAdInt", isTestAdInt);
    v.field("isinterstitialAd", isinterstitialAd);
    v.field("FreeCoinButtonAnimator", FreeCoinButtonAnimator);
    v.field("FreeCoinButton", FreeCoinButton);
    v.field("FreeCoinLoadingAd", FreeCoinLoadingAd);
    v.field("FreeCoinText", FreeCoinText);
    v.field("isFreeCoin", isFreeCoin);
    v.field("isFreeCoinAssist", isFreeCoinAssist);
    v.field("FreeCoinButtonFalseTime", FreeCoinButtonFalseTime);
    v.field("FreeCoinValue", FreeCoinValue);
    v.field("MinFreeCoin", MinFreeCoin);
    v.field("MaxFreeCoin", MaxFreeCoin);
    v.op("PlayinterstitialAD", [this] { PlayinterstitialAD(); });
    v.op("ShowBannerAD", [this] { ShowBannerAD(); });
    v.op("FreeCoin", [this] { FreeCoin(); });
    v.op("PlayRewardedVideoAD", [this] { PlayRewardedVideoAD(); });
    v.op("RemoveAds", [this] { RemoveAds(); });
    v.op("ChangeTestBool", [this] { ChangeTestBool(); });
    v.op("AskConsentAgain", [this] { AskConsentAgain(); });
}

// Runs before any first frame of the scene, so the second network sees the final test mode.
void ZuboAdsManager::onCreate() {
    engine::PrefStore& store = engine::prefs();
    isTestAdInt = store.getInt(prefkeys::kIsTestAdInt, isTestAdInt);
    isEnabledMaster = store.getInt(prefkeys::kAdsIsEnabledMaster, isEnabledMaster);
    if (isTestAdInt > kTestModeAbove) {
        isTestAd = true;
        isTestAdChanged = true;
    }
    const engine::AdIds& ids = engine::adIds();
    if (playStoreID.empty()) playStoreID = ids.playStoreGameId;
    if (AppStoreID.empty()) AppStoreID = ids.appStoreGameId;
}

void ZuboAdsManager::onFirstFrame() {
    FreeCoinValue = engine::random().range(MinFreeCoin, MaxFreeCoin);
    if (FreeCoinText) FreeCoinText->text = std::to_string(FreeCoinValue);

    if (adsOn()) {
        isEnabledPublic = true;
    } else {
        isEnabledPublic = false;
        if (Gf* g = registry(); g && g->RemoveAdsButton) g->RemoveAdsButton->gameObject().setActive(false);
    }
    engine::firstAdClient().setReceiver(this);
    registered_ = true;
    gatherConsent();
}

void ZuboAdsManager::onDestroy() {
    if (registered_) engine::firstAdClient().setReceiver(nullptr);
    registered_ = false;
    engine::holdAudio(this, false);
}

// No ad is asked for before the player's answer. A stored answer goes at once; otherwise the consent
// service says whether this player must be asked (the law of the region) and, if so, asks once.
// An answer is stored even when its scene is gone by then: it was the player's.
void ZuboAdsManager::gatherConsent() {
    engine::PrefStore& store = engine::prefs();
    if (store.hasKey(prefkeys::kAdsConsent)) {
        consentAnswered(store.getInt(prefkeys::kAdsConsent, 0) != 0);
        return;
    }
    engine::Ref<ZuboAdsManager> self(this);
    engine::adConsent().requestInfo([self](engine::ConsentNeed need) {
        if (!self) return;
        if (need == engine::ConsentNeed::NotRequired) {
            self->consentAnswered(true);
            return;
        }
        engine::adConsent().ask([self](bool personalised) {
            engine::prefs().setInt(prefkeys::kAdsConsent, personalised ? 1 : 0);
            if (self) self->consentAnswered(personalised);
        });
    });
}

// The answer reaches this manager through the store (onFrame), as one given on the settings canvas does.
void ZuboAdsManager::AskConsentAgain() {
    engine::adConsent().ask([](bool personalised) { engine::prefs().setInt(prefkeys::kAdsConsent, personalised ? 1 : 0); });
}

// Both networks learn the answer before their first request and whenever it changes.
void ZuboAdsManager::consentAnswered(bool personalised) {
    personalised_ = personalised;
    engine::firstAdClient().setPersonalisedAds(personalised);
    engine::log::info(std::string("Ads consent: ") + (personalised ? "personalised" : "non-personalised"));
    if (consentKnown_) return;
    consentKnown_ = true;
    InitializeAdvertisement();
    if (GoogleAds* second = Gf::secondAds()) second->consentKnown();
}

bool ZuboAdsManager::offerReady() const {
    if (offerPaid_) return false;
    if (!adsOn()) return true;
    if (firstNetworkServes()) return engine::firstAdClient().isReady(rewardedVideoAD);
    const GoogleAds* second = Gf::secondAds();
    return second && second->rewardedAd && second->rewardedAd->isLoaded();
}

// The offer is never a button that silently does nothing: while no ad is loaded it shows its waiting
// face ("...") and takes no press, and it lights up the moment one is. While an ad is on screen there is
// none loaded either, so the button waits behind it; a skipped or closed ad leaves it waiting for the
// next one, which the second network requests at once.
void ZuboAdsManager::onFrame() {
    // A new answer to the consent question (the settings' privacy choice) goes with every later request.
    if (engine::PrefStore& store = engine::prefs(); store.hasKey(prefkeys::kAdsConsent)) {
        const bool personalised = store.getInt(prefkeys::kAdsConsent, 0) != 0;
        if (!consentKnown_ || personalised != personalised_) consentAnswered(personalised);
    }
    if (!FreeCoinButton || !FreeCoinButton->activeInHierarchy() || offerPaid_) return;
    const bool ready = offerReady();
    setActive(FreeCoinLoadingAd, !ready);
    if (auto* button = FreeCoinButton->getComponent<engine::Button>()) button->interactable = ready;
}

void ZuboAdsManager::InitializeAdvertisement() {
    if (isTargetPlayStore) {
        engine::firstAdClient().initialize(playStoreID, isTestAd);
        engine::log::info("Initialize " + playStoreID + " " + (isTestAd ? "True" : "False"));
    } else {
        engine::firstAdClient().initialize(AppStoreID, isTestAd);
    }
}

void ZuboAdsManager::PlayinterstitialAD() {
    if (!adsOn()) return;
    if (!firstNetworkServes()) {
        if (GoogleAds* second = Gf::secondAds()) second->ShowInterstitialAD();
        return;
    }
    if (engine::firstAdClient().isReady(interstitialAD))
        engine::firstAdClient().show(interstitialAD);
    else
        engine::log::info("interstitial AD Not Ready");
}

void ZuboAdsManager::FreeCoin() {
    if (adsOn()) {
        isFreeCoinAssist = true;
        PlayRewardedVideoAD();
    } else {
        isFreeCoinAssist = false;
        freeCoinGrant();
    }
}

void ZuboAdsManager::PlayRewardedVideoAD() {
    if (!adsOn()) return;
    if (!firstNetworkServes()) {
        if (GoogleAds* second = Gf::secondAds()) second->ShowRewardedVideoAd();
        return;
    }
    if (!engine::firstAdClient().isReady(rewardedVideoAD)) {
        engine::log::info("Rewarded Video Ad Not Ready");
        return;
    }
    if (isFreeCoinAssist) {
        isFreeCoin = true;
        isFreeCoinAssist = false;
    }
    engine::firstAdClient().show(rewardedVideoAD);
}

void ZuboAdsManager::OtherRewardedVideoAdAssist() {
    if (!isFreeCoinAssist) return;
    isFreeCoin = true;
    isFreeCoinAssist = false;
}

void ZuboAdsManager::OtherRewardedVideoAdAssist_2() {
    if (isFreeCoin) freeCoinGrant();
}

void ZuboAdsManager::freeCoinGrant() {
    // The button pays once: presses while it is on its way out would pay again without an ad.
    offerPaid_ = true;
    if (FreeCoinButton)
        if (auto* button = FreeCoinButton->getComponent<engine::Button>()) button->interactable = false;
    setActive(FreeCoinLoadingAd, false);
    if (FreeCoinButtonAnimator) FreeCoinButtonAnimator->play(kGetCoinState);
    Gf* g = registry();
    // Paid is saved: the reward and its statistic reach the store together, now, and not with the
    // button's reset seconds later, which a restart or a kill can cut short.
    engine::PrefStore::Group group(engine::prefs());
    if (g && g->playerStats) g->playerStats->earnCoins(FreeCoinValue);
    if (g && g->statisticsCounter) {
        g->statisticsCounter->ensureLoaded();
        g->statisticsCounter->TotalEarnedCoins += FreeCoinValue;
        g->statisticsCounter->Save();
    }
    if (g && g->playerStats) g->playerStats->Save();
    grantedTotal += FreeCoinValue;
    startSequence(FreeCoinButtonFalse());
    isFreeCoin = false;
}

engine::Sequence ZuboAdsManager::FreeCoinButtonFalse() {
    co_await engine::waitRealSeconds(FreeCoinButtonFalseTime);
    setActive(FreeCoinButton, false);
    offerPaid_ = false;  // a button shown again offers again
    if (Gf* g = registry(); g && g->playerStats) {
        g->playerStats->Save();
        g->playerStats->UpdateTexts();
    }
}

void ZuboAdsManager::ShowBannerAD() {
    if (engine::prefs().getFloat(prefkeys::kFalseBanner, 0.0f) != 0.0f || !adsOn()) return;
    if (firstNetworkServes()) {
        startSequence(ShowBannerAdWhenReady());
    } else if (GoogleAds* second = Gf::secondAds()) {
        second->RequestAndShowBanner();
    }
}

engine::Sequence ZuboAdsManager::ShowBannerAdWhenReady() {
    while (!engine::firstAdClient().isReady(bannerAD)) co_await engine::waitRealSeconds(kBannerPollSeconds);
    engine::firstAdClient().setBannerPosition(engine::BannerPosition::BottomCenter);
    engine::firstAdClient().showBanner(bannerAD);
}

void ZuboAdsManager::onAdReady(const std::string&) {}

// A full-screen ad covers the game: its sound waits for the game to be back (finish or error). The
// game's rules hear the finish below as before; the hold is the sound's and the platform's alone.
void ZuboAdsManager::onAdStart(const std::string&) { engine::holdAudio(this, true); }

void ZuboAdsManager::onAdError(const std::string&) {
    engine::holdAudio(this, false);
    if (isFreeCoin) freeCoinGrant();
    engine::log::info("Ad Did Error");
}

void ZuboAdsManager::onBannerLoaded(const std::string& placement, float heightPoints) {
    engine::log::info("Banner " + placement + " shown, " + std::to_string(static_cast<int>(heightPoints + 0.5f)) +
                      " points high");
}

void ZuboAdsManager::onBannerError(const std::string& message) { engine::log::info("Banner error: " + message); }

void ZuboAdsManager::onBannerHidden(const std::string& placement) { engine::log::info("Banner " + placement + " hidden"); }

void ZuboAdsManager::onAdFinish(const std::string& placement, engine::ShowResult result) {
    engine::holdAudio(this, false);
    const bool rewardPending = placement == rewardedVideoAD && isFreeCoin;
    switch (result) {
        case engine::ShowResult::Finished:
            endOfInterstitial(placement);
            engine::log::info("Ad Finished");
            if (rewardPending) freeCoinGrant();
            break;
        case engine::ShowResult::Skipped:
            if (rewardPending) freeCoinGrant();
            endOfInterstitial(placement);
            engine::log::info("Ad Skipped");
            break;
        case engine::ShowResult::Failed:
            endOfInterstitial(placement);
            engine::log::info("Ad Failed");
            break;
    }
}

// Cubes that left during the ad took their attacks with them; the attackers are recounted from the
// cubes that are still there, since one still touching the ball lets go later and counts itself out.
void ZuboAdsManager::endOfInterstitial(const std::string& placement) {
    if (placement != interstitialAD) return;
    if (Gf* g = registry()) g->recountAttackers(EnemyDamage::attackersIn(scene()));
    if (SpownController* waves = Gf2::spawner(); waves && wavesMayGoOn(*waves))
        waves->setEnabled(true);
    isinterstitialAd = false;
}

void ZuboAdsManager::RemoveAds() {
    RemoveAdsController* panel = Gf2::removeAds();
    if (!panel || !panel->Canvas || !panel->Canvas->activeInHierarchy()) return;
    if (Gf* g = registry(); g && g->RemoveAdsButton) g->RemoveAdsButton->gameObject().setActive(false);
    isEnabledMaster = 0;
    engine::prefs().setInt(prefkeys::kAdsIsEnabledMaster, 0);
    // Paid for: the banner of this run goes too, not only those of later runs.
    engine::firstAdClient().hideBanner();
    if (GoogleAds* second = Gf::secondAds(); second && second->bannerView) second->bannerView->hide();
}

void ZuboAdsManager::ChangeTestBool() {
    const int32_t n = isTestAdInt;
    Gf* g = registry();
    if (isTestAdChanged) {
        if (n >= kTestCoinsFrom) {
            engine::PrefStore::Group group(engine::prefs());
            if (g && g->playerStats) g->playerStats->earnCoins(kTestCoins);
            if (g && g->statisticsCounter) {
                g->statisticsCounter->ensureLoaded();
                g->statisticsCounter->TotalEarnedCoins += kTestCoins;
                g->statisticsCounter->Save();
            }
            if (g && g->playerStats) g->playerStats->Save();
            if (g && g->deathController && g->deathController->CoinsText && g->playerStats)
                g->deathController->CoinsText->text = std::to_string(g->playerStats->Coins);
            return;
        }
        isTestAdInt = n + 1;
        return;
    }
    if (!isTestAd && n > kTestModeAbove) {
        engine::prefs().setInt(prefkeys::kIsTestAdInt, n);
        if (g && g->playerStats && g->playerStats->CoinsShadow) g->playerStats->CoinsShadow->setEnabled(true);
        return;
    }
    isTestAdInt = n + 1;
}

}  // namespace game
