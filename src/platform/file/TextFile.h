// The one file layer every asset is read through (scenes, templates, animations, settings, scripts,
// fonts), over SDL's SDL_RWops: on the desktop a file of a folder, on Android a relative path is an
// asset inside the APK, read in place (nothing is copied out on first start). Only regular files are
// read: a FIFO, a device or a folder named in place of a data file would block the program or feed it
// endlessly, so it is refused with an error line instead. Used by the asset library, the scene and
// animation loaders, the settings, the UI's fonts; all calls are from the game thread or a loader thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// The file's bytes; false with "<path>: <why>" in error (missing, not a regular file, unreadable).
bool readTextFile(const std::string& path, std::string& out, std::string& error);

// Whether there is a data file of that name (reading it says whether it is a readable one).
bool dataFileExists(const std::string& path);

// The stems of the files in a folder with this extension (".json"), sorted. A folder inside the APK
// cannot be listed through SDL: there it is empty, and callers go by names they know.
std::vector<std::string> listDataFiles(const std::string& folder, const std::string& extension);

// A data file's bytes, read-only, for as long as the object lives: mapped where it is a real file (only
// the pages used take memory, nothing is copied), read whole through SDL where it is not (the APK).
class DataFileView {
public:
    DataFileView() = default;
    explicit DataFileView(const std::string& path);
    DataFileView(DataFileView&& o) noexcept;
    DataFileView& operator=(DataFileView&& o) noexcept;
    DataFileView(const DataFileView&) = delete;
    DataFileView& operator=(const DataFileView&) = delete;
    ~DataFileView();

    bool empty() const { return size_ == 0; }
    // Read-only bytes; non-const for libraries that take a non-const pointer and only read.
    void* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void release();
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::vector<unsigned char> read_;
};

// The font faces the game draws with: a file of the game's own fonts/ folder where the build packs them
// (the APK), else the system's copy.
struct FontFace {
    const char* file;
    const char* system;
};
inline constexpr FontFace kFontRegular{"DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
inline constexpr FontFace kFontBold{"DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
inline constexpr FontFace kFontJapanese{"ipaexg.ttf", "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf"};
// The titles' face (League Spartan, SIL Open Font License 1.1, Debian's fonts-league-spartan): Latin only.
inline constexpr FontFace kFontDisplay{"LeagueSpartan-ExtraBold.otf",
                                       "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-ExtraBold.otf"};

// A face's bytes, the game's own (under assetsDir) before the system's; empty when neither reads.
// `from` names the file read last.
DataFileView openFontFace(const std::string& assetsDir, const FontFace& face, std::string& from);

}  // namespace engine
