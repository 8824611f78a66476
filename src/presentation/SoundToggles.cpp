/*
 * Flips the sound, music and vibration settings in the preference store and writes their captions
 * in the stored language. Each toggle stores its new flag and then calls relabel, which also runs
 * on enable and each frame. The store is the source of truth: relabel rereads it and rewrites the
 * texts only when something differs from what it last wrote. The privacy question goes to the ad
 * consent service, whose callback stores the answer.
 */
#include "presentation/SoundToggles.h"

#include "core/PrefKeys.h"
#include "platform/EngineCalls.h"
#include "platform/ads/AdConsent.h"
#include "platform/audio/AudioSystem.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Text.h"

namespace game {

TA_REGISTER_COMPONENT(SoundToggles);

static_assert(engine::AudioSystem::kSoundOnKey == prefkeys::kSoundOn && engine::AudioSystem::kMusicOnKey == prefkeys::kMusicOn,
              "the settings write the keys the audio output reads");

namespace {

// A setting never stored counts as on, so its first toggle writes 0.
bool isOn(std::string_view key) { return engine::prefs().getInt(key, 1) != 0; }

// A list shorter than the languages falls back to its first entry: index 5 in a list of three
// gives entry 0. An empty list gives an empty string.
std::string pick(const std::vector<std::string>& list, size_t i) {
    if (i < list.size()) return list[i];
    return list.empty() ? std::string() : list.front();
}

// Only the first "%s" is replaced: "Music: %s" with "Off" gives "Music: Off". A pattern without
// one gets the word after a space.
std::string format(const std::string& pattern, const std::string& word) {
    const size_t at = pattern.find("%s");
    if (at == std::string::npos) return pattern + " " + word;
    return pattern.substr(0, at) + word + pattern.substr(at + 2);
}

}  // namespace

void SoundToggles::describe(engine::FieldVisitor& v) {
    v.field("SoundLabel", SoundLabel);
    v.field("MusicLabel", MusicLabel);
    v.field("VibrationLabel", VibrationLabel);
    v.field("PrivacyLabel", PrivacyLabel);
    v.field("Languages", Languages);
    v.field("SoundFormat", SoundFormat);
    v.field("MusicFormat", MusicFormat);
    v.field("VibrationFormat", VibrationFormat);
    v.field("OnWord", OnWord);
    v.field("OffWord", OffWord);
    v.field("PrivacyText", PrivacyText);
    v.op("ToggleSound", [this] { ToggleSound(); });
    v.op("ToggleMusic", [this] { ToggleMusic(); });
    v.op("ToggleVibration", [this] { ToggleVibration(); });
    v.op("AskPrivacy", [this] { AskPrivacy(); });
}

void SoundToggles::onEnable() {
    // Forces the captions to be written on every enable, even when language and flags match the
    // remembered ones.
    labelled_ = false;
    relabel();
}

// The language can change while the canvas is away; a look each frame it shows costs a few compares.
void SoundToggles::onFrame() { relabel(); }

void SoundToggles::ToggleSound() {
    engine::prefs().setInt(engine::AudioSystem::kSoundOnKey, isOn(engine::AudioSystem::kSoundOnKey) ? 0 : 1);
    relabel();
}

void SoundToggles::ToggleMusic() {
    engine::prefs().setInt(engine::AudioSystem::kMusicOnKey, isOn(engine::AudioSystem::kMusicOnKey) ? 0 : 1);
    relabel();
}

void SoundToggles::ToggleVibration() {
    engine::prefs().setInt(prefkeys::kVibrationOn, isOn(prefkeys::kVibrationOn) ? 0 : 1);
    relabel();
}

// The answer is stored as the player's; the ads manager carries the stored answer with its next requests.
void SoundToggles::AskPrivacy() {
    // The callback captures nothing of this component, so an answer arriving after it is destroyed
    // is still stored.
    engine::adConsent().ask([](bool personalised) { engine::prefs().setInt(prefkeys::kAdsConsent, personalised ? 1 : 0); });
}

void SoundToggles::relabel() {
    const std::string language = engine::prefs().getString(prefkeys::kSelectedLanguageType);
    const int sound = isOn(engine::AudioSystem::kSoundOnKey) ? 1 : 0;
    const int music = isOn(engine::AudioSystem::kMusicOnKey) ? 1 : 0;
    const int vibration = isOn(prefkeys::kVibrationOn) ? 1 : 0;
    if (language == shownLanguage_ && sound == shownSound_ && music == shownMusic_ && vibration == shownVibration_ &&
        labelled_)
        return;
    // One index serves all the caption lists, so they must keep the order of Languages. An
    // unlisted language keeps index 0; of duplicates the last wins.
    size_t index = 0;
    for (size_t i = 0; i < Languages.size(); ++i)
        if (Languages[i] == language) index = i;
    // The flag picks the word list and the index picks the language: sound 0 with index 1 puts
    // OffWord[1] into SoundFormat[1].
    if (SoundLabel) SoundLabel->text = format(pick(SoundFormat, index), pick(sound ? OnWord : OffWord, index));
    if (MusicLabel) MusicLabel->text = format(pick(MusicFormat, index), pick(music ? OnWord : OffWord, index));
    if (PrivacyLabel) PrivacyLabel->text = pick(PrivacyText, index);
    if (VibrationLabel)
        VibrationLabel->text = format(pick(VibrationFormat, index), pick(vibration ? OnWord : OffWord, index));
    shownLanguage_ = language;
    labelled_ = true;
    shownSound_ = sound;
    shownMusic_ = music;
    shownVibration_ = vibration;
}

}  // namespace game
