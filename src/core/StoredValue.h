// Reading saved progress that may have been damaged or tampered with: a stored value outside what the
// game's rules can play with is refused with one warning line naming the key, and the field keeps the
// value it had (its default or the scene's), as if the key were absent; the store is given that value
// back, so that it holds what the game plays with. NaN and the infinities are
// outside every float range. The ranges themselves are the readers' (docs/reliability.md lists them).
// Used by the behaviours that load progress on creation or on their first frame.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// Room left above every stored count and balance, so that a run's increments never reach the end of a
// 32-bit int: a billion is more than a lifetime of play.
inline constexpr int32_t kStoredCountMax = 1'000'000'000;
inline constexpr float kStoredAmountMax = 1.0e9f;

int32_t storedIntIn(std::string_view key, int32_t current, int32_t lowest, int32_t highest);
// A count the game only ever raises (a statistic, the high score): one below 0 is refused as above, one
// past the ceiling (an earlier build counted on beyond it) is kept at the ceiling, with the warning,
// instead of starting the count again from 0.
int32_t storedCount(std::string_view key, int32_t current);
float storedFloatIn(std::string_view key, float current, float lowest, float highest);

// Before a value the game raised is written: kept at the ceiling it is loaded with, so the next load
// reads it back instead of refusing it. Returns the value to write.
inline int32_t atMostCeiling(int32_t& value, int32_t highest = kStoredCountMax) {
    if (value > highest) value = highest;
    return value;
}

}  // namespace game
