// Where the benchmarks read the shipped game data: $TA_ASSETS when set (as the program honours it),
// else the source tree's assets folder. Included by the benchmarks that load the shipped scenes.
#pragma once

#include <cstdlib>
#include <string>

inline std::string benchAssetsDir() {
    if (const char* env = std::getenv("TA_ASSETS"); env && *env) return env;
    return TA_SOURCE_DIR "/assets";
}
