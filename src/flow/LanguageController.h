// Writes the interface's fixed texts in one of the seven languages into a list of labels and remembers
// the choice. A switch steps a cursor through the labels, one label per step, and wraps it so that the
// last label of the list is never written.
// The main instance is Gf2::master->languageController, whose switches the start screen's language
// buttons call; other instances on other panels or scenes only apply the stored choice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace engine {
class Text;
}

namespace game {

class LanguageController : public engine::Behaviour {
public:
    bool isMain = false;       // outside the first arena only the main instance applies the language
    bool ControllFont = true;  // writing a text also makes it bold; without it only Japanese is set normal
    bool OnStartOnly = false;  // apply the stored language already on creation
    std::string LanguageType;  // "English", "Arabic", "France", "German", "Spain", "Italy", "Japan", or empty
    std::vector<engine::Ref<engine::Text>> Texts;  // labels to fill; the last one is never written
    std::vector<std::string> english, arabic, france, german, spain, italy, japan;  // entry i goes to Texts[i]
    int32_t SetInt1 = 0;  // the next label to write, kept in [0, Texts.size() - 2]

    void describe(engine::FieldVisitor& v) override;
    void onCreate() override;
    void onFirstFrame() override;

    // Switch the whole interface to a language and save the choice.
    void SetToEnglish();
    void SetToArabic();
    void SetToFrance();
    void SetToGerman();
    void SetToSpain();
    void SetToItaly();
    void SetToJapan();
    // Write one label of a language and move the cursor on.
    void English();
    void Arabic();
    void France();
    void German();
    void Spain();
    void Italy();
    void Japan();
    // Applies the stored language when OnStartOnly is set.
    void onStartOnly();
    void ResetInt() { SetInt1 = 0; }

    // The first of the system's preferred languages that is one of the seven (its name), or "".
    static std::string systemLanguage();

private:
    struct Language;
    static const Language* languages();
    void switchTo(const Language& language);
    void step(const Language& language);
    void applyStored();
    bool appliesOnFirstFrame();
};

}  // namespace game
