// The sound, music and vibration switches of the settings canvas (the first-start settings and the
// pause menu's): each press flips one, saves it (the audio output's keys, and "Vibration On") and
// relabels the buttons in the stored language. The audio output reads its keys every frame and the
// action feedback reads the vibration key before each pulse, so a switch takes effect at once.
// Its privacy choice puts the ads consent question again and stores the answer, which the ads manager
// carries from then on.
// On the settings canvas of templates/menus.json; its buttons call ToggleSound, ToggleMusic,
// ToggleVibration and AskPrivacy.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace engine {
class Text;
}

namespace game {

class SoundToggles : public engine::Behaviour {
public:
    engine::Ref<engine::Text> SoundLabel;
    engine::Ref<engine::Text> MusicLabel;
    engine::Ref<engine::Text> VibrationLabel;
    engine::Ref<engine::Text> PrivacyLabel;  // the privacy choice, which puts the ads consent question again
    // Per language, in the order of Languages: "%s" in a format takes the state word.
    std::vector<std::string> Languages;  // "English", "Arabic", ...; the first is the fallback
    std::vector<std::string> SoundFormat, MusicFormat, VibrationFormat, OnWord, OffWord, PrivacyText;

    void describe(engine::FieldVisitor& v) override;
    void onEnable() override;
    void onFrame() override;

    void ToggleSound();
    void ToggleMusic();
    void ToggleVibration();
    void AskPrivacy();

private:
    void relabel();
    std::string shownLanguage_;
    int shownSound_ = -1, shownMusic_ = -1, shownVibration_ = -1;
    bool labelled_ = false;
};

}  // namespace game
