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
    static std::string quote(std::string_view s) {
        std::string q = "\"";
        for (char c : s) {
            switch (c) {
                case '"': q += "\\\""; break;
                case '\\': q += "\\\\"; break;
                case '\n': q += "\\n"; break;
                case '\r': q += "\\r"; break;
                case '\t': q += "\\t"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", c);
                        q += buf;
                    } else {
                        q += c;
                    }
            }
        }
        return q + "\"";
    }

private:
    std::string out_;
};

}  // namespace app
