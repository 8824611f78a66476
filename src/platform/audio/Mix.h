// The mix: a level per kind of sound, and the limiter on the master bus that keeps the sum of every
// voice under full scale. The AudioSystem multiplies each voice by its clip's kind level and runs the
// limiter over what the mixer made, just before the device gets it; tests call both directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio/Synth.h"

namespace engine::mix {

// The share of full level a clip of this kind plays at (before its source's volume and the master
// volume): the frequent sounds sit lower than the rare big moments, and the interface sits below the
// torus it buys. In (0, 1].
float levelOf(synth::SoundKind kind);

// The voices are mixed at this share of their level, so that the mixer's own 16-bit sum (which
// saturates) has room for several loud sounds at once; the limiter gives the level back.
inline constexpr float kBusHeadroom = 0.5f;

// A peak limiter on interleaved 16-bit frames, with a make-up gain applied first (the inverse of the
// headroom the voices were mixed with). A frame whose loudest channel would pass the ceiling
// has the gain cut at once to bring it to the ceiling (no overshoot, so no sample ever reaches full
// scale); the gain then recovers over `kReleaseSeconds`, so a loud moment is turned down smoothly
// instead of clipped. Below the ceiling with the gain recovered, samples pass unchanged.
class Limiter {
public:
    static constexpr float kCeiling = 0.89f;        // of full scale: about -1 dBFS
    static constexpr float kReleaseSeconds = 0.15f;  // [s] for the gain to win back about two thirds

    explicit Limiter(int sampleRate = 44100, float makeup = 1.0f);
    void process(int16_t* samples, size_t frames, int channels);

    float gain() const { return gain_; }
    // Since the start: the loudest sample that came in (after the make-up gain, so above 1 where it was
    // turned down) and that went out, of full scale; the samples that
    // came in at full scale already (the mixer's own sum saturated), and the frames turned down.
    float peakIn() const { return peakIn_; }
    float peakOut() const { return peakOut_; }
    int64_t saturatedIn() const { return saturatedIn_; }
    int64_t limitedFrames() const { return limitedFrames_; }

private:
    float release_;
    float makeup_;
    float gain_ = 1.0f;
    float peakIn_ = 0, peakOut_ = 0;
    int64_t saturatedIn_ = 0, limitedFrames_ = 0;
};

}  // namespace engine::mix
