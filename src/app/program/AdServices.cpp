/*
 * Builds the local ad network and consent service from the settings and installs them for the
 * game. The functions above the class translate settings into configuration; the constructor feeds
 * them to its two members, then publishes pointers to those members, and the destructor withdraws
 * them. The network also has to run as an engine system, which attach and detach handle
 * separately. Run seeds pass through networkSeed both at construction and in reseed, so the same
 * run seed leads to the same network seed.
 */
#include "app/program/AdServices.h"

#include <algorithm>
#include <sstream>

#include "app/program/ChosenLanguage.h"
#include "core/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/store/PrefStore.h"

namespace app {

namespace {

// Splits at commas, trims spaces and drops empty items: "a, b,,c " gives a, b and c.
std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        // For an item of spaces only, the search returns npos and the whole item is erased. The
        // next line then gets npos + 1, which wraps to 0, and erases from the start of an already
        // empty string.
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
    // Each value falls back to the one the configuration was created with, so a setting left out
    // keeps the network's own default.
    c.loadDelaySeconds = static_cast<float>(s.getNumber("local_ads.load_delay_seconds", c.loadDelaySeconds));
    c.fillRate = static_cast<float>(s.getNumber("local_ads.fill_rate", c.fillRate));
    c.errorRate = static_cast<float>(s.getNumber("local_ads.error_rate", c.errorRate));
    c.adSeconds = static_cast<float>(s.getNumber("local_ads.ad_seconds", c.adSeconds));
    c.rewardAmount = s.getNumber("local_ads.reward_amount", c.rewardAmount);
    c.rewardType = s.getString("local_ads.reward_type", c.rewardType);
    // Asked for by presence, not by content: a setting that is there but empty replaces the
    // default list with an empty one, while a missing setting leaves the default alone.
    if (s.has("local_ads.placements")) c.placements = commaList(s.getString("local_ads.placements"));
    if (s.has("local_ads.rewarded_placements"))
        c.rewardedPlacements = commaList(s.getString("local_ads.rewarded_placements"));
    // The network's sample ad units are its test ads.
    const engine::AdIds ids = adIdsFrom(s);
    // A test unit left empty in the settings is not listed, so an empty id never counts as a test
    // ad.
    for (const std::string* id : {&ids.testRewarded, &ids.testInterstitial, &ids.testBanner})
        if (!id->empty()) c.testAdUnits.push_back(*id);
    // XOR with a constant maps different run seeds to different network seeds and stays
    // repeatable: run seed 0 gives 0xad5eed, run seed 1 gives 0xad5eec.
    c.seed = networkSeed(seed);
    return c;
}

namespace {
// The consent question in the language the player chose, as the consent SDK speaks the phone's.
// Arabic in reading order, like every text of the game (the UI joins its letters and draws it from the
// right); its question keeps the three lines it was written in.
engine::AdConsentTexts adConsentTexts() {
    // The texts are filled by position: the question, the personalised choice, the other choice.
    // The language names must match the stored setting exactly, so "France" is a key here and not
    // a text to correct. The Japanese question holds invisible zero-width spaces, which mark where
    // a line may break.
    static const LanguageRow<engine::AdConsentTexts> kRows[] = {
        {"Arabic", {"الإعلانات تبقي هذه اللعبة مجانية.\nهل تسمح لشبكات الإعلانات باستخدام بيانات هذا الجهاز\nلاختيار الإعلانات التي تراها؟", "إعلانات مخصصة", "إعلانات غير مخصصة"}},
        {"France", {"Les publicités financent ce jeu. Les régies publicitaires peuvent-elles utiliser les données de cet appareil pour choisir les publicités que vous voyez ?", "Publicités personnalisées", "Publicités non personnalisées"}},
        {"German", {"Werbung hält dieses Spiel kostenlos. Dürfen die Werbenetzwerke Daten dieses Geräts nutzen, um die Werbung für dich auszuwählen?", "Personalisierte Werbung", "Nicht personalisierte Werbung"}},
        {"Spain", {"Los anuncios mantienen este juego gratis. ¿Pueden las redes publicitarias usar datos de este dispositivo para elegir los anuncios que ves?", "Anuncios personalizados", "Anuncios no personalizados"}},
        {"Italy", {"La pubblicità rende gratuito questo gioco. Le reti pubblicitarie possono usare i dati di questo dispositivo per scegliere gli annunci che vedi?", "Annunci personalizzati", "Annunci non personalizzati"}},
        {"Japan", {"広告のおかげで​このゲームは​無料です。広告ネットワークが​この端末の​データを使って​表示する広告を​選んでも​よいですか？", "パーソナライズ広告", "非パーソナライズ広告"}},
    };
    // A language without a row, English included, yields default-made texts.
    return inChosenLanguage(kRows);
}
}  // namespace

engine::LocalAdConsentConfig adConsentConfigFrom(const Settings& s, bool windowed) {
    engine::LocalAdConsentConfig c;
    // The function itself is handed over, not its result, so the texts can follow a language
    // chosen after this configuration was made.
    c.texts = adConsentTexts;
    c.required = s.getBool("consent.required", c.required);
    // "ui" asks the player; "personalised" and "non_personalised" answer at once. Without a window,
    // "headless_answer" decides.
    const std::string prompt = s.getString("consent.prompt", "ui");
    // With a window and prompt "non_personalised", that is the answer and no question shows. With
    // a window and "ui", the question shows. Without a window, the prompt setting is passed over
    // and headless_answer decides, personalised if it is not set.
    const std::string answer = windowed && prompt != "ui" ? prompt : s.getString("consent.headless_answer", "personalised");
    c.showPrompt = windowed && prompt == "ui";
    // Only the exact text "non_personalised" gives the non-personalised answer; every other text
    // counts as personalised.
    c.autoPersonalised = answer != "non_personalised";
    return c;
}

void AdServices::reseed(uint64_t seed) { network.reseed(networkSeed(seed)); }

// Keeps a reference to the settings for setWindowed, so they must outlive this object.
AdServices::AdServices(const Settings& settings, uint64_t seed, bool windowed)
    : network(localAdNetworkConfigFrom(settings, seed)), consent(adConsentConfigFrom(settings, windowed)), settings_(settings) {
    engine::setAdIds(adIdsFrom(settings));
    // One network serves as both clients, so the two share its configuration and its sequence of
    // draws.
    engine::installFirstAdClient(&network);
    engine::installSecondAdClient(&network);
    engine::installAdConsent(&consent);
}

// Runs before the members are destroyed, so the installed pointers are cleared while the network
// and consent still exist.
AdServices::~AdServices() {
    engine::installAdConsent(nullptr);
    engine::installFirstAdClient(nullptr);
    engine::installSecondAdClient(nullptr);
}

// The configuration is worked out anew because the prompt depends on the setting as well as the
// window: true shows the question only when consent.prompt is "ui", and false never does.
void AdServices::setWindowed(bool windowed) { consent.setPromptMode(adConsentConfigFrom(settings_, windowed).showPrompt); }

// The engine is given a pointer to a member, and the destructor does not take it back; the owner
// calls detach while both objects still exist.
void AdServices::attach(engine::Engine& engine) {
    engine.addSystem(&network);
}
void AdServices::detach(engine::Engine& engine) {
    engine.removeSystem(&network);
}

}  // namespace app
