// The command line of the program: what to run (scene, seed, length), where to keep data, and the
// tools (--validate, --screenshot). Parsed once in main; the runner and the desktop loop read it.
// Owned by main.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class PrefStore;
}

namespace app {

// One --pref KEY=TYPE:VALUE, checked against the game's key table when parsed.
struct PrefSetting {
    std::string key;
    enum class Type { Int, Float, Text } type = Type::Int;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string textValue;
};

struct Options {
    int scene = 0;
    bool headless = false;
    std::optional<double> seconds;   // [s] of frames at the fixed frame time, whatever the time scale
    std::optional<int64_t> frames;
    bool autoplay = false;
    bool randomInput = false;        // --random-input: random taps, drags, keys and ad closes
    uint64_t seed = 1;               // headless default; a window without --seed takes one from the clock
    bool seedGiven = false;          // --seed was on the command line
    std::string dataDir;             // "" = the default data directory
    std::string settingsFile;        // "" = assets/settings.json
    std::string assetsDir;           // "" = found next to the binary or in the working directory
    std::string screenshot;
#ifdef __ANDROID__
    bool gles = true;  // a phone has GL ES only
#else
    bool gles = false;
#endif
    int windowWidth = 1280, windowHeight = 720;  // [px] --window WxH: the window's first size, > 0
    // --safe-area L,T,R,B: [px] window points the UI keeps clear at each edge; unset = what the platform says.
    std::optional<std::array<float, 4>> safeArea;
    bool validate = false;
    bool checkInvariants = false;      // --check-invariants: count invariant breaks (headless summary)
    std::vector<std::string> watches;  // --watch selectors, in the order given
    std::string watchOut;              // "" = standard error
    std::string script;                // --script FILE: scripted input steps
    std::string record;                // --record FILE: the window's input, written as a script
    std::string frameTimes;            // --frame-times FILE: each headless frame's cost and what it did
    std::vector<PrefSetting> prefs;    // --pref: written to the store, in order, before the first scene
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // non-empty: a usage error (exit status 2)
};

ParseResult parseOptions(const std::vector<std::string>& args);
// Writes the --pref settings into the store, in the order given (a key given twice keeps the last).
void applyPrefSettings(const std::vector<PrefSetting>& settings, engine::PrefStore& store);
std::string usage();

// A seed for a windowed game started without --seed: from the clock, mixed so that launches a moment
// apart play sequences far apart.
uint64_t seedFromClock();

// $XDG_DATA_HOME/torus-arena, else ~/.local/share/torus-arena.
std::string defaultDataDir();
// The assets folder: $TA_ASSETS, else ./assets, else <binary>/../../assets (a build tree), else
// <binary>/../share/torus-arena/assets.
std::string findAssetsDir(const std::string& argv0);

}  // namespace app
