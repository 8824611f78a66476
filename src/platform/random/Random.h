// The game's one random source: a seeded PCG32 generator, so the same seed and inputs give the same run
// on every machine (std's distributions differ between standard libraries).
// Owned by the Engine and reseeded at start; game logic draws through engine::random().
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);

    // Uniform integer in [minInclusive, maxExclusive); equal bounds give the lower bound, and so does
    // an upper bound below the lower one (nothing to draw from).
    int32_t range(int32_t minInclusive, int32_t maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float rangeFloat(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1).
    float value();
    uint32_t nextU32();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace engine
