/*
 * Turns a named pattern into a strength and a duration and plays it on a game pad or, failing
 * that, on a haptic device. SdlHaptics::play() drops lost handles, opens what is missing and then
 * rumbles. Callers reach the installed back end through haptics(), which falls back to one that
 * does nothing.
 */
#include "platform/device/Haptics.h"

#include <SDL.h>

#include <algorithm>

#include "platform/log/Log.h"

namespace engine {

namespace {

class AbsentHaptics final : public Haptics {
public:
    void play(HapticPattern) override {}
};

AbsentHaptics absent;
// Not owned: haptics() dereferences it on each call, so it must stay valid until another back end
// or nullptr is installed.
Haptics* installed = nullptr;

}  // namespace

// Short enough never to blur into the next action: the ball's hurt is a tick, the bomb a thump, the end a long fade.
HapticPulse hapticPulse(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Damage:
            return {0.35f, 60};
        case HapticPattern::Bomb:
            return {1.0f, 300};
        case HapticPattern::Torus:
            return {0.6f, 150};
        case HapticPattern::Death:
            return {0.8f, 500};
    }
    // Reached only by a value outside the enum: no strength, but still 1 ms, so the duration stays
    // above zero.
    return {0.0f, 1};
}

const char* hapticPatternName(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Damage:
            return "damage";
        case HapticPattern::Bomb:
            return "bomb";
        case HapticPattern::Torus:
            return "torus";
        case HapticPattern::Death:
            return "death";
    }
    return "?";
}

struct SdlHaptics::Impl {
    bool started = false;
    SDL_GameController* pad = nullptr;
    SDL_Haptic* device = nullptr;

    void closeLost() {
        if (pad && !SDL_GameControllerGetAttached(pad)) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
        if (device && SDL_HapticOpened(SDL_HapticIndex(device)) == 0) {
            SDL_HapticClose(device);
            device = nullptr;
        }
    }
    // Searches for a pad on each call while none is held, so a pad plugged in later takes over
    // from an open haptic device. Candidates that cannot rumble are closed again.
    void open() {
        if (!pad) {
            for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i) {
                if (!SDL_IsGameController(i)) continue;
                SDL_GameController* c = SDL_GameControllerOpen(i);
                if (c && SDL_GameControllerHasRumble(c)) pad = c;
                else if (c) SDL_GameControllerClose(c);
            }
        }
        if (!pad && !device) {
            for (int i = 0; i < SDL_NumHaptics() && !device; ++i) {
                SDL_Haptic* h = SDL_HapticOpen(i);
                // SDL needs the rumble initialised on a device before SDL_HapticRumblePlay works
                // there.
                if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) device = h;
                else if (h) SDL_HapticClose(h);
            }
        }
    }
};

SdlHaptics::SdlHaptics() : impl_(std::make_unique<Impl>()) {
    impl_->started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) == 0;
    if (!impl_->started) log::info(std::string("no vibration: ") + SDL_GetError());
}

SdlHaptics::~SdlHaptics() {
    // Handles go before their subsystems, and the quit only balances an init that succeeded.
    if (impl_->pad) SDL_GameControllerClose(impl_->pad);
    if (impl_->device) SDL_HapticClose(impl_->device);
    if (impl_->started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

void SdlHaptics::play(HapticPattern pattern) {
    if (!impl_->started) return;
    impl_->closeLost();
    impl_->open();
    const HapticPulse p = hapticPulse(pattern);
    const auto ms = static_cast<Uint32>(std::max(1, p.milliseconds));
    if (impl_->pad) {
        // The low-frequency motor carries the weight, the high one the edge.
        const auto low = static_cast<Uint16>(std::clamp(p.strength, 0.0f, 1.0f) * 0xffff);
        // Damage at 0.35 gives low 22937 and high 0.21 of the range, 13762.
        const auto high = static_cast<Uint16>(std::clamp(p.strength * 0.6f, 0.0f, 1.0f) * 0xffff);
        SDL_GameControllerRumble(impl_->pad, low, high, ms);
    } else if (impl_->device) {
        SDL_HapticRumblePlay(impl_->device, std::clamp(p.strength, 0.0f, 1.0f), ms);
    }
}

Haptics& haptics() {
    return installed ? *installed : absent;
}

void installHaptics(Haptics* backEnd) {
    installed = backEnd;
}

}  // namespace engine
