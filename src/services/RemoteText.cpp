/*
 * Turns a downloaded body into a float or a 32-bit integer, and a float back into text. Both
 * parsers first cut the outer white space, then accept the body only if all of it fits the
 * grammar, returning nullopt instead of a partial number.
 */
#include "services/RemoteText.h"

#include <charconv>
#include <cmath>

#include "platform/text/ParseNumber.h"

namespace game {

namespace {

// Plain comparisons keep the locale out, which std::isspace would consult.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<float> parseRemoteFloat(std::string_view body) {
    std::string_view s = trimmed(body);
    // The number is rebuilt without group separators and with a sign the number parser accepts, so the
    // grammar is checked here and the conversion itself never sees the locale.
    std::string clean;
    clean.reserve(s.size());
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') clean.push_back('-');
        ++i;
    }
    size_t digits = 0;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            clean.push_back(s[i]);
            ++digits;
        } else if (s[i] == ',' && digits > 0 && i + 1 < s.size() && isDigit(s[i + 1])) {
            continue;
        } else {
            break;
        }
    }
    if (i < s.size() && s[i] == '.') {
        clean.push_back('.');
        ++i;
        for (; i < s.size() && isDigit(s[i]); ++i, ++digits) clean.push_back(s[i]);
    }
    // Refuses an empty body, a lone sign and a lone point, since digits counts both sides of the
    // point.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        clean.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
        size_t expDigits = 0;
        for (; i < s.size() && isDigit(s[i]); ++i, ++expDigits) clean.push_back(s[i]);
        if (expDigits == 0) return std::nullopt;
    }
    // Leftover text refuses the whole body, so "12px" is not read as 12.
    if (i != s.size()) return std::nullopt;
    float value = 0;
    if (!engine::text::parseNumber(clean, value) || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int32_t> parseRemoteInt(std::string_view body) {
    std::string_view s = trimmed(body);
    // std::from_chars takes no leading plus, so it is removed here; the digit test keeps "+-5"
    // from passing as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && !isDigit(s.front())) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use, so "12.5" fails on end and 2147483648
    // fails on ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::string remoteNumberText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace game
