// The sound and music switches of the settings canvas (the first-start settings and the pause menu's):
// each press flips one, saves it under the audio output's keys and relabels the buttons in the stored
// language. The audio output reads the keys every frame, so a switch sounds at once.
// On the settings canvas of templates/menus.json; its two buttons call ToggleSound and ToggleMusic.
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
    // Per language, in the order of Languages: "%s" in a format takes the state word.
    std::vector<std::string> Languages;  // "English", "Arabic", ...; the first is the fallback
    std::vector<std::string> SoundFormat, MusicFormat, OnWord, OffWord;

    void describe(engine::FieldVisitor& v) override;
    void onEnable() override;
    void onFrame() override;

    void ToggleSound();
    void ToggleMusic();

private:
    void relabel();
    std::string shownLanguage_;
    int shownSound_ = -1, shownMusic_ = -1;
    bool labelled_ = false;
};

}  // namespace game
