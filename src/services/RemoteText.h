// How the remote control reads a downloaded body as one number: the float and the integer forms the
// makers publish, parsed the same way whatever the machine's locale ("." is the decimal point).
// Called by FarControl on every finished download; the fuzz target feeds it arbitrary bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// Optional sign, digits with "," between digits of the whole part as a group separator, an optional
// decimal point with digits, an optional exponent, white space around it. Anything else, or a value
// outside the finite float range, is not a number.
std::optional<float> parseRemoteFloat(std::string_view body);
// Optional sign and digits with white space around them, inside the 32-bit range.
std::optional<int32_t> parseRemoteInt(std::string_view body);
// A float as the info lines print it: the shortest text that reads back the same ("1", "0.25", "1e+20").
std::string remoteNumberText(float value);

}  // namespace game
