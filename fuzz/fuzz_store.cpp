// The preference store's file from bytes: opening any file gives a working store (values, or defaults
// with the file set aside), never a crash.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::log::setConsoleEnabled(false);
    static const std::string dir =
        (std::filesystem::temp_directory_path() / ("torus-arena-fuzz-store-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir + "/prefs.db", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::PrefStore store(dir);
    (void)store.getInt("Coins", 0);
    (void)store.getFloat("MaxStartHealth", 56);
    (void)store.getString("Selected Language Type");
    store.setInt("Coins", 5);
    store.drain();
    return 0;
}
