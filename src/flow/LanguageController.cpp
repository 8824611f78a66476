#include "flow/LanguageController.h"

#include <algorithm>
#include <cctype>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "platform/EngineCalls.h"
#include "platform/device/SystemLocales.h"
#include "platform/scene/Scene.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

TA_REGISTER_COMPONENT(LanguageController);

LanguageController* Gf2::language() { return Gf2::master ? Gf2::master->languageController.get() : nullptr; }

void Gf::connectLanguageButtons() {
    // In the order of the buttons.
    using Switch = void (LanguageController::*)();
    static constexpr Switch kLanguageSwitches[] = {
        &LanguageController::SetToEnglish, &LanguageController::SetToArabic, &LanguageController::SetToFrance,
        &LanguageController::SetToJapan,   &LanguageController::SetToGerman, &LanguageController::SetToSpain,
        &LanguageController::SetToItaly,
    };
    for (size_t i = 0; i < LanguageButton.size() && i < std::size(kLanguageSwitches); ++i) {
        if (!LanguageButton[i]) continue;
        engine::Ref<Gf2> registry = gf2;
        const Switch toLanguage = kLanguageSwitches[i];
        LanguageButton[i]->addListener([registry, toLanguage] {
            if (registry && registry->languageController) (registry->languageController.get()->*toLanguage)();
        });
    }
}

namespace {
constexpr int kFirstArena = 0;
constexpr int kLanguageCount = 7;
}  // namespace

// One row of the language table: the stored name, its texts, and whether its labels are set to the
// normal style even when the font is not controlled (the Japanese glyphs have no bold face).
struct LanguageController::Language {
    const char* name;
    std::vector<std::string> LanguageController::*texts;
    bool normalStyle;
};

// In the order a stored name is compared.
const LanguageController::Language* LanguageController::languages() {
    using L = LanguageController;
    static const Language table[] = {
        {"English", &L::english, false}, {"Arabic", &L::arabic, false}, {"France", &L::france, false},
        {"German", &L::german, false},   {"Spain", &L::spain, false},   {"Italy", &L::italy, false},
        {"Japan", &L::japan, true},
    };
    return table;
}

void LanguageController::describe(engine::FieldVisitor& v) {
    v.field("isMain", isMain);
    v.field("ControllFont", ControllFont);
    v.field("OnStartOnly", OnStartOnly);
    v.field("LanguageType", LanguageType);
    v.field("Texts", Texts);
    v.field("english", english);
    v.field("arabic", arabic);
    v.field("france", france);
    v.field("german", german);
    v.field("spain", spain);
    v.field("italy", italy);
    v.field("japan", japan);
    v.field("SetInt1", SetInt1);
    v.op("SetToEnglish", [this] { SetToEnglish(); });
    v.op("SetToArabic", [this] { SetToArabic(); });
    v.op("SetToFrance", [this] { SetToFrance(); });
    v.op("SetToGerman", [this] { SetToGerman(); });
    v.op("SetToSpain", [this] { SetToSpain(); });
    v.op("SetToItaly", [this] { SetToItaly(); });
    v.op("SetToJapan", [this] { SetToJapan(); });
    v.op("English", [this] { English(); });
    v.op("Arabic", [this] { Arabic(); });
    v.op("France", [this] { France(); });
    v.op("German", [this] { German(); });
    v.op("Spain", [this] { Spain(); });
    v.op("Italy", [this] { Italy(); });
    v.op("Japan", [this] { Japan(); });
    v.op("ResetInt", [this] { ResetInt(); });
}

// The first of the system's preferred languages that the game speaks, by its ISO 639 code; "" for none.
std::string LanguageController::systemLanguage() {
    static constexpr struct {
        const char* code;
        int row;  // into languages()
    } kCodes[] = {{"en", 0}, {"ar", 1}, {"fr", 2}, {"de", 3}, {"es", 4}, {"it", 5}, {"ja", 6}};
    for (const engine::SystemLocale& locale : engine::systemLocales().preferred()) {
        std::string code = locale.language;
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const auto& row : kCodes)
            if (code == row.code) return languages()[row.row].name;
    }
    return {};
}

bool LanguageController::appliesOnFirstFrame() {
    return scene().buildIndex() == kFirstArena || isMain;
}

void LanguageController::onCreate() {
    LanguageType = engine::prefs().getString(prefkeys::kSelectedLanguageType);
    // Nothing chosen yet: the player's system language, where the game has it, is taken as if its
    // button had been pressed on the first frame. It is stored at once, so that everything that reads
    // the choice before then (the sign-in prompt, the sound switches) already speaks it. A stored
    // choice always wins; with no match the texts stay English and nothing is stored for them.
    if (LanguageType.empty() && appliesOnFirstFrame()) {
        LanguageType = systemLanguage();
        if (!LanguageType.empty()) engine::prefs().setString(prefkeys::kSelectedLanguageType, LanguageType);
    }
    onStartOnly();
}

void LanguageController::onFirstFrame() {
    if (!appliesOnFirstFrame()) return;
    applyStored();
    engine::prefs().setString(prefkeys::kSelectedLanguageType, LanguageType);
}

void LanguageController::onStartOnly() {
    if (OnStartOnly) applyStored();
}

void LanguageController::applyStored() {
    const Language* table = languages();
    for (int i = 0; i < kLanguageCount; ++i)
        if (LanguageType == table[i].name) {
            switchTo(table[i]);
            return;
        }
}

void LanguageController::switchTo(const Language& language) {
    LanguageType = language.name;
    // One step per label but the last: from any cursor the same labels get the same texts.
    for (size_t i = 1; i < Texts.size(); ++i) step(language);
    engine::prefs().setString(prefkeys::kSelectedLanguageType, LanguageType);
}

void LanguageController::step(const Language& language) {
    // A cursor outside 0 to Texts.Length - 2 (scene data, a list that got shorter) would never meet the
    // wrap below and every later switch would write nothing: it wraps into the writable labels.
    const int32_t writable = std::max<int32_t>(1, static_cast<int32_t>(Texts.size()) - 1);
    if (SetInt1 < 0 || SetInt1 >= writable) SetInt1 = ((SetInt1 % writable) + writable) % writable;
    const size_t at = static_cast<size_t>(SetInt1);
    if (at < Texts.size() && Texts[at]) {
        engine::Text& label = *Texts[at];
        const std::vector<std::string>& texts = this->*language.texts;
        // A short array leaves the label as the scene wrote it.
        if (at < texts.size()) label.text = texts[at];
        if (ControllFont)
            label.bold = true;
        else if (language.normalStyle)
            label.bold = false;
    }
    SetInt1 += 1;
    LanguageType = language.name;
    engine::prefs().setString(prefkeys::kSelectedLanguageType, LanguageType);
    if (static_cast<size_t>(SetInt1) + 1 == Texts.size()) SetInt1 = 0;
}

void LanguageController::SetToEnglish() {
    switchTo(languages()[0]);
}
void LanguageController::SetToArabic() {
    switchTo(languages()[1]);
}
void LanguageController::SetToFrance() {
    switchTo(languages()[2]);
}
void LanguageController::SetToGerman() {
    switchTo(languages()[3]);
}
void LanguageController::SetToSpain() {
    switchTo(languages()[4]);
}
void LanguageController::SetToItaly() {
    switchTo(languages()[5]);
}
void LanguageController::SetToJapan() {
    switchTo(languages()[6]);
}
void LanguageController::English() {
    step(languages()[0]);
}
void LanguageController::Arabic() {
    step(languages()[1]);
}
void LanguageController::France() {
    step(languages()[2]);
}
void LanguageController::German() {
    step(languages()[3]);
}
void LanguageController::Spain() {
    step(languages()[4]);
}
void LanguageController::Italy() {
    step(languages()[5]);
}
void LanguageController::Japan() {
    step(languages()[6]);
}

}  // namespace game
