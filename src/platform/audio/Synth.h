// The game's sound effects, made from sines, squares and noise with envelopes and pitch sweeps instead
// of sample files, and the conversion of those samples to whatever PCM layout the audio device runs.
// Called by the AudioSystem once at start; tests call it directly to check the clips themselves.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine::synth {

// What a clip is for, which sets its level in the mix (platform/audio/Mix.h).
enum class SoundKind {
    Interface,  // buttons, the pause, purchases and refusals, the coin counter
    Hit,        // taps, hits and the ball hurt: many a second in a busy run
    Pickup,     // coins, first aid, upgrades
    Event,      // the big moments: a cube's death, the torus, the bomb, game over, a new arena
    Ambient,    // the standing ring's hum
    Music,      // the arenas' loops
};

struct ClipInfo {
    std::string_view name;         // what a SoundSource's `clip` field names
    float seconds;                 // [s] length of the clip; SoundSource::length in the data matches it
    bool loops;                    // made to repeat without a seam (whole periods, no fades)
    std::string_view description;  // for docs/audio.md and the tools
    SoundKind kind = SoundKind::Event;
};

// Every clip the game can play, in a fixed order.
std::span<const ClipInfo> catalogue();
// nullptr for a name the synthesiser does not make.
const ClipInfo* findClip(std::string_view name);

// The clip as mono 16-bit samples at sampleRate (8000..192000 Hz); empty for an unknown name or a rate
// out of range. The same name and rate always give the same samples (noise is seeded by the name).
// Peaks stay below full scale and one-shot clips fade in and out, so nothing clips or clicks.
std::vector<int16_t> render(std::string_view name, int sampleRate);

// Sample layouts an audio device may run at.
enum class PcmEncoding { U8, S8, S16LE, S16BE, S32LE, S32BE, F32LE, F32BE };

struct PcmFormat {
    int channels = 2;  // interleaved, 1..8; every channel gets the same mono signal
    PcmEncoding encoding = PcmEncoding::S16LE;
};

int bytesPerSample(PcmEncoding encoding);

// Mono 16-bit samples laid out as the device expects them (what Mix_QuickLoad_RAW takes as is).
std::vector<uint8_t> encode(std::span<const int16_t> mono, const PcmFormat& format);

}  // namespace engine::synth
