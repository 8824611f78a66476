#include "platform/web/Web.h"

#include <mutex>

#include "platform/log/Log.h"

namespace engine {

namespace {

// No facility at all, as in tests and tools that install none: a download never finishes, so probes
// stay where they are instead of acting on a failure that never happened.
class OfflineWeb final : public Web {
public:
    std::shared_ptr<const WebText> download(const std::string&) override { return std::make_shared<WebText>(); }
    bool openUrl(const std::string&) override { return false; }
};

OfflineWeb offline;
Web* installed = nullptr;

std::mutex addressesMutex;
std::map<std::string, std::string, std::less<>> addresses;

constexpr std::string_view kNamedPrefix = "remote:";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

Web& web() { return installed ? *installed : offline; }

void installWeb(Web* client) { installed = client; }

void setWebAddresses(std::map<std::string, std::string, std::less<>> named) {
    std::lock_guard lock(addressesMutex);
    addresses = std::move(named);
}

std::string resolveWebAddress(std::string_view address) {
    if (address.substr(0, kNamedPrefix.size()) != kNamedPrefix) return std::string(address);
    std::lock_guard lock(addressesMutex);
    auto it = addresses.find(address.substr(kNamedPrefix.size()));
    if (it != addresses.end()) return it->second;
    // Without any settings (tools, tests) every name is unknown, and saying so 18 times helps nobody.
    if (!addresses.empty())
        log::warning("web: no address named '" + std::string(address.substr(kNamedPrefix.size())) + "' in the settings");
    return {};
}

bool isWebAddress(std::string_view address) {
    size_t rest = 0;
    if (startsWithNoCase(address, "http://")) rest = 7;
    else if (startsWithNoCase(address, "https://")) rest = 8;
    else return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return false;
    // A host must follow: "http:///etc/passwd" and "http://?x" name none.
    return rest < address.size() && address[rest] != '/' && address[rest] != '?' && address[rest] != '#';
}

}  // namespace engine
