#include "platform/text/ParseNumber.h"

#include <fast_float/fast_float.h>

#include <cmath>

namespace engine::text {
namespace {

// fast_float gives infinity for a finite text past the type's largest value and zero for one below its
// smallest; both are refused, as a text out of range.
bool outOfRange(std::string_view text, double value) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    const bool literal = !digits.empty() && (digits.front() == 'i' || digits.front() == 'I' ||
                                             digits.front() == 'n' || digits.front() == 'N');
    if (literal) return false;
    if (std::isinf(value)) return true;
    if (value != 0) return false;
    for (char c : digits) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

template <class T>
bool parse(std::string_view text, T& out) {
    if (text.empty()) return false;
    T value = 0;
    const char* end = text.data() + text.size();
    const auto result = fast_float::from_chars(text.data(), end, value, fast_float::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || outOfRange(text, static_cast<double>(value))) return false;
    out = value;
    return true;
}

}  // namespace

bool parseNumber(std::string_view text, float& out) { return parse(text, out); }
bool parseNumber(std::string_view text, double& out) { return parse(text, out); }

}  // namespace engine::text
