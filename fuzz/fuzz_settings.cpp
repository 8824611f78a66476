// The settings file from bytes: a settings value or one error line.
#include <cstdint>
#include <string>

#include "app/program/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::Settings s;
    std::string error;
    if (app::parseSettings(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", s, error)) {
        for (const auto& [k, v] : s.values) {
            (void)s.getInt(k, 0);
            (void)s.getNumber(k, 0);
            (void)s.getBool(k, false);
        }
    }
    return 0;
}
