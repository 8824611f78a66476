/*
 * Gives each kind of sound its level and holds interleaved 16-bit audio under a ceiling, editing
 * the samples in place. The limiter carries its gain from one call to the next, so the blocks of
 * one stream must pass through the same object in order. In each frame it measures the loudest
 * channel first and then applies one gain to all channels, which keeps the balance between them.
 */
#include "platform/audio/Mix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine::mix {

float levelOf(synth::SoundKind kind) {
    switch (kind) {
        case synth::SoundKind::Interface: return 0.4f;
        case synth::SoundKind::Hit: return 0.55f;
        case synth::SoundKind::Pickup: return 0.55f;
        case synth::SoundKind::Event: return 0.75f;
        case synth::SoundKind::Ambient: return 0.6f;
        case synth::SoundKind::Music: return 0.7f;
    }
    return 1.0f;
}

// The release is the share of the missing gain won back per frame, about 1/6615 at 44100 Hz. The
// floor of 1000 keeps a zero or negative rate out of the division.
Limiter::Limiter(int sampleRate, float makeup)
    : release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(sampleRate, 1000))))),
      makeup_(makeup > 0 ? makeup : 1.0f) {}

void Limiter::process(int16_t* samples, size_t frames, int channels) {
    if (channels <= 0) return;
    constexpr float kFull = 32768.0f;
    const float ceiling = kCeiling * kFull;
    for (size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * static_cast<size_t>(channels);
        int loudest = 0;
        for (int c = 0; c < channels; ++c) {
            const int v = std::abs(static_cast<int>(frame[c]));
            loudest = std::max(loudest, v);
            if (v >= 32767) ++saturatedIn_;
        }
        const float peak = static_cast<float>(loudest) * makeup_;
        peakIn_ = std::max(peakIn_, peak / kFull);
        // The gain recovers towards 1 and is cut at once where this frame would pass the ceiling.
        gain_ += (1.0f - gain_) * release_;
        if (peak * gain_ > ceiling) {
            // A full-scale sample with a make-up of 2 peaks at 65534, so the gain drops to about
            // 0.445 and the sample leaves near 29163.
            gain_ = ceiling / peak;
            ++limitedFrames_;
        }
        if (gain_ >= 0.99999f && makeup_ == 1.0f) {
            peakOut_ = std::max(peakOut_, peak / kFull);
            continue;  // untouched
        }
        int outLoudest = 0;
        for (int c = 0; c < channels; ++c) {
            // Truncation towards zero keeps the result at or under the ceiling.
            const int v = static_cast<int>(static_cast<float>(frame[c]) * (makeup_ * gain_));
            frame[c] = static_cast<int16_t>(v);
            outLoudest = std::max(outLoudest, std::abs(v));
        }
        peakOut_ = std::max(peakOut_, static_cast<float>(outLoudest) / kFull);
    }
}

}  // namespace engine::mix
