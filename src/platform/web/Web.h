// Web texts for the game: a download of one address as text, finished on the game thread, and the
// operation that opens an address outside the game. Addresses named in scene data as "remote:<name>"
// come from the build's settings, so no address is written in code or scene files.
// The program installs the real client (CurlWeb) and the address book; tests install doubles; the
// remote control calls web() and polls the download it gets.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// One download. Written only on the game thread, between frames: `finished` turns true once, with the
// body (the empty text for a download that failed, timed out, was cut or was not text).
struct WebText {
    bool finished = false;
    std::string body;
};

class Web {
public:
    virtual ~Web() = default;
    // Starts a plain request for the address; never blocks. An address that is not http or https
    // finishes empty.
    virtual std::shared_ptr<const WebText> download(const std::string& url) = 0;
    // Asks the desktop to open the address; false (with a warning) for anything but http or https.
    virtual bool openUrl(const std::string& url) = 0;
};

// The installed client; without one, downloads never finish and no address opens.
Web& web();
// Installs a client (nullptr restores the offline one). The caller keeps it alive while installed.
void installWeb(Web* client);

// The build's named addresses ("version" -> "https://..."), from the settings' "remote" section.
void setWebAddresses(std::map<std::string, std::string, std::less<>> addresses);
// "remote:<name>" -> the named address ("" for an unknown name, which then fails as a download);
// any other text is returned as it is.
std::string resolveWebAddress(std::string_view address);
// Whether the text is an absolute http:// or https:// address with a host and no control characters
// or spaces; the only addresses the client will fetch or open.
bool isWebAddress(std::string_view address);

}  // namespace engine
