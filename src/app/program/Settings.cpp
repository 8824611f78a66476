/*
 * Turns a two-level JSON object into a flat table of texts and reads typed values back out of it.
 * Loading reads the file's text and hands it to the parser, which stores each value under
 * "section.key". The getters convert on each call and give the caller's fallback when the key is
 * absent or, for numbers and booleans, when the text does not convert.
 */
#include "app/program/Settings.h"
#include "platform/file/TextFile.h"
#include "platform/text/ParseNumber.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <sstream>

namespace app {

using json = nlohmann::json;

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    auto it = values.find(key);
    return it == values.end() ? std::string(fallback) : it->second;
}

int64_t Settings::getInt(std::string_view key, int64_t fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    int64_t v = 0;
    const std::string& s = it->second;
    // The number must fill the whole text: "30" gives 30, while "30.0", "30s" or a value past 64
    // bits gives the fallback.
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : fallback;
}

double Settings::getNumber(std::string_view key, double fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    double v = 0;
    return engine::text::parseNumber(it->second, v) ? v : fallback;
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return fallback;
}

bool parseSettings(std::string_view text, const std::string& fileName, Settings& out, std::string& error) {
    // With exceptions off, bad syntax comes back as a discarded value, tested next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = fileName + ": not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = fileName + ": expected {\"section\": {\"key\": value}}";
        return false;
    }
    // Filled apart from the caller's object, so a refusal halfway leaves out as it was.
    Settings s;
    s.file = fileName;
    for (auto sec = doc.begin(); sec != doc.end(); ++sec) {
        // JSON has no comments, so a name starting with "//" serves as one, whatever its value.
        if (sec.key().rfind("//", 0) == 0) continue;
        if (!sec->is_object()) {
            error = fileName + ": section '" + sec.key() + "': expected an object";
            return false;
        }
        for (auto it = sec->begin(); it != sec->end(); ++it) {
            if (it.key().rfind("//", 0) == 0) continue;
            const std::string name = sec.key() + "." + it.key();
            if (it->is_string()) s.values[name] = it->get<std::string>();
            else if (it->is_boolean() || it->is_number()) s.values[name] = it->dump();
            else {
                error = fileName + ": field '" + name + "': expected a text, number or true/false";
                return false;
            }
        }
    }
    out = std::move(s);
    return true;
}

bool loadSettings(const std::string& path, Settings& out, std::string& error) {
    std::string text;
    if (!engine::readTextFile(path, text, error)) return false;
    return parseSettings(text, path, out, error);
}

}  // namespace app
