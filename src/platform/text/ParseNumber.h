// Numbers read from texts the game is given (command line, settings files, downloaded texts): the
// whole text in the plain decimal or exponent form, "inf" and "nan" spelled out, no sign but '-', no
// spaces, never the locale's decimal comma. One parser on every standard library the game is built
// with, since floating-point std::from_chars is missing from the C++ library of Android's NDK.
#pragma once

#include <string_view>

namespace engine::text {

// True and the nearest value when the whole text is a number of that type; false (out unchanged) for
// anything else, and for a finite text whose value is too large for the type or too small to be told
// from zero.
bool parseNumber(std::string_view text, float& out);
bool parseNumber(std::string_view text, double& out);

}  // namespace engine::text
