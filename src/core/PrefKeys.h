// Every key the game keeps in the preference store, spelled once so that a reader and a writer can
// never drift apart by a letter or a trailing space. Each key is always read and written with the type
// noted beside it.
// Header only; the behaviours that load and save progress use these names with engine::prefs().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game::prefkeys {

// Death panel and run start.
inline constexpr std::string_view kHighScore = "HighScore";                   // int: best score reached
inline constexpr std::string_view kGetFreeCoinsValue = "Get FreeCoins Value"; // float: runs toward the free-coins offer

// Player stats and shop.
inline constexpr std::string_view kCoins = "Coins";                                        // int: coin balance
inline constexpr std::string_view kPlayerDamage = "PlayerDamage";                          // int: damage of one tap
inline constexpr std::string_view kUpgradePricePlayerDamage = "UpgradePrice_PlayerDamage"; // int: next damage upgrade
inline constexpr std::string_view kUpgradePriceBaseHealth = "UpgradePrice_BaseHealth";     // int: next health upgrade
inline constexpr std::string_view kMaxStartHealth = "MaxStartHealth";                      // float: health at run start

// Health bar: the buy-button layout, 0 = right, 1 = left.
inline constexpr std::string_view kSwitchPricesImagesPosNum = "SwitchPricesImagesPosNum";  // int

// Language: "English", "Arabic", "France", "German", "Spain", "Italy" or "Japan".
inline constexpr std::string_view kSelectedLanguageType = "Selected Language Type";  // text

// Arena changes; non-zero switches the change off. Only the remote control writes them.
inline constexpr std::string_view kWorld24 = "World_24";    // int: no change to the second arena at Round 10
inline constexpr std::string_view kWorld500 = "World_500";  // int: no change to the third arena at Round 20

// Pause menu and graphics settings.
inline constexpr std::string_view kQualityIntData = "Quality Int Data";                        // int: 0 low, else high
inline constexpr std::string_view kIsOnStartQualityIntData = "isOnStart Quality Int Data";     // int: 1 shows settings at start
inline constexpr std::string_view kIsOnStartQualityIntData2 = "isOnStart Quality Int Data 2";  // int: 0 asks for an ad on confirm

// Lifetime statistics (all int).
inline constexpr std::string_view kStatisticsPlayTimes = "Statistics Data 0";
inline constexpr std::string_view kStatisticsLoses = "Statistics Data 1";
inline constexpr std::string_view kStatisticsTotalEarnedCoins = "Statistics Data 2";
inline constexpr std::string_view kStatisticsTorusActiveTimes = "Statistics Data 3";
inline constexpr std::string_view kStatisticsTorus2ActiveTimes = "Statistics Data 4";
inline constexpr std::string_view kStatisticsBombActiveTimes = "Statistics Data 5";
// Cubes destroyed per enemy type: this prefix, with its trailing space, then the decimal type index.
inline constexpr std::string_view kStatisticsTypePrefix = "Statistics Data_1 ";

// "Statistics Data_1 7" for type 7 (int). One key per enemy type; adding a type adds a key.
inline std::string statisticsTypeKey(int32_t enemyType) {
    std::string key(kStatisticsTypePrefix);
    key += std::to_string(enemyType);
    return key;
}

// Tutorial: 1 while it still has to run.
inline constexpr std::string_view kTutorialIsEnabled = "TutorialController_isEnabled";  // int

// Ads.
inline constexpr std::string_view kIsTestAdInt = "isTestAdInt_";                              // int: test-ads switch presses
inline constexpr std::string_view kAdsIsEnabledMaster = "zuboAdsManager.isEnabledMaster";     // int: 1 ads on, 0 removed
inline constexpr std::string_view kFalseBanner = "False Banner";                              // float: non-zero hides the banner

// Sound switches of the settings canvas (int, 1 on when absent); the audio output reads them.
inline constexpr std::string_view kSoundOn = "Sound On";
inline constexpr std::string_view kMusicOn = "Music On";
// The vibration switch beside them (int, 1 on when absent); the feedback reads it before each pulse.
inline constexpr std::string_view kVibrationOn = "Vibration On";

// The player's answer to the ads consent question (int): absent = not asked yet, 1 = personalised ads,
// 0 = non-personalised ads only. No ad is asked for while the question waits.
inline constexpr std::string_view kAdsConsent = "Ads Consent";

// Game-service reports that the service refused, kept until it takes them (int). The best high score
// whose report failed (absent or -1: none), and 1 while the dark-cubes achievement waits (0: none).
inline constexpr std::string_view kUnsentHighScore = "Unsent High Score";
inline constexpr std::string_view kUnsentAchievement = "Unsent Achievement";

enum class PrefType { Int, Float, Text };

// Every fixed key with the type it is always used with; the per-type statistics keys (ints) come on top.
struct KeyEntry {
    std::string_view key;
    PrefType type;
};
inline constexpr KeyEntry kKeyTable[] = {
    {kHighScore, PrefType::Int},
    {kGetFreeCoinsValue, PrefType::Float},
    {kCoins, PrefType::Int},
    {kPlayerDamage, PrefType::Int},
    {kUpgradePricePlayerDamage, PrefType::Int},
    {kUpgradePriceBaseHealth, PrefType::Int},
    {kMaxStartHealth, PrefType::Float},
    {kSwitchPricesImagesPosNum, PrefType::Int},
    {kSelectedLanguageType, PrefType::Text},
    {kWorld24, PrefType::Int},
    {kWorld500, PrefType::Int},
    {kQualityIntData, PrefType::Int},
    {kIsOnStartQualityIntData, PrefType::Int},
    {kIsOnStartQualityIntData2, PrefType::Int},
    {kStatisticsPlayTimes, PrefType::Int},
    {kStatisticsLoses, PrefType::Int},
    {kStatisticsTotalEarnedCoins, PrefType::Int},
    {kStatisticsTorusActiveTimes, PrefType::Int},
    {kStatisticsTorus2ActiveTimes, PrefType::Int},
    {kStatisticsBombActiveTimes, PrefType::Int},
    {kTutorialIsEnabled, PrefType::Int},
    {kIsTestAdInt, PrefType::Int},
    {kAdsIsEnabledMaster, PrefType::Int},
    {kFalseBanner, PrefType::Float},
    {kSoundOn, PrefType::Int},
    {kMusicOn, PrefType::Int},
    {kVibrationOn, PrefType::Int},
    {kAdsConsent, PrefType::Int},
    {kUnsentHighScore, PrefType::Int},
    {kUnsentAchievement, PrefType::Int},
};

// The type of a fixed or per-type statistics key. nullopt for a key the game does not fix (remote
// values carry their own names in scene data).
inline std::optional<PrefType> typeOf(std::string_view key) {
    for (const KeyEntry& e : kKeyTable)
        if (e.key == key) return e.type;
    if (key.size() > kStatisticsTypePrefix.size() && key.substr(0, kStatisticsTypePrefix.size()) == kStatisticsTypePrefix) {
        std::string_view digits = key.substr(kStatisticsTypePrefix.size());
        bool allDigits = true;
        for (char c : digits) allDigits &= c >= '0' && c <= '9';
        if (allDigits) return PrefType::Int;
    }
    return std::nullopt;
}

inline const char* typeName(PrefType t) { return t == PrefType::Int ? "int" : t == PrefType::Float ? "float" : "text"; }

}  // namespace game::prefkeys
