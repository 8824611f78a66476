/*
 * Serves simulated ads for two networks from one object, with a shared random sequence, one list
 * of delayed loads and one slot for a full-screen ad. A load goes through afterDelay, lateFrame
 * runs it once due, drawFill decides its outcome, and report hands the result to the game through
 * the engine's queue. A show checks screenBusy, may fail by drawShowError, then builds its objects
 * in openScreen; closeScreen or lateFrame later runs the stored callback that ends it. The first
 * network keeps named placements here and reloads them itself, while the second hands out ad
 * objects that hold their own load state. Both put banner strips in banners_, from which
 * fitBanners sets the height the game's layout leaves free.
 */
#include "platform/ads/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiKitBuild.h"
#include "platform/ui/UiRect.h"

namespace engine {

namespace {

constexpr int32_t kBannerSortOrder = kAdScreenSortOrder - 1;  // a full-screen ad covers the banners

// The creatives the network rotates through: a colour and a line, all about games of its own.
struct Creative {
    Color color;
    const char* line;
};
// openScreen picks by the number of ads shown and putBanner by the number of strips made in this
// scene, both modulo the array's length, so entries can be added or removed freely as long as one
// remains.
constexpr Creative kCreatives[] = {
    {{0.95f, 0.55f, 0.15f, 1}, "Cube Rush - roll, tap, survive!"},
    {{0.25f, 0.65f, 0.95f, 1}, "Ring Master - the ring that never breaks"},
    {{0.45f, 0.85f, 0.35f, 1}, "Torus Garden - grow your own arena"},
};

UiRect* addRect(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 at, Vec2 size) {
    auto* r = o.addComponent<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = at;
    r->size = size;
    return r;
}

// The kit's plain label (a centred text filling its parent), under a name of the ad's own.
Text* addLabel(Scene& scene, GameObject& parent, const char* name, const std::string& text, int32_t fontSize,
               Color color) {
    Text* t = uikit::addLabel(scene, parent, text, fontSize, color);
    t->gameObject().setName(name);
    return t;
}

// The button comes back without a listener; openScreen attaches the one that closes the ad.
GameObject* addButton(Scene& scene, GameObject& parent, std::string_view name, const std::string& label, Vec2 at,
                      Vec2 size) {
    GameObject* o = scene.createObject(std::string(name), &parent);
    uikit::addRect(*o, at, size);
    o->addComponent<Image>()->color = {0.92f, 0.92f, 0.95f, 1};
    addLabel(scene, *o, "Label", label, 44, {0.1f, 0.1f, 0.12f, 1});
    o->addComponent<Button>();
    return o;
}

GameObject* addTestMark(Scene& scene, GameObject& parent, Vec2 at, int32_t fontSize) {
    GameObject* o = scene.createObject(std::string(kAdTestMarkName), &parent);
    uikit::addRect(*o, at, {420, 70});
    o->addComponent<Image>()->color = {0.85f, 0.1f, 0.1f, 1};
    addLabel(scene, *o, "Label", "Test ad", fontSize, {1, 1, 1, 1});
    return o;
}

Scene* liveScene() {
    Engine* e = Engine::current();
    return e ? e->scene() : nullptr;
}

// Without an engine the time reads 0.
double realNow() {
    Engine* e = Engine::current();
    return e ? e->clock().realTime : 0.0;
}

// ---- the second network's ad objects ----

// What the second network's rewarded and interstitial ads share, as the SDK's full-screen ads do: one
// load at a time, answered after the network's delay with a fill or "No fill"; one show per load; every
// event delivered on a later frame to the handlers attached by then.
template <class Ad, class Handlers>
class LocalFullScreenAd : public Ad, public std::enable_shared_from_this<LocalFullScreenAd<Ad, Handlers>> {
public:
    LocalFullScreenAd(LocalAdNetwork& network, std::string id, const char* kind, bool rewarded)
        : network_(network), id_(std::move(id)), kind_(kind), rewarded_(rewarded) {}

    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }

    // A call during a load, or while a filled ad waits to be shown, is ignored without an event.
    // After a no-fill or a show the object can load again.
    void load(const AdRequest& request) override {
        if (loading_ || loaded_) return;
        network_.countRequest(2, kind_, request.personalised);
        loading_ = true;
        // The waiting load holds only a weak pointer, so it doesn't keep an ad alive that the game
        // has let go. Such a load ends before drawFill and uses up no random value.
        network_.afterDelay([self = this->weak_from_this()] {
            auto a = self.lock();
            if (!a) return;
            a->loading_ = false;
            a->loaded_ = a->network_.drawFill();
            if (a->loaded_)
                a->event([](const Handlers& h) {
                    if (h.loaded) h.loaded();
                });
            else
                a->event([](const Handlers& h) {
                    if (h.failedToLoad) h.failedToLoad(std::string("No fill"));
                });
        });
    }
    bool isLoaded() const override { return loaded_; }

    // A refusal for a busy screen leaves loaded_ set, so the same ad can be shown later. A drawn
    // show error comes after loaded_ is cleared and costs the load.
    void show() override {
        if (!loaded_ || network_.screenBusy()) {
            event([](const Handlers& h) {
                if (h.failedToShow) h.failedToShow(std::string("the ad is not ready to show"));
            });
            return;
        }
        loaded_ = false;  // one show per ad object
        if (network_.drawShowError()) {
            event([](const Handlers& h) {
                if (h.failedToShow) h.failedToShow(std::string("Internal error"));
            });
            return;
        }
        // Queued before openScreen because that call ends the ad at once when there is no scene,
        // and the closed event would otherwise be queued ahead of the opening one.
        event([](const Handlers& h) {
            if (h.opening) h.opening();
        });
        const auto& tests = network_.config().testAdUnits;
        // The screen belongs to the network, not to this object: if the game drops the ad while it
        // is showing, the screen stays up and its end is simply not reported to it.
        network_.openScreen(rewarded_, std::find(tests.begin(), tests.end(), id_) != tests.end(),
                            [self = this->weak_from_this()](bool completed) {
                                if (auto a = self.lock()) a->screenClosed(completed);
                            });
    }

protected:
    // The ad's screen is gone: watched to its end (completed) or closed early.
    virtual void screenClosed(bool completed) = 0;

    // The handlers are looked up when the event arrives, not when it is queued, so a setHandlers
    // call in between takes effect. An ad released before then gets no event.
    template <class F>
    void event(F call) {
        network_.report([self = this->weak_from_this(), call] {
            if (auto a = self.lock()) call(a->handlers_);
        });
    }

    // Held by reference, so the network must outlive the ads it creates.
    LocalAdNetwork& network_;

private:
    std::string id_;
    const char* kind_;
    bool rewarded_;
    Handlers handlers_;
    // At most one of loading_ and loaded_ is true: load starts only when both are false, and its
    // answer clears loading_ before setting loaded_.
    bool loading_ = false;
    bool loaded_ = false;
};

class LocalRewardedAd final : public LocalFullScreenAd<RewardedAd, RewardedAdHandlers> {
public:
    LocalRewardedAd(LocalAdNetwork& network, std::string id)
        : LocalFullScreenAd(network, std::move(id), "rewarded", true) {}

private:
    // The reward comes before the close, as the SDK reports them.
    void screenClosed(bool completed) override {
        if (completed) {
            AdReward reward{network_.config().rewardAmount, network_.config().rewardType};
            // The reward is copied when the screen closes. The count goes up inside the event,
            // even if no reward handler is attached, but not if the event is dropped with its ad
            // or scene.
            event([reward, network = &network_](const RewardedAdHandlers& h) {
                network->countRewardedFinishedSecond();
                if (h.userEarnedReward) h.userEarnedReward(reward);
            });
        }
        event([](const RewardedAdHandlers& h) {
            if (h.closed) h.closed();
        });
    }
};

class LocalInterstitialAd final : public LocalFullScreenAd<InterstitialAd, InterstitialAdHandlers> {
public:
    LocalInterstitialAd(LocalAdNetwork& network, std::string id)
        : LocalFullScreenAd(network, std::move(id), "interstitial", false) {}

private:
    void screenClosed(bool) override {
        event([](const InterstitialAdHandlers& h) {
            if (h.closed) h.closed();
        });
    }
};

class LocalBannerView final : public BannerView, public std::enable_shared_from_this<LocalBannerView> {
public:
    LocalBannerView(LocalAdNetwork& network, std::string id, AdSize size)
        : network_(network), id_(std::move(id)), size_(size) {}
    void setHandlers(BannerViewHandlers handlers) override { handlers_ = std::move(handlers); }
    void load(const AdRequest& request) override {
        // requested_ is not reset, so a view loads once in its life; after a no-fill or a hide the
        // game needs a new view.
        if (requested_) return;
        requested_ = true;
        network_.countRequest(2, "banner", request.personalised);
        network_.afterDelay([self = weak_from_this()] {
            auto a = self.lock();
            if (!a) return;
            if (!a->network_.drawFill()) {
                a->event([](const BannerViewHandlers& h) {
                    if (h.failedToLoad) h.failedToLoad(std::string("No fill"));
                });
                return;
            }
            const auto& tests = a->network_.config().testAdUnits;
            // A filled load puts the strip on screen straight away; this network's banners have no
            // separate show step.
            a->strip_ = a->network_.putBanner(2, a->size_, std::find(tests.begin(), tests.end(), a->id_) != tests.end());
            if (!a->strip_) return;
            const float points = a->network_.bannerPoints(a->size_);
            a->event([points](const BannerViewHandlers& h) {
                if (h.loaded) h.loaded(points);
            });
        });
    }
    // Does nothing, and reports nothing, unless a strip is up. The network's entry in banners_
    // stays behind with an empty root, and the next lateFrame gives the freed height back to the
    // layout.
    void hide() override {
        if (!strip_) return;
        destroy(strip_.get());
        strip_ = nullptr;
        event([](const BannerViewHandlers& h) {
            if (h.hidden) h.hidden();
        });
    }
    AdSize size() const override { return size_; }
    float heightPoints() const override { return strip_ ? network_.bannerPoints(size_) : 0.0f; }
    const std::string& adUnitId() const override { return id_; }

private:
    template <class F>
    void event(F call) {
        network_.report([self = weak_from_this(), call] {
            if (auto a = self.lock()) call(a->handlers_);
        });
    }

    LocalAdNetwork& network_;
    std::string id_;
    AdSize size_;
    BannerViewHandlers handlers_;
    Ref<GameObject> strip_;
    bool requested_ = false;
};

}  // namespace

// random_ is seeded from config_, which works because config_ is declared before it and so is
// initialised first.
LocalAdNetwork::LocalAdNetwork(LocalAdNetworkConfig config) : config_(std::move(config)), random_(config_.seed) {
    config_.loadDelaySeconds = std::max(0.0f, config_.loadDelaySeconds);
    config_.fillRate = std::clamp(config_.fillRate, 0.0f, 1.0f);
    config_.errorRate = std::clamp(config_.errorRate, 0.0f, 1.0f);
    // Written as a negated comparison so that NaN also falls back to 5 seconds, along with zero
    // and negative values.
    if (!(config_.adSeconds > 0)) config_.adSeconds = 5.0f;
}

// The screen's banner height is shared state that outlives this object; left set, the layout would
// go on leaving room for a strip nobody manages.
LocalAdNetwork::~LocalAdNetwork() {
    if (!banners_.empty()) uiScreen().banner = 0;
}

bool LocalAdNetwork::listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Rates of exactly 1 and 0 always and never hold, so settings can make the network predictable.
bool LocalAdNetwork::drawFill() {
    // The rate is compared first, so at 0 or 1 no random value is used and the later draws keep
    // their place in the sequence. In between, one value is used: at a rate of 0.25 a draw of 0.1
    // fills and 0.6 does not.
    const bool filled = config_.fillRate >= 1.0f || (config_.fillRate > 0 && random_.value() < config_.fillRate);
    ++(filled ? loadsFilled_ : loadsUnfilled_);
    return filled;
}

// Counts only drawn failures; a show refused because nothing was ready does not reach this point.
bool LocalAdNetwork::drawShowError() {
    const bool failed = config_.errorRate >= 1.0f || (config_.errorRate > 0 && random_.value() < config_.errorRate);
    if (failed) ++showErrors_;
    return failed;
}

// Even with a delay of 0 the callback waits for lateFrame and does not run inside this call.
void LocalAdNetwork::afterDelay(std::function<void()> then) {
    pending_.push_back({realNow() + config_.loadDelaySeconds, std::move(then)});
}

// Handlers run from the engine's queue, not in the middle of a change to the network's state. The
// scene count is taken when the report is queued: one queued at count 3 and arriving at count 4 is
// dropped. Without an engine it is dropped at once.
void LocalAdNetwork::report(std::function<void()> r) {
    Engine* e = Engine::current();
    if (!e) return;
    // A report meant for one scene is dropped if another scene has been loaded by the time it arrives.
    e->post([r = std::move(r), loads = e->sceneLoads()] {
        Engine* now = Engine::current();
        if (now && now->sceneLoads() == loads) r();
    });
}

// ---- first network ----

void LocalAdNetwork::initialize(const std::string& gameId, bool testMode) {
    // A repeated call still changes the test mode, but the configured placements start loading
    // only on the first.
    firstTestMode_ = testMode;
    if (gameId.empty()) log::warning("local ad network: initialised without a game id");
    if (firstInitialized_) return;
    firstInitialized_ = true;
    // These requests carry the consent answer held now, so setPersonalisedAds has to come before
    // initialize to affect them.
    for (const std::string& p : config_.placements) loadPlacement(p);
}

// Creates the placement's entry if there is none. A placement that is ready or already loading is
// left alone, so callers need not check first.
void LocalAdNetwork::loadPlacement(const std::string& name) {
    Placement& p = placements_[name];
    if (p.ready || p.loading) return;
    p.loading = true;
    countRequest(1, name, firstPersonalised_);
    afterDelay([this, name] {
        Placement& q = placements_[name];
        // Must be cleared before the retry below, which would otherwise return early and leave the
        // placement loading for good. Each retry waits a full delay, is recorded as another
        // request and makes a new draw.
        q.loading = false;
        if (!drawFill()) {
            loadPlacement(name);  // no fill: the network keeps trying
            return;
        }
        q.ready = true;
        report([this, name] {
            if (receiver_) receiver_->onAdReady(name);
        });
    });
}

// Not a pure query: asking about an unknown placement starts its load. While a full-screen ad is
// up the answer is false even for a loaded placement, whose ad is kept.
bool LocalAdNetwork::isReady(const std::string& placement) {
    if (!firstInitialized_) return false;
    auto it = placements_.find(placement);
    if (it == placements_.end()) {
        loadPlacement(placement);  // a placement it was not told about loads on first ask
        return false;
    }
    return it->second.ready && !screenBusy();
}

// A show that isn't ready reports only an error; one that fails by the error rate reports an error
// and then a finish with result Failed.
void LocalAdNetwork::show(const std::string& placement) {
    auto it = placements_.find(placement);
    if (!firstInitialized_ || it == placements_.end() || !it->second.ready || screenBusy()) {
        report([this, placement] {
            if (receiver_) receiver_->onAdError("placement " + placement + " is not ready");
        });
        return;
    }
    // Uses up the fill, and has to happen before loadPlacement, which skips placements still
    // marked ready.
    it->second.ready = false;
    if (drawShowError()) {
        report([this, placement] {
            if (receiver_) receiver_->onAdError("the ad of " + placement + " could not be shown");
        });
        report([this, placement] {
            if (receiver_) receiver_->onAdFinish(placement, ShowResult::Failed);
        });
        loadPlacement(placement);
        return;
    }
    // Queued before openScreen, since without a scene that call runs the end callback immediately
    // and the finish would be queued ahead of the start.
    report([this, placement] {
        if (receiver_) receiver_->onAdStart(placement);
    });
    const bool rewarded = listed(config_.rewardedPlacements, placement);
    openScreen(rewarded, firstTestMode_, [this, placement, rewarded](bool completed) {
        const ShowResult result = completed ? ShowResult::Finished : ShowResult::Skipped;
        report([this, placement, result, rewarded] {
            if (rewarded && result == ShowResult::Finished) ++rewardedFinishedFirst_;
            if (receiver_) receiver_->onAdFinish(placement, result);
        });
        loadPlacement(placement);
    });
}

// Leaves the placement ready, so the banner can come back after hideBanner without another load. A
// full-screen ad does not block it.
void LocalAdNetwork::showBanner(const std::string& placement) {
    auto it = placements_.find(placement);
    if (!firstInitialized_ || it == placements_.end() || !it->second.ready) {
        report([this, placement] {
            if (receiver_) receiver_->onBannerError("banner " + placement + " is not ready");
        });
        return;
    }
    if (!putBanner(1, kStandardBannerSize, firstTestMode_)) return;
    firstBanner_ = placement;
    const float points = bannerPoints(kStandardBannerSize);
    report([this, placement, points] {
        if (receiver_) receiver_->onBannerLoaded(placement, points);
    });
}

// Removes the first network's strips and leaves the second's alone. There is one hidden report
// however many strips went, and none if there were none.
void LocalAdNetwork::hideBanner() {
    bool hid = false;
    for (Banner& b : banners_)
        if (b.network == 1 && b.root) {
            destroy(b.root.get());
            b.root = nullptr;
            hid = true;
        }
    if (!hid) return;
    // Copies the name now, because another showBanner could change firstBanner_ before the report
    // is delivered.
    report([this, placement = firstBanner_] {
        if (receiver_) receiver_->onBannerHidden(placement);
    });
}

// ---- second network ----

void LocalAdNetwork::initialize(std::function<void()> done) {
    report([done = std::move(done)] {
        if (done) done();
    });
}

// The ad objects must be owned by a shared_ptr: their callbacks use weak_from_this, which would be
// empty otherwise, and loads would then end without an answer. The network keeps no owning
// pointer, so the caller decides how long the ad lives.
std::shared_ptr<RewardedAd> LocalAdNetwork::createRewardedAd(const std::string& adUnitId) {
    return std::make_shared<LocalRewardedAd>(*this, adUnitId);
}

std::shared_ptr<InterstitialAd> LocalAdNetwork::createInterstitialAd(const std::string& adUnitId) {
    return std::make_shared<LocalInterstitialAd>(*this, adUnitId);
}

// The requested position is ignored; putBanner anchors strips at the bottom centre.
std::shared_ptr<BannerView> LocalAdNetwork::createBannerView(const std::string& adUnitId, AdSize size, AdPosition) {
    return std::make_shared<LocalBannerView>(*this, adUnitId, size);
}

// ---- on screen ----

bool LocalAdNetwork::screenBusy() const {
    return static_cast<bool>(screen_);
}
GameObject* LocalAdNetwork::adScreen() const {
    return screen_.get();
}

int32_t LocalAdNetwork::bannersOnScreen() const {
    return static_cast<int32_t>(
        std::count_if(banners_.begin(), banners_.end(), [](const Banner& b) { return static_cast<bool>(b.root); }));
}

// Callers check screenBusy first, because this overwrites the current screen and its end callback
// without running it. With no scene, ended(false) runs before the call returns.
void LocalAdNetwork::openScreen(bool rewarded, bool test, std::function<void(bool)> ended) {
    Scene* scene = liveScene();
    if (!scene) {
        if (ended) ended(false);
        return;
    }
    ++adsShown_;
    // adsShown_ has already been raised, hence the minus one: the first ad takes entry 0, and with
    // three entries the fourth takes 3 % 3 = 0 again.
    const Creative& c = kCreatives[static_cast<size_t>(adsShown_ - 1) % std::size(kCreatives)];
    GameObject* root = scene->createObject(std::string(kAdScreenName));
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortOrder = kAdScreenSortOrder;
    canvas->coversBanner = true;
    addRect(*root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->addComponent<Image>()->color = {0.04f, 0.04f, 0.06f, 0.96f};  // takes every touch: the game is covered

    GameObject* creative = scene->createObject("Creative", root);
    uikit::addRect(*creative, {0, 20}, {1200, 620});
    creative->addComponent<Image>()->color = c.color;
    addLabel(*scene, *creative, "Line", c.line, 64, {1, 1, 1, 1});

    GameObject* kind = scene->createObject("Kind", root);
    addRect(*kind, {0, 1}, {0, 1}, {0, 1}, {40, -30}, {600, 80});
    addLabel(*scene, *kind, "Label", rewarded ? "Rewarded ad" : "Advertisement", 40, {0.8f, 0.8f, 0.85f, 1});
    if (test) addTestMark(*scene, *root, {0, 420}, 44);

    GameObject* count = scene->createObject("Countdown", root);
    addRect(*count, {1, 1}, {1, 1}, {1, 1}, {-40, -30}, {160, 110});
    countdown_ = addLabel(*scene, *count, "Label", std::to_string(static_cast<int>(std::ceil(config_.adSeconds))), 64,
                          {1, 1, 1, 1});

    GameObject* close = addButton(*scene, *root, kAdCloseName, "X", {880, 460}, {120, 120});
    // Completion is judged by the clock at the press, not by whether the control is visible, so a
    // press triggered before the countdown ends still counts as closed early.
    close->getComponent<Button>()->addListener([this] { closeScreen(realNow() >= screenEndsAt_); });
    // Hidden until lateFrame sees the countdown reach zero.
    close->setActive(false);
    close_ = close;
    skip_ = nullptr;
    if (rewarded) {
        GameObject* skip = addButton(*scene, *root, kAdSkipName, "Skip", {760, -440}, {320, 110});
        skip->getComponent<Button>()->addListener([this] { closeScreen(false); });
        skip_ = skip;
    }
    scene->activate(*root);
    screen_ = root;
    screenEndsAt_ = realNow() + config_.adSeconds;
    screenEnded_ = std::move(ended);
}

// Does nothing without a screen, so a second press can't report the end twice. The state is
// cleared and the callback moved to a local before it runs, so it sees screenBusy() as false and
// anything it stores for a next ad isn't wiped afterwards.
void LocalAdNetwork::closeScreen(bool completed) {
    if (!screen_) return;
    destroy(screen_.get());
    screen_ = nullptr;
    countdown_ = nullptr;
    close_ = nullptr;
    skip_ = nullptr;
    std::function<void(bool)> ended = std::move(screenEnded_);
    screenEnded_ = nullptr;
    if (ended) ended(completed);
}

float LocalAdNetwork::bannerPoints(AdSize size) const {
    UiScreen bare = uiScreen();
    // Works on a copy with no banner, as the units per point depend on the banner height; the
    // result is then the same whether or not strips are up. A height of 50 at 2.5 units per point
    // gives 50 * 2 / 2.5 = 40 points.
    bare.banner = 0;
    return static_cast<float>(size.height) * kAdSizeUnitPixels / bare.unitsPerPoint();
}

GameObject* LocalAdNetwork::putBanner(int network, AdSize size, bool test) {
    Scene* scene = liveScene();
    if (!scene) return nullptr;
    GameObject* root = scene->createObject(std::string(kAdBannerName));
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortOrder = kBannerSortOrder;
    canvas->coversBanner = true;
    GameObject* strip = scene->createObject("Strip", root);
    UiRect* stripRect = addRect(*strip, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0},
                                {static_cast<float>(size.width) * kAdSizeUnitPixels,
                                 static_cast<float>(size.height) * kAdSizeUnitPixels});
    // Entries of removed strips still count until the scene unloads, so a banner put up after a
    // hide moves on to the next creative.
    const Creative& c = kCreatives[static_cast<size_t>(banners_.size()) % std::size(kCreatives)];
    strip->addComponent<Image>()->color = c.color;
    // The font follows the banner's height within limits: a height of 10 gives 20, 30 gives 30 and
    // 90 gives 48.
    addLabel(*scene, *strip, "Line", c.line, std::clamp(size.height, 20, 48), {1, 1, 1, 1});
    if (test) {
        GameObject* mark = addTestMark(*scene, *strip, {0, 0}, 28);
        // addTestMark makes a wide mark centred in its parent; here it is shrunk and moved to the
        // strip's top left corner.
        auto* r = mark->getComponent<UiRect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 1};
        r->size = {200, 44};
    }
    scene->activate(*root);
    banners_.push_back({network, root, stripRect, size});
    fitBanners();
    return root;
}

// The game's layout learns the tallest banner on screen, and each strip is sized in window points for
// the scale the layout has with it.
void LocalAdNetwork::fitBanners() {
    // A reference, so the height set below reaches the layout; bare is a copy used only to measure
    // the scale without banners.
    UiScreen& screen = uiScreen();
    UiScreen bare = screen;
    bare.banner = 0;
    const float unitsWithout = bare.unitsPerPoint();
    // Stays 0 when the remaining entries have no root, which returns the whole screen to the game.
    float tallest = 0;
    for (const Banner& b : banners_)
        if (b.root) tallest = std::max(tallest, static_cast<float>(b.size.height) * kAdSizeUnitPixels / unitsWithout);
    screen.banner = tallest;
    // Read after screen.banner is set, so it includes the shrunken layout. For a height of 50 with
    // 2 units per point bare, tallest is 100 / 2 = 50 points; if the scale then becomes 2.2, units
    // is 1.1 and the strip is 110 high, again 110 / 2.2 = 50 points.
    const float units = screen.unitsPerPoint() / unitsWithout;
    for (Banner& b : banners_)
        if (b.strip)
            b.strip->size = {static_cast<float>(b.size.width) * kAdSizeUnitPixels * units,
                             static_cast<float>(b.size.height) * kAdSizeUnitPixels * units};
}

void LocalAdNetwork::lateFrame(Scene&) {
    const double now = realNow();
    // Answers that come due may ask for more loads; those wait for a later frame.
    for (size_t i = 0; i < pending_.size();) {
        // The index stays put after an erase because the next entry slides into its place, and due
        // callbacks keep the order they were asked in. With entries due at 1, 1.5 and 3 and a time
        // of 2, the first two move and the third stays.
        if (pending_[i].dueAt <= now) {
            due_.push_back(std::move(pending_[i]));
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (Pending& p : due_)
        if (p.then) p.then();
    due_.clear();
    // Repeated each frame because a strip can vanish without the network being told, as when a
    // banner view hides its own, and the screen's scale can change.
    if (!banners_.empty()) fitBanners();

    if (!screen_) {
        // Removed by someone else: the ad ends as if skipped, so whoever waits for it hears of it.
        if (std::function<void(bool)> ended = std::move(screenEnded_)) {
            // Emptied explicitly, since a moved-from std::function may still hold something and
            // the end would be reported again next frame.
            screenEnded_ = nullptr;
            ended(false);
        }
        return;
    }
    const double left = screenEndsAt_ - now;
    // Rounded up, so 3.2 seconds left reads 4 and the number 1 stays until the end, when the text
    // goes blank.
    if (countdown_) countdown_->text = left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "";
    if (left <= 0) {
        if (close_ && !close_->activeSelf()) close_->setActive(true);
        // Skip always reports an unfinished ad, so it goes away once the countdown is over and
        // leaves only the close control, which then reports a completed one.
        if (skip_ && skip_->activeSelf()) skip_->setActive(false);
    }
}

// The ad's objects go with the scene; nobody in the next scene waits for its end.
void LocalAdNetwork::sceneUnloading(Scene&) {
    screen_ = nullptr;
    countdown_ = nullptr;
    close_ = nullptr;
    skip_ = nullptr;
    // Must be cleared along with screen_, or the next lateFrame would find no screen and report
    // the ad as skipped. pending_ is kept: loads in progress carry on and are answered in the next
    // scene.
    screenEnded_ = nullptr;
    // The shared banner height doesn't go with the scene's objects, so it is reset here, before
    // the list that tells whether there were banners is emptied.
    if (!banners_.empty()) uiScreen().banner = 0;
    banners_.clear();
}

}  // namespace engine
