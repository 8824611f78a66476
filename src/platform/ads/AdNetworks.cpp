/*
 * Hands out the two ad clients in use and supplies silent ones to fall back on. firstAdClient()
 * and secondAdClient() return the installed client or else a built-in object, so callers need no
 * null check. The silent second client still creates ad objects, but these never load. The
 * installed pointers and the ids are file-wide state without a lock.
 */
#include "platform/ads/AdNetworks.h"

namespace engine {

namespace {

class AbsentFirstAdClient final : public FirstAdClient {
public:
    void setReceiver(AdReportReceiver*) override {}
    void setPersonalisedAds(bool) override {}
    void initialize(const std::string&, bool) override {}
    bool isReady(const std::string&) override { return false; }
    // Reports no failure either, so code waiting for onAdFinish has to check isReady() first.
    void show(const std::string&) override {}
    void setBannerPosition(BannerPosition) override {}
    void showBanner(const std::string&) override {}
    void hideBanner() override {}
};

class AbsentRewardedAd final : public RewardedAd {
public:
    // The handlers are destroyed on return, which releases whatever they captured; not even
    // failedToLoad is called.
    void setHandlers(RewardedAdHandlers) override {}
    void load(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
};

class AbsentInterstitialAd final : public InterstitialAd {
public:
    void setHandlers(InterstitialAdHandlers) override {}
    void load(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
};

// Keeps its id and size only because the getters must return them.
class AbsentBannerView final : public BannerView {
public:
    AbsentBannerView(std::string id, AdSize size) : id_(std::move(id)), size_(size) {}
    void setHandlers(BannerViewHandlers) override {}
    void load(const AdRequest&) override {}
    void hide() override {}
    AdSize size() const override { return size_; }
    float heightPoints() const override { return 0; }
    const std::string& adUnitId() const override { return id_; }

private:
    std::string id_;
    AdSize size_;
};

class AbsentSecondAdClient final : public SecondAdClient {
public:
    // The callback is dropped, so steps placed in it do not run.
    void initialize(std::function<void()>) override {}
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string&) override {
        return std::make_shared<AbsentRewardedAd>();
    }
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string&) override {
        return std::make_shared<AbsentInterstitialAd>();
    }
    std::shared_ptr<BannerView> createBannerView(const std::string& id, AdSize size, AdPosition) override {
        return std::make_shared<AbsentBannerView>(id, size);
    }
};

AbsentFirstAdClient absentFirst;
AbsentSecondAdClient absentSecond;
// Borrowed pointers: nothing here deletes a client.
FirstAdClient* installedFirst = nullptr;
SecondAdClient* installedSecond = nullptr;
AdIds ids;

}  // namespace

const char* showResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "Failed";
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Finished:
            return "Finished";
    }
    // Reached only by a value outside the enumerators, which counts as a failure.
    return "Failed";
}

FirstAdClient& firstAdClient() {
    // Chosen anew on each call; a reference kept across an install still means the old client.
    return installedFirst ? *installedFirst : absentFirst;
}
SecondAdClient& secondAdClient() {
    return installedSecond ? *installedSecond : absentSecond;
}
void installFirstAdClient(FirstAdClient* client) {
    installedFirst = client;
}
void installSecondAdClient(SecondAdClient* client) {
    installedSecond = client;
}
void setAdIds(AdIds newIds) {
    ids = std::move(newIds);
}
const AdIds& adIds() {
    // Refers to the stored object, so a later setAdIds() changes what a holder reads.
    return ids;
}

}  // namespace engine
