/*
 * Reads a number from the preference store and lets it through only if it lies in a closed range.
 * Both range readers take the same path: an absent key yields the caller's value and writes
 * nothing, while a refused value is logged by refuse and then overwritten with the caller's.
 * storedCount only adjusts that fallback before it joins the int path.
 */
#include "core/StoredValue.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/EngineCalls.h"
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"

namespace game {

namespace {

// NaN and the infinities are spelled out by hand; finite values get the shortest decimal that
// reads back as the same float.
std::string floatText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

void refuse(std::string_view key, const std::string& value, const std::string& lowest, const std::string& highest,
            const std::string& kept) {
    engine::log::warning("saved value '" + std::string(key) + "' = " + value + " is outside " + lowest + " to " +
                         highest + "; keeping " + kept);
}

}  // namespace

int32_t storedIntIn(std::string_view key, int32_t current, int32_t lowest, int32_t highest) {
    engine::PrefStore& store = engine::prefs();
    if (!store.hasKey(key)) return current;
    const int32_t value = store.getInt(key, current);
    if (value >= lowest && value <= highest) return value;
    refuse(key, std::to_string(value), std::to_string(lowest), std::to_string(highest), std::to_string(current));
    store.setInt(key, current);
    return current;
}

int32_t storedCount(std::string_view key, int32_t current) {
    engine::PrefStore& store = engine::prefs();
    // A stored 1'500'000'000 makes the ceiling the fallback, so storedIntIn refuses the value and
    // writes 1'000'000'000 back; a stored -5 leaves the caller's value as the fallback.
    if (store.getInt(key, 0) > kStoredCountMax) current = kStoredCountMax;  // the warning says it is kept so
    return storedIntIn(key, current, 0, kStoredCountMax);
}

float storedFloatIn(std::string_view key, float current, float lowest, float highest) {
    engine::PrefStore& store = engine::prefs();
    if (!store.hasKey(key)) return current;
    const float value = store.getFloat(key, current);
    if (value >= lowest && value <= highest) return value;  // false for NaN
    refuse(key, floatText(value), floatText(lowest), floatText(highest), floatText(current));
    store.setFloat(key, current);
    return current;
}

}  // namespace game
