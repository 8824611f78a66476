// The languages the player's system prefers, most preferred first: a phone's language list, a desktop's
// LANGUAGE and LANG. Each is an ISO 639 language code with an optional ISO 3166 country ("ja", "JP").
// The program installs the system's answer (SdlSystemLocales); tests install their own; without one the
// list is empty. The language controller asks it once, on a start that has no language stored.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct SystemLocale {
    std::string language;  // "en", "ja", ...; never empty
    std::string country;   // "US", "JP", ... or ""
};

class SystemLocales {
public:
    virtual ~SystemLocales() = default;
    virtual std::vector<SystemLocale> preferred() = 0;
};

// What SDL reads from the system (SDL_GetPreferredLocales); may be slow, so it is asked only when needed.
class SdlSystemLocales final : public SystemLocales {
public:
    std::vector<SystemLocale> preferred() override;
};

SystemLocales& systemLocales();
// nullptr restores the absent list. The caller keeps the source alive while installed.
void installSystemLocales(SystemLocales* source);

}  // namespace engine
