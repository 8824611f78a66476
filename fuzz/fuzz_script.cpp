// Scripted input from bytes: a list of steps or one error line.
#include <cstdint>
#include <string>
#include <vector>

#include "app/drivers/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<app::ScriptStep> steps;
    std::string error;
    (void)app::parseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", steps, error);
    return 0;
}
