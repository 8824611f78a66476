// The command line of the program: what to run (scene, seed, length), where to keep data, and the
// tools (--validate, --screenshot). Parsed once in main; the runner and the desktop loop read it.
// Owned by main.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/drivers/Script.h"
#include "app/inspectors/Watch.h"
#include "app/program/Settings.h"
#include "platform/log/Log.h"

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
    // --quiet: warnings and errors only; --verbose: also the debug lines of every pickup, shot and probe.
    engine::log::Level logLevel = engine::log::Level::Info;
    bool help = false;
    bool version = false;
};

// The program's exit status, as --help lists it.
enum ExitStatus : int {
    kExitDone = 0,     // the run ended as asked (its length, a quit step, a window closed, SIGINT or SIGTERM)
    kExitRefused = 2,  // it did not start or stopped on bad input: the command line, a data or settings
                       // file, a script, an output that cannot be written, a data folder in use; one line
                       // on standard error says which
};

// The one line a refused start prints on standard error.
std::string usageError(const std::string& error);

struct ParseResult {
    Options options;
    std::string error;  // non-empty: a usage error (exit status 2)
};

ParseResult parseOptions(const std::vector<std::string>& args);
// Writes the --pref settings into the store, in the order given (a key given twice keeps the last).
void applyPrefSettings(const std::vector<PrefSetting>& settings, engine::PrefStore& store);
std::string usage();

// What the command line names, read and checked before anything runs, so that a bad name or file ends
// the start with one line and nothing touched: the build's settings, the watch selectors, the script,
// the output files (opened here; closed when the plan goes).
struct StartPlan {
    Options options;
    Settings settings;
    std::vector<WatchSelector> watches;
    std::vector<ScriptStep> script;
    std::FILE* watchOut = stderr;    // standard error, or the --watch-out file
    std::FILE* frameTimes = nullptr;  // the --frame-times file, if any

    StartPlan() = default;
    StartPlan(const StartPlan&) = delete;
    StartPlan& operator=(const StartPlan&) = delete;
    ~StartPlan();
};

// Parses the command line (args without the program name) and checks what it names. Returns the exit
// status when the program ends here (--help, --version, --validate, a refused start, its one line
// already printed), or nothing when the plan is ready to run.
std::optional<int> prepareStart(const std::vector<std::string>& args, const std::string& argv0, StartPlan& plan);

// A seed for a windowed game started without --seed: from the clock, mixed so that launches a moment
// apart play sequences far apart.
uint64_t seedFromClock();

// $XDG_DATA_HOME/torus-arena, else ~/.local/share/torus-arena.
std::string defaultDataDir();
// The assets folder: $TA_ASSETS, else ./assets, else <binary>/../../assets (a build tree), else
// <binary>/../share/torus-arena/assets.
std::string findAssetsDir(const std::string& argv0);

}  // namespace app
