#include "platform/device/SystemLocales.h"

#include <SDL.h>

namespace engine {

namespace {

class AbsentSystemLocales final : public SystemLocales {
public:
    std::vector<SystemLocale> preferred() override { return {}; }
};

AbsentSystemLocales absent;
SystemLocales* installed = nullptr;

}  // namespace

// SDL reads the system without being initialised (on Linux the environment, on Android the
// configuration's locale list).
std::vector<SystemLocale> SdlSystemLocales::preferred() {
    std::vector<SystemLocale> out;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return out;
    for (const SDL_Locale* l = list; l->language; ++l) {
        if (!*l->language) continue;
        out.push_back({l->language, l->country ? l->country : ""});
    }
    SDL_free(list);
    return out;
}

SystemLocales& systemLocales() {
    return installed ? *installed : absent;
}

void installSystemLocales(SystemLocales* source) {
    installed = source;
}

}  // namespace engine
