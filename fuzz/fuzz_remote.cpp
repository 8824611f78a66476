// A remote text from bytes: read as the float and the integer a probe takes from a download. A number
// that parses is finite and reads back the same from its printed form; nothing else may happen.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/RemoteText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (std::optional<float> f = game::parseRemoteFloat(body)) {
        if (!std::isfinite(*f)) std::abort();
        std::optional<float> again = game::parseRemoteFloat(game::remoteNumberText(*f));
        if (!again || *again != *f) std::abort();
    }
    if (std::optional<int32_t> i = game::parseRemoteInt(body)) {
        if (game::parseRemoteInt(std::to_string(*i)) != i) std::abort();
        // Every integer body is a float body too.
        if (!game::parseRemoteFloat(body)) std::abort();
    }
    return 0;
}
