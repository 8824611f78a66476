/*
 * Turns the command line into a checked plan for the run, or into an exit status when there is
 * nothing to run. prepareStart drives it: parseOptions reads the arguments and stops at the first
 * error, then the assets, settings, watches and script are loaded, and the output files are opened
 * last. Whatever passes is kept in the StartPlan, whose destructor closes the files. The
 * preferences given are only parsed here; applyPrefSettings writes them to a store when called.
 * The remaining functions supply defaults: a seed from the clock, the folder for saved progress
 * and the folder of the game data.
 */
#include "app/program/Options.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <type_traits>

#ifdef __ANDROID__
#include <SDL_system.h>
#endif

#include "core/PrefKeys.h"
#include "app/program/Runner.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/PrefStore.h"
#include "platform/text/ParseNumber.h"

namespace app {
namespace {

// Accepts a number only if it is the whole text. For integers, "12x" fails because reading stops
// before the end, and a value too large for T fails through the error code. A leading space or
// plus sign is refused too, as is a minus sign for an unsigned T. Callers still check their own
// ranges.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return engine::text::parseNumber(s, out);
    } else {
        if (s.empty()) return false;
        const char* end = s.data() + s.size();
        auto r = std::from_chars(s.data(), end, out);
        return r.ec == std::errc() && r.ptr == end;
    }
}

// KEY=int:N, KEY=float:X or KEY=text:S. The key must be one the game keeps, with the type it keeps it
// as: a value of another type would read as absent and the game would silently start from its default.
bool parsePrefSetting(const std::string& arg, PrefSetting& out, std::string& error) {
    // The text is split at the first '=' and then at the first ':' after it, so a text value may
    // hold both signs: "name=text:a:b=c" gives the key "name", the type "text" and the value
    // "a:b=c".
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "--pref takes KEY=int:N, KEY=float:X or KEY=text:S, not '" + arg + "'";
        return false;
    }
    out.key = arg.substr(0, eq);
    const std::string rest = arg.substr(eq + 1);
    const size_t colon = rest.find(':');
    const std::string typeWord = colon == std::string::npos ? rest : rest.substr(0, colon);
    const std::string value = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    const std::string named = "--pref '" + out.key + "': ";
    const auto keyType = game::prefkeys::typeOf(out.key);
    // The key is looked up before the type word is judged, so a misspelt key is reported as such
    // even when the value is malformed as well.
    if (!keyType) {
        error = named + "not a preference key of the game";
        return false;
    }
    if (colon == std::string::npos || (typeWord != "int" && typeWord != "float" && typeWord != "text")) {
        error = named + "give the value as int:N, float:X or text:S, not '" + rest + "'";
        return false;
    }
    // From here on the type word and the game's own type agree, so the switch below can go by
    // keyType alone.
    if (typeWord != game::prefkeys::typeName(*keyType)) {
        error = named + "the game keeps it as " + game::prefkeys::typeName(*keyType) + ", not " + typeWord;
        return false;
    }
    switch (*keyType) {
        case game::prefkeys::PrefType::Int:
            out.type = PrefSetting::Type::Int;
            if (!parseNumber(value, out.intValue)) {
                error = named + "'" + value + "' is not a 32-bit integer";
                return false;
            }
            break;
        case game::prefkeys::PrefType::Float:
            out.type = PrefSetting::Type::Float;
            // A parse that succeeds is not enough: infinities and NaN are refused, so the stored
            // float is an ordinary number.
            if (!parseNumber(value, out.floatValue) || !std::isfinite(out.floatValue)) {
                error = named + "'" + value + "' is not a finite number";
                return false;
            }
            break;
        case game::prefkeys::PrefType::Text:
            out.type = PrefSetting::Type::Text;
            // Text needs no check, and "KEY=text:" is a valid way to give an empty string.
            out.textValue = value;
            break;
    }
    return true;
}

}  // namespace

// Settings are written in command-line order, so when a key is given twice the later value is
// written last.
void applyPrefSettings(const std::vector<PrefSetting>& settings, engine::PrefStore& store) {
    for (const PrefSetting& p : settings) {
        switch (p.type) {
            case PrefSetting::Type::Int: store.setInt(p.key, p.intValue); break;
            case PrefSetting::Type::Float: store.setFloat(p.key, p.floatValue); break;
            case PrefSetting::Type::Text: store.setString(p.key, p.textValue); break;
        }
    }
}

// This text is kept by hand: an option added to parseOptions appears in the help only when it is
// added here too, in the synopsis and in the list.
std::string usage() {
    return "usage: torus-arena [--scene N] [--headless] [--seconds S | --frames N] [--autoplay] [--seed N]\n"
           "                   [--data-dir DIR] [--settings FILE] [--assets DIR] [--screenshot FILE] [--gles]\n"
           "                   [--window WxH] [--safe-area L,T,R,B]\n"
           "                   [--watch SELECTOR]... [--watch-out FILE] [--script FILE] [--record FILE]\n"
           "                   [--frame-times FILE]\n"
           "                   [--pref KEY=int:N | KEY=float:X | KEY=text:S]...\n"
           "                   [--random-input] [--validate] [--check-invariants] [--quiet | --verbose]\n"
           "                   [--help] [--version]\n"
           "\n"
           "  Every option with a value takes it as --option VALUE or --option=VALUE.\n"
           "\n"
           "  --scene N          start in the scene with build index N (default 0)\n"
           "  --headless         run without a window at a fixed frame time of 1/60 s, as fast as the\n"
           "                     machine allows, and print a one-line JSON summary at the end\n"
           "  --seconds S        run S seconds of frames (headless default: 60)\n"
           "  --frames N         run N frames\n"
           "  --autoplay         let the built-in player play\n"
           "  --random-input     headless: random taps, presses of whatever control shows, drags, stick\n"
           "                     moves, back keys and ad closes, from the seed (with or without --autoplay)\n"
           "  --seed N           seed of the game's random source (default: 1 headless; in a window,\n"
           "                     one from the clock, logged at the start)\n"
           "  --data-dir DIR     where saved progress lives (default $XDG_DATA_HOME/torus-arena)\n"
           "  --settings FILE    settings supplied with the build (default assets/settings.json)\n"
           "  --assets DIR       the game data folder\n"
           "  --screenshot FILE  write a PNG of the last frame before exiting\n"
           "  --gles             use an OpenGL ES 3.0 context, as on a phone\n"
           "  --window WxH       open the window W by H points (default 1280x720)\n"
           "  --safe-area L,T,R,B  window points the UI keeps clear at the left, top, right and bottom\n"
           "                     edges, as a notch or rounded corners would (default: what the system says)\n"
           "  --watch SELECTOR   print a JSON line whenever a watched field changes; SELECTOR is\n"
           "                     Type.field, path/to/object#Type.field or Type.* (repeatable)\n"
           "  --watch-out FILE   where watch lines go (default: standard error)\n"
           "  --script FILE      play a JSON list of input steps (tap, press, drag, axis, key, touch,\n"
           "                     pref, quit and the raw keyDown, keyUp, stick, south, screen, start),\n"
           "                     each at a \"frame\" or at \"real\" seconds\n"
           "  --record FILE      write the window's input as a script that --headless --script replays;\n"
           "                     the window steps the fixed 1/60 s frame and prints the summary line\n"
           "  --frame-times FILE with --headless, write one line per frame: its wall and game-thread CPU\n"
           "                     time [us] and what it did (cubes and other objects made, kills, bombs,\n"
           "                     deaths, a scene load, the cubes in the crowd), tab-separated\n"
           "  --pref KEY=int:N   write a saved preference before the first scene loads (repeatable);\n"
           "                     also KEY=float:X and KEY=text:S, KEY with the type the game keeps it as\n"
           "  --validate         check every shipped scene, template and animation, then exit\n"
           "  --check-invariants after every headless frame recount the enemy counters from the live cubes,\n"
           "                     look for orphan timed sequences and compare the statistics with the store;\n"
           "                     the summary gains invariant_breaks and peak_memory_kb\n"
           "  --quiet            log only warnings and errors\n"
           "  --verbose          log also the debug lines of what happens again and again (pickups,\n"
           "                     torus shots, remote probes)\n"
           "\n"
           "exit status:\n"
           "  0  the run ended as asked: its length, a quit step, the window closed, SIGINT or SIGTERM\n"
           "     (progress saved); --help, --version and a --validate that finds nothing\n"
           "  2  the start was refused or the run stopped on bad input: the command line, a scene,\n"
           "     template, settings or script file, an output that cannot be written, a data folder\n"
           "     in use by another copy; one line on standard error says which\n";
}

// Reads the arguments from left to right and returns at the first error, with the options filled
// in so far; callers must look at error before using them. A repeated option overwrites its
// earlier value, except --watch and --pref, which collect.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        // --flag=value is the same as --flag value; the value may hold '=' itself (--pref=KEY=int:N).
        std::string a = args[i];
        std::optional<std::string> attached;
        // Only the first '=' separates, so "--pref=KEY=int:N" becomes the option "--pref" with the
        // value "KEY=int:N". An argument without the two leading dashes is left whole.
        if (const size_t eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            attached = a.substr(eq + 1);
            a.resize(eq);
        }
        bool valueTaken = false;
        // Fetches the current option's value, from behind the '=' or from the next argument, and
        // then moves i past it. The next argument is taken even when it starts with a dash, so
        // "--scene -1" reaches the range check of --scene. False means the value is missing and
        // r.error is set; the caller then breaks out of the loop.
        auto value = [&](std::string& out) {
            // Noted for the check after the chain, which refuses an attached value that no option
            // asked for.
            valueTaken = true;
            if (attached) {
                out = *attached;
                return true;
            }
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--random-input") o.randomInput = true;
        else if (a == "--gles") o.gles = true;
        else if (a == "--validate") o.validate = true;
        else if (a == "--check-invariants") o.checkInvariants = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--quiet") o.logLevel = engine::log::Level::Warning;
        else if (a == "--verbose") o.logLevel = engine::log::Level::Debug;
        else if (a == "--scene") {
            if (!value(v)) break;
            if (!parseNumber(v, o.scene) || o.scene < 0) r.error = "--scene takes a build index, not '" + v + "'";
        } else if (a == "--seconds") {
            if (!value(v)) break;
            double s = 0;
            // Written as !(s >= 0) so that NaN, for which every comparison is false, is refused
            // along with negative numbers. The upper bound also stops infinity.
            if (!parseNumber(v, s) || !(s >= 0) || s > 1e7) r.error = "--seconds takes a number of seconds, not '" + v + "'";
            else o.seconds = s;
        } else if (a == "--frames") {
            if (!value(v)) break;
            // Parsed into a local first: o.frames is an optional and must stay unset unless a
            // valid number was given, since 0 is a valid length too.
            int64_t n = 0;
            if (!parseNumber(v, n) || n < 0) r.error = "--frames takes a whole number, not '" + v + "'";
            else o.frames = n;
        } else if (a == "--seed") {
            if (!value(v)) break;
            if (!parseNumber(v, o.seed)) r.error = "--seed takes a whole number, not '" + v + "'";
            // Kept apart from the value, because a seed typed by the user may equal the default
            // and could not be told from it otherwise.
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) break;
            // An empty folder name would quietly mean the default folder, the player's own progress.
            if (o.dataDir.empty()) r.error = "--data-dir needs a folder, not the empty text";
        } else if (a == "--settings") {
            if (!value(o.settingsFile)) break;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) break;
        } else if (a == "--watch") {
            if (!value(v)) break;
            o.watches.push_back(v);
        } else if (a == "--script") {
            if (!value(o.script)) break;
        } else if (a == "--record") {
            if (!value(o.record)) break;
        } else if (a == "--frame-times") {
            if (!value(o.frameTimes)) break;
            if (o.frameTimes.empty()) r.error = "--frame-times needs a file, not the empty text";
        } else if (a == "--watch-out") {
            if (!value(o.watchOut)) break;
        } else if (a == "--pref") {
            if (!value(v)) break;
            PrefSetting setting;
            // On failure parsePrefSetting has already put its message in r.error, and the check at
            // the end of the loop body stops the parsing.
            if (parsePrefSetting(v, setting, r.error)) o.prefs.push_back(std::move(setting));
        } else if (a == "--window") {
            if (!value(v)) break;
            // "1280x720" splits into 1280 and 720. In "1280x720x2" the second part is "720x2",
            // which fails as a number.
            const size_t x = v.find('x');
            int w = 0, h = 0;
            // The missing 'x' is tested first, since the substr calls below need a real position.
            if (x == std::string::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h) || w <= 0 ||
                h <= 0 || w > 16384 || h > 16384)
                r.error = "--window takes WIDTHxHEIGHT in points, not '" + v + "'";
            else o.windowWidth = w, o.windowHeight = h;
        } else if (a == "--safe-area") {
            if (!value(v)) break;
            std::array<float, 4> edges{};
            size_t at = 0;
            bool ok = true;
            for (size_t k = 0; k < edges.size() && ok; ++k) {
                // For "0,44,0,34" the first three rounds cut at the commas at 1, 4 and 6, and the
                // last takes the rest, "34". With too few numbers find returns npos and ok turns
                // false; with a fifth, the last piece holds a comma and fails to parse.
                const size_t comma = k + 1 < edges.size() ? v.find(',', at) : v.size();
                ok = comma != std::string::npos && parseNumber(v.substr(at, comma - at), edges[k]) &&
                     std::isfinite(edges[k]) && edges[k] >= 0 && edges[k] <= 16384;
                at = comma + 1;
            }
            // The edges are copied only when all four are good, so a bad list never leaves some of
            // them set.
            if (!ok) r.error = "--safe-area takes four numbers of points LEFT,TOP,RIGHT,BOTTOM, not '" + v + "'";
            else o.safeArea = edges;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) break;
        } else {
            r.error = "unknown option '" + a + "'";
        }
        // Refuses forms such as "--headless=yes". An error found earlier, such as an unknown
        // option, keeps its own message.
        if (r.error.empty() && attached && !valueTaken) r.error = a + " takes no value";
        if (!r.error.empty()) break;
    }
    // The options are compared only after the loop, so their order on the command line does not
    // matter. What counts is whether a length was given, not its value: "--seconds 0 --frames 0"
    // is refused too.
    if (r.error.empty() && o.seconds && o.frames) r.error = "--seconds and --frames exclude each other";
    if (r.error.empty() && !o.headless && !o.frameTimes.empty())
        r.error = "--frame-times times the headless frames; add --headless";
    if (r.error.empty() && o.headless && !o.screenshot.empty())
        r.error = "--screenshot needs a window to draw the frame; leave out --headless";
    return r;
}

std::string usageError(const std::string& error) { return "torus-arena: " + error + " (see --help)\n"; }

StartPlan::~StartPlan() {
    // watchOut may be standard error itself, which belongs to the whole process and must stay
    // open.
    if (watchOut && watchOut != stderr) std::fclose(watchOut);
    if (frameTimes) std::fclose(frameTimes);
}

// Returns an exit status when the program should end now, after printing the reason or the text
// asked for, and nullopt when the plan is ready to run. The output files come last because opening
// them empties them: a start refused by an earlier check leaves existing files as they were.
std::optional<int> prepareStart(const std::vector<std::string>& args, const std::string& argv0, StartPlan& plan) {
    ParseResult parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << usageError(parsed.error);
        return kExitRefused;
    }
    Options& options = plan.options;
    options = std::move(parsed.options);
    // Set before any loading, so the messages of the steps below already follow --quiet or
    // --verbose.
    engine::log::setConsoleLevel(options.logLevel);
    // Help and version are answered before the game data is looked for, so they work without an
    // assets folder.
    if (options.help) {
        std::cout << usage();
        return kExitDone;
    }
    if (options.version) {
        std::cout << "torus-arena " << TA_VERSION << "\n";
        return kExitDone;
    }
    // The search runs only when --assets was not given. The default settings path is built from
    // its result, so this must come first.
    if (options.assetsDir.empty()) options.assetsDir = findAssetsDir(argv0);
    const std::string settingsFile =
        options.settingsFile.empty() ? options.assetsDir + "/settings.json" : options.settingsFile;

    if (options.validate) {
        std::vector<std::string> errors = engine::validateAssets(options.assetsDir);
        std::string settingsError;
        Settings settings;
        // A settings error joins the list instead of returning at once, so one --validate run
        // reports the problems of both the assets and the settings.
        if (!loadSettings(settingsFile, settings, settingsError)) errors.push_back(settingsError);
        for (const std::string& e : errors) std::cerr << e << "\n";
        if (!errors.empty()) return kExitRefused;
        std::cout << "validate: " << options.assetsDir << ": all scenes, templates, animations and settings are valid\n";
        return kExitDone;
    }

    // Every scene of the build, its templates and animations, checked as --validate checks them: a broken
    // later arena must stop the start here, not end the game when the player reaches it.
    if (std::vector<std::string> errors = engine::validateAssets(options.assetsDir); !errors.empty()) {
        // One line at the door; --validate lists every problem.
        std::cerr << errors.front();
        // With three errors the line shows the first and adds "(and 2 more: --validate lists
        // them)".
        if (errors.size() > 1) std::cerr << " (and " << errors.size() - 1 << " more: --validate lists them)";
        std::cerr << "\n";
        return kExitRefused;
    }
    std::string error;
    if (!loadSettings(settingsFile, plan.settings, error)) {
        std::cerr << error << "\n";
        return kExitRefused;
    }
    for (const std::string& w : options.watches) {
        WatchSelector selector;
        if (!parseWatchSelector(w, selector, error)) {
            std::cerr << "torus-arena: " << error << "\n";
            return kExitRefused;
        }
        plan.watches.push_back(selector);
    }
    // Without --script the load is skipped and plan.script stays as it was made; scriptQuitFrame
    // below is asked either way, and a negative answer leaves the length alone.
    if (!options.script.empty() && !loadScript(options.script, plan.script, error)) {
        std::cerr << "torus-arena: " << error << "\n";
        return kExitRefused;
    }
    // A recording quits at its last frame: played headless without a length, it runs to there.
    if (int64_t quitAt = scriptQuitFrame(plan.script);
        quitAt >= 0 && !options.frames && !options.seconds && quitAt > framesFor(options))
        options.frames = quitAt;
    // Refused before any output is opened, so the file named by --record is not emptied by this
    // mistake.
    if (!options.record.empty() && options.headless) {
        std::cerr << usageError("--record records the input of a window; leave out --headless");
        return kExitRefused;
    }
    // The output files named on the command line, opened before anything runs: a bad name ends here.
    auto openOutput = [](const std::string& path) {
        // Mode "w" creates the file or empties an existing one. On failure the reason is printed
        // here, and callers only test for null.
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (!file) std::cerr << "torus-arena: cannot write " << path << "\n";
        return file;
    };
    // The handle goes straight into the plan, so its destructor closes the file even if a later
    // step refuses the start.
    if (!options.watchOut.empty() && !(plan.watchOut = openOutput(options.watchOut))) return kExitRefused;
    if (!options.frameTimes.empty() && !(plan.frameTimes = openOutput(options.frameTimes))) return kExitRefused;
    // The recording is written when the window closes; a name that cannot be written ends the start
    // now, before the player has played a session that would then be lost.
    if (!options.record.empty()) {
        // Only a test that the name can be written: the file is closed at once and stays empty
        // until the recording is saved.
        std::FILE* record = openOutput(options.record);
        if (!record) return kExitRefused;
        std::fclose(record);
    }
    return std::nullopt;
}

// Scrambles the clock reading so that starts close together get seeds that look unrelated. Each
// step, the addition, the shift with xor and the multiplication by an odd number, can be undone in
// 64 bits, so two different readings never give the same seed.
uint64_t seedFromClock() {
    auto z = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::string defaultDataDir() {
#ifdef __ANDROID__
    // The app's private internal storage: kept across updates, removed with the app.
    if (const char* internal = SDL_AndroidGetInternalStoragePath()) return std::string(internal) + "/torus-arena";
#endif
    // An empty variable counts as unset; otherwise the path would begin at the root as
    // "/torus-arena". The last resort below is a folder relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/torus-arena";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/torus-arena";
    return "torus-arena-data";
}

std::string findAssetsDir(const std::string& argv0) {
#ifdef __ANDROID__
    // Relative names are the APK's own assets, read in place through the file layer.
    (void)argv0;
    // The default settings path then becomes "./settings.json".
    return ".";
#endif
    namespace fs = std::filesystem;
    // A folder counts as the game data when it holds scenes/build.json. The error_code form makes
    // a folder that cannot be looked into count as "no" instead of throwing.
    auto isAssets = [](const fs::path& p) {
        std::error_code ec;
        return fs::exists(p / "scenes" / "build.json", ec);
    };
    // TA_ASSETS wins over the search and is taken without the isAssets test, so a wrong path there
    // is not silently replaced by another folder.
    if (const char* env = std::getenv("TA_ASSETS"); env && *env) return env;
    if (isAssets("assets")) return "assets";
    std::error_code ec;
    // On Linux this link leads to the running binary whatever the working directory is. Where it
    // cannot be resolved, the path is made from argv0 instead.
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    // Walks up from the binary's folder. For /opt/game/bin/torus-arena it tries assets and
    // share/torus-arena/assets under /opt/game/bin, then under /opt/game, then under /opt, and
    // stops before the root. The nearest match wins.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        if (isAssets(dir / "assets")) return (dir / "assets").string();
        if (isAssets(dir / "share" / "torus-arena" / "assets")) return (dir / "share" / "torus-arena" / "assets").string();
    }
    // Nothing was found, but the plain name is returned all the same; prepareStart then validates
    // that path like any other.
    return "assets";
}

}  // namespace app
