// The texts of the platform's own screens (the game service's, the consent question) in the language
// the player chose, as a phone's services speak the phone's language: one row per language, looked up
// by the stored "Selected Language Type" each time a screen opens, the screen's English otherwise.
// Used by the program's service set-up (OnlineServices.cpp, AdServices.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/store/PrefStore.h"

namespace app {

template <class Texts>
struct LanguageRow {
    std::string_view language;  // as stored: "Arabic", "France", ...
    Texts texts;
};

template <class Texts, size_t N>
Texts inChosenLanguage(const LanguageRow<Texts> (&rows)[N]) {
    const std::string language = engine::prefs().getString(game::prefkeys::kSelectedLanguageType);
    for (const LanguageRow<Texts>& row : rows)
        if (row.language == language) return row.texts;
    return {};
}

}  // namespace app
