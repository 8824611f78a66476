// Settings supplied with the build (ad-network ids, game-service ids, remote addresses, the local
// services' behaviour): assets/settings.json, or a file given with --settings. Sections of scalars,
// read as flat "section.key" names so that a service asks only for what it uses.
// Loaded once by main; handed to the platform services when they are made.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace app {

struct Settings {
    std::string file;
    std::map<std::string, std::string, std::less<>> values;  // "section.key" -> the value as written

    bool has(std::string_view key) const { return values.count(key) != 0; }
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    int64_t getInt(std::string_view key, int64_t fallback) const;
    double getNumber(std::string_view key, double fallback) const;
    bool getBool(std::string_view key, bool fallback) const;
};

// False with a one-line error naming the file and the field at fault.
bool loadSettings(const std::string& path, Settings& out, std::string& error);
bool parseSettings(std::string_view text, const std::string& fileName, Settings& out, std::string& error);

}  // namespace app
