#include "app/program/AdServices.h"

#include <algorithm>
#include <sstream>

#include "platform/Engine.h"

namespace app {

namespace {

std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

}  // namespace

engine::AdIds adIdsFrom(const Settings& s) {
    engine::AdIds ids;
    ids.playStoreGameId = s.getString("ads.play_store_game_id");
    ids.appStoreGameId = s.getString("ads.app_store_game_id");
    ids.rewarded = s.getString("ads.rewarded_ad_unit");
    ids.interstitial = s.getString("ads.interstitial_ad_unit");
    ids.banner = s.getString("ads.banner_ad_unit");
    ids.testRewarded = s.getString("ads.test_rewarded_ad_unit");
    ids.testInterstitial = s.getString("ads.test_interstitial_ad_unit");
    ids.testBanner = s.getString("ads.test_banner_ad_unit");
    return ids;
}

namespace {
// The network draws from a sequence of its own, so that ads asked for do not shift the game's.
uint64_t networkSeed(uint64_t runSeed) { return runSeed ^ 0xad5eedull; }
}  // namespace

engine::LocalAdNetworkConfig localAdNetworkConfigFrom(const Settings& s, uint64_t seed) {
    engine::LocalAdNetworkConfig c;
    c.loadDelaySeconds = static_cast<float>(s.getNumber("local_ads.load_delay_seconds", c.loadDelaySeconds));
    c.fillRate = static_cast<float>(s.getNumber("local_ads.fill_rate", c.fillRate));
    c.errorRate = static_cast<float>(s.getNumber("local_ads.error_rate", c.errorRate));
    c.adSeconds = static_cast<float>(s.getNumber("local_ads.ad_seconds", c.adSeconds));
    c.rewardAmount = s.getNumber("local_ads.reward_amount", c.rewardAmount);
    c.rewardType = s.getString("local_ads.reward_type", c.rewardType);
    if (s.has("local_ads.placements")) c.placements = commaList(s.getString("local_ads.placements"));
    if (s.has("local_ads.rewarded_placements"))
        c.rewardedPlacements = commaList(s.getString("local_ads.rewarded_placements"));
    // The network's sample ad units are its test ads.
    const engine::AdIds ids = adIdsFrom(s);
    for (const std::string* id : {&ids.testRewarded, &ids.testInterstitial, &ids.testBanner})
        if (!id->empty()) c.testAdUnits.push_back(*id);
    c.seed = networkSeed(seed);
    return c;
}

void AdServices::reseed(uint64_t seed) { network.reseed(networkSeed(seed)); }

AdServices::AdServices(const Settings& settings, uint64_t seed) : network(localAdNetworkConfigFrom(settings, seed)) {
    engine::setAdIds(adIdsFrom(settings));
    engine::installFirstAdClient(&network);
    engine::installSecondAdClient(&network);
}

AdServices::~AdServices() {
    engine::installFirstAdClient(nullptr);
    engine::installSecondAdClient(nullptr);
}

void AdServices::attach(engine::Engine& engine) {
    engine.addSystem(&network);
}
void AdServices::detach(engine::Engine& engine) {
    engine.removeSystem(&network);
}

}  // namespace app
