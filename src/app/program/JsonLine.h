// A one-line JSON object writer for the summary and tool output: keys in the order written, floats
// as the shortest decimal that reads back to the same 32-bit float, doubles likewise for 64 bits.
// Used by the headless runner and the tools of src/app.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

class JsonLine {
public:
    JsonLine& add(std::string_view key, int64_t v) { return raw(key, std::to_string(v)); }
    JsonLine& add(std::string_view key, int32_t v) { return raw(key, std::to_string(v)); }
    JsonLine& add(std::string_view key, uint64_t v) { return raw(key, std::to_string(v)); }
    JsonLine& add(std::string_view key, bool v) { return raw(key, v ? "true" : "false"); }
    JsonLine& add(std::string_view key, float v) { return raw(key, number(v)); }
    JsonLine& add(std::string_view key, double v) { return raw(key, number(v)); }
    JsonLine& add(std::string_view key, std::string_view v) { return raw(key, quote(v)); }
    JsonLine& add(std::string_view key, const char* v) { return raw(key, quote(v)); }
    JsonLine& raw(std::string_view key, std::string_view json) {
        out_ += out_.empty() ? "{" : ",";
        out_ += quote(key);
        out_ += ':';
        out_ += json;
        return *this;
    }
    std::string str() const { return out_.empty() ? "{}" : out_ + "}"; }

    template <class F>
    static std::string number(F v) {
        if (v != v || v - v != 0) return "null";  // NaN and infinities have no JSON form
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }
    // Texts may come from the store or the web: bytes that are not UTF-8 become U+FFFD, so the line
    // stays JSON whatever a text holds.
    static std::string quote(std::string_view s) {
        std::string q = "\"";
        for (size_t i = 0; i < s.size();) {
            const char c = s[i];
            const unsigned char u = static_cast<unsigned char>(c);
            if (u >= 0x80) {
                const size_t n = utf8Length(s.substr(i));
                if (n == 0) {
                    q += "\\ufffd";
                    ++i;
                } else {
                    q.append(s.substr(i, n));
                    i += n;
                }
                continue;
            }
            switch (c) {
                case '"': q += "\\\""; break;
                case '\\': q += "\\\\"; break;
                case '\n': q += "\\n"; break;
                case '\r': q += "\\r"; break;
                case '\t': q += "\\t"; break;
                default:
                    if (u < 0x20 || u == 0x7f) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", u);
                        q += buf;
                    } else {
                        q += c;
                    }
            }
            ++i;
        }
        return q + "\"";
    }

    // The length of the well-formed UTF-8 sequence at the start of s (which starts with a byte of 0x80
    // or above), or 0 when it is not one: no stray continuation, overlong form, surrogate or value past
    // U+10FFFF.
    static size_t utf8Length(std::string_view s) {
        const unsigned char b0 = static_cast<unsigned char>(s[0]);
        size_t n = 0;
        uint32_t cp = 0;
        if (b0 >= 0xc2 && b0 <= 0xdf) {
            n = 2;
            cp = b0 & 0x1f;
        } else if (b0 >= 0xe0 && b0 <= 0xef) {
            n = 3;
            cp = b0 & 0x0f;
        } else if (b0 >= 0xf0 && b0 <= 0xf4) {
            n = 4;
            cp = b0 & 0x07;
        } else {
            return 0;
        }
        if (s.size() < n) return 0;
        for (size_t k = 1; k < n; ++k) {
            const unsigned char b = static_cast<unsigned char>(s[k]);
            if ((b & 0xc0) != 0x80) return 0;
            cp = (cp << 6) | (b & 0x3f);
        }
        if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return 0;
        return n;
    }

private:
    std::string out_;
};

}  // namespace app
