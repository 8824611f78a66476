// Short vibrations that answer what happens to the player: the ball hurt, the bomb, the torus firing,
// the end of a run. The game names a pattern; the back end makes it felt: a game pad's rumble or a
// haptic device on the desktop, the phone's vibrator on Android (SDL's haptic device there).
// The program installs SdlHaptics in a windowed run; tests install a recorder; without one nothing is
// felt. The action feedback plays the patterns, and only while the player's vibration switch is on.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

enum class HapticPattern { Damage, Bomb, Torus, Death };

// One pattern as the motors play it.
struct HapticPulse {
    float strength;        // 0..1 of the motor's strongest
    int32_t milliseconds;  // [ms] > 0
};

HapticPulse hapticPulse(HapticPattern pattern);
const char* hapticPatternName(HapticPattern pattern);

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void play(HapticPattern pattern) = 0;
};

// Rumbles the first game pad that can, else the first haptic device with a rumble (on a phone, its
// vibrator). Opens them on first use and again after one is unplugged; none at all plays nothing.
class SdlHaptics final : public Haptics {
public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;
    void play(HapticPattern pattern) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

Haptics& haptics();
// nullptr restores the absent back end. The caller keeps the back end alive while installed.
void installHaptics(Haptics* backEnd);

}  // namespace engine
