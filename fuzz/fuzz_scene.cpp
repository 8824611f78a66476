// Scene data from bytes: the loader must turn anything into a load or one error line, never a crash.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/Engine.h"
#include "platform/log/Log.h"

namespace {
// The folder is built on the first call and reused for the rest of the process; the process id in
// its name keeps parallel fuzzers from overwriting each other's scene.
std::string assetsDir() {
    static std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / ("torus-arena-fuzz-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(d + "/scenes");
        std::filesystem::create_directories(d + "/templates");
        std::ofstream(d + "/scenes/build.json") << R"({"scenes": ["s"]})";
        std::ofstream(d + "/materials.json") << R"({"red": {"color": [1, 0, 0, 1]}})";
        std::ofstream(d + "/templates/t.json") << R"({"id": 1, "name": "T", "components": [{"type": "Text"}]})";
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::log::setConsoleEnabled(false);
    std::string dir = assetsDir();
    {
        // The inner scope closes and flushes the stream before the engine reads the file, and
        // trunc drops the tail of a longer earlier input.
        std::ofstream out(dir + "/scenes/s.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::EngineConfig config;
    config.assetsDir = dir;
    // A new engine for each input, so no loaded scene carries over to the next.
    engine::Engine e(config);
    std::string error;
    // Index 0 is "s", the one scene in build.json; a refused load just skips the frames.
    if (e.loadSceneNow(0, error))
        for (int i = 0; i < 3; ++i) e.frame(1.0f / 60);
    return 0;
}
