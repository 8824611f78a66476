/*
 * Reads a JSON list of steps and plays it into the input system frame by frame. parseStep checks
 * one step strictly and throws on the first fault; parseScript turns that into an error line and
 * hands over the list only when every step is valid. ScriptPlayer::input() first carries on the
 * drags and holds begun earlier, then starts each step that has come due, in file order. Actions
 * that last longer than one call go into ongoing_, whose entries point into steps_, so that vector
 * must not change once the player is built.
 */
#include "app/drivers/Script.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <iterator>
#include <fstream>
#include <sstream>

#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "enemies/SpownController.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiRect.h"
#include "platform/file/TextFile.h"

namespace app {

using json = nlohmann::json;

namespace {

// In engine::Key order.
constexpr const char* kKeyNames[] = {"left", "right", "up", "down", "a", "d", "w", "s",
                                     "space", "escape", "back", "f1", "f11"};
// This checks the count, not the order. Both lookups below use the position as the key's value, so
// a new key needs its name at the same position as in engine::Key.
static_assert(std::size(kKeyNames) == static_cast<size_t>(engine::Key::Count));

// Carries the reason out of the nested helpers to parseScript, which puts the file name and step
// number in front.
struct StepError {
    std::string what;
};

// Checks only the shape, exactly two numbers; each caller tests the range its own field needs.
engine::Vec2 readPoint(const json& v, const char* field) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw StepError{"field '" + std::string(field) + "': expected [x, y]"};
    return {v[0].get<float>(), v[1].get<float>()};
}

constexpr double kMaxDragFrames = 1000000;  // [frames] over four hours at 60 fps

ScriptStep parseStep(const json& j) {
    if (!j.is_object()) throw StepError{"a step is an object"};
    ScriptStep s;
    bool hasFrame = j.contains("frame"), hasReal = j.contains("real");
    // Equal flags mean both or neither were given. The time that is not given stays -1, and due()
    // goes by the sign of frame to pick the clock.
    if (hasFrame == hasReal) throw StepError{"give exactly one of 'frame' and 'real'"};
    if (hasFrame) {
        if (!j["frame"].is_number_integer() || j["frame"].get<int64_t>() < 0)
            throw StepError{"field 'frame': expected a frame number >= 0"};
        s.frame = j["frame"].get<int64_t>();
    } else {
        if (!j["real"].is_number() || j["real"].get<double>() < 0) throw StepError{"field 'real': expected seconds >= 0"};
        s.real = j["real"].get<double>();
    }
    // Call this only for a field known to be present: indexing a const json with a missing key is
    // undefined in this library.
    auto text = [&](const char* f) {
        if (!j[f].is_string() || j[f].get<std::string>().empty()) throw StepError{"field '" + std::string(f) + "': expected a text"};
        return j[f].get<std::string>();
    };
    // A missing field gives the fallback, while a present one must be a number of at least 0.
    auto number = [&](const char* f, double fallback) {
        if (!j.contains(f)) return fallback;
        if (!j[f].is_number() || j[f].get<double>() < 0) throw StepError{"field '" + std::string(f) + "': expected a number >= 0"};
        return j[f].get<double>();
    };
    int actions = 0;
    for (const char* a : {"tap", "press", "drag", "axis", "key", "touch", "pref", "quit", "keyDown", "keyUp", "stick",
                          "south", "screen", "background"})
        actions += j.contains(a);
    // With exactly one action present, the order of the else-if chain below cannot decide which
    // one wins.
    if (actions != 1)
        throw StepError{"give exactly one action: tap, press, drag, axis, key, touch, pref, quit, keyDown, keyUp, "
                        "stick, south, screen or background"};
    static const std::vector<std::string> kKnown = {"frame", "real", "tap", "press", "drag", "axis", "key", "touch",
                                                    "pref", "quit", "frames", "seconds", "from", "at", "finger",
                                                    "int", "float", "text", "keyDown", "keyUp", "stick", "south",
                                                    "screen", "background"};
    // A misspelt optional field would otherwise pass unnoticed: "second" for "seconds" would leave
    // the default hold time in force.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(kKnown.begin(), kKnown.end(), it.key()) == kKnown.end())
            throw StepError{"unknown field '" + it.key() + "'"};

    if (j.contains("tap")) {
        s.kind = ScriptStep::Kind::Tap;
        s.path = text("tap");
    } else if (j.contains("press")) {
        s.kind = ScriptStep::Kind::Press;
        s.path = text("press");
    } else if (j.contains("drag")) {
        s.kind = ScriptStep::Kind::Drag;
        s.vec = readPoint(j["drag"], "drag");
        // Checked as a double first: a count past int's range would not survive the conversion.
        const double frames = number("frames", 10);
        if (frames < 1) throw StepError{"field 'frames': a drag takes at least one frame"};
        if (frames > kMaxDragFrames) throw StepError{"field 'frames': a drag takes at most 1000000 frames"};
        // A fraction is dropped, so 2.7 becomes 2. The lower limit of 1 also matters to input(),
        // which divides by this count.
        s.frames = static_cast<int>(frames);
        // Left out, from keeps (-1, -1), and run() starts in the middle of the screen as it is
        // when the step comes due.
        if (j.contains("from")) s.from = readPoint(j["from"], "from");
    } else if (j.contains("axis")) {
        s.kind = ScriptStep::Kind::Axis;
        s.vec = readPoint(j["axis"], "axis");
        if (std::fabs(s.vec.x) > 1 || std::fabs(s.vec.y) > 1) throw StepError{"field 'axis': values lie in [-1, 1]"};
        s.seconds = number("seconds", 1);
    } else if (j.contains("key")) {
        s.kind = ScriptStep::Kind::Key;
        s.name = text("key");
        if (s.name != "back" && s.name != "jump") throw StepError{"field 'key': 'back' or 'jump'"};
        // Zero seconds does not mean an instant release: run() then holds the key until the next
        // frame.
        s.seconds = number("seconds", 0);
    } else if (j.contains("touch")) {
        s.kind = ScriptStep::Kind::Touch;
        s.name = text("touch");
        if (s.name != "began" && s.name != "moved" && s.name != "ended")
            throw StepError{"field 'touch': 'began', 'moved' or 'ended'"};
        if (!j.contains("at")) throw StepError{"a touch needs 'at': [x, y]"};
        s.vec = readPoint(j["at"], "at");
        if (j.contains("finger")) {
            if (!j["finger"].is_number_integer()) throw StepError{"field 'finger': expected an integer"};
            s.finger = j["finger"].get<int32_t>();
        }
    } else if (j.contains("keyDown") || j.contains("keyUp")) {
        const char* field = j.contains("keyDown") ? "keyDown" : "keyUp";
        s.kind = j.contains("keyDown") ? ScriptStep::Kind::KeyDown : ScriptStep::Kind::KeyUp;
        s.name = text(field);
        if (!keyFromName(s.name, s.key)) throw StepError{"field '" + std::string(field) + "': no key '" + s.name + "'"};
    } else if (j.contains("stick")) {
        s.kind = ScriptStep::Kind::Stick;
        s.vec = readPoint(j["stick"], "stick");
        if (std::fabs(s.vec.x) > 1 || std::fabs(s.vec.y) > 1) throw StepError{"field 'stick': values lie in [-1, 1]"};
    } else if (j.contains("south")) {
        s.kind = ScriptStep::Kind::South;
        if (!j["south"].is_boolean()) throw StepError{"field 'south': expected true or false"};
        s.down = j["south"].get<bool>();
    } else if (j.contains("screen")) {
        s.kind = ScriptStep::Kind::Screen;
        s.vec = readPoint(j["screen"], "screen");
        if (!(s.vec.x >= 1) || !(s.vec.y >= 1)) throw StepError{"field 'screen': a size of at least [1, 1]"};
    } else if (j.contains("background")) {
        // A recorded trip to the background: the run paused itself there, so the replay pauses it too.
        s.kind = ScriptStep::Kind::Background;
        // Compared as JSON values, so the number 1 is refused as well as false.
        if (j["background"] != true) throw StepError{"field 'background': expected true"};
    } else if (j.contains("pref")) {
        s.kind = ScriptStep::Kind::Pref;
        s.name = text("pref");
        int values = j.contains("int") + j.contains("float") + j.contains("text");
        if (values != 1) throw StepError{"a pref step takes one of 'int', 'float', 'text'"};
        if (j.contains("int")) {
            // The library stores a parsed number without a minus sign as unsigned. Comparing that
            // as uint64_t keeps a huge value from wrapping to a negative int64_t and passing. So
            // 2147483647 fits, 2147483648 does not, and -2147483648 does.
            if (!j["int"].is_number_integer()) throw StepError{"field 'int': expected an integer"};
            // A stored int is 32 bits: a larger number would be stored as some other number.
            const bool fits = j["int"].is_number_unsigned()
                                  ? j["int"].get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}
                                  : j["int"].get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                        j["int"].get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (!fits) throw StepError{"field 'int': " + j["int"].dump() + " is outside the 32-bit integers a preference holds"};
            // The value travels as text whatever its type; run() converts it back according to
            // prefType.
            s.prefType = "int";
            s.prefValue = std::to_string(j["int"].get<int32_t>());
        } else if (j.contains("float")) {
            if (!j["float"].is_number()) throw StepError{"field 'float': expected a number"};
            // A stored float is 32 bits: beyond its largest value it would be infinite, below its
            // smallest step it would be 0, neither of them the number written.
            const double value = j["float"].get<double>();
            const double size = std::fabs(value);
            // 1e39 is too large and 1e-46 too small, while an exact 0 is let through by the size
            // != 0 test.
            if (size > std::numeric_limits<float>::max() || (size != 0 && size < std::numeric_limits<float>::denorm_min()))
                throw StepError{"field 'float': " + j["float"].dump() + " is outside the 32-bit floats a preference holds"};
            s.prefType = "float";
            s.prefValue = j["float"].dump();
        } else {
            s.prefType = "text";
            s.prefValue = text("text");
        }
    } else {
        // Quit is the one action left at this point. The field's value is not looked at; its
        // presence is enough.
        s.kind = ScriptStep::Kind::Quit;
    }
    return s;
}

}  // namespace

const char* keyName(engine::Key key) {
    // Key::Count and anything beyond it fall outside the table and give nullptr, which callers
    // must check before using the name as text.
    auto i = static_cast<size_t>(key);
    return i < std::size(kKeyNames) ? kKeyNames[i] : nullptr;
}

// On an unknown name key keeps the value it had.
bool keyFromName(const std::string& name, engine::Key& key) {
    for (size_t i = 0; i < std::size(kKeyNames); ++i)
        if (name == kKeyNames[i]) {
            key = static_cast<engine::Key>(i);
            return true;
        }
    return false;
}

int64_t scriptQuitFrame(const std::vector<ScriptStep>& steps) {
    int64_t last = -1;
    // A quit timed by "real" has frame -1, which never exceeds last, so it does not count. Quits
    // at frames 300 and 120 give 300.
    for (const ScriptStep& s : steps)
        if (s.kind == ScriptStep::Kind::Quit && s.frame > last) last = s.frame;
    return last;
}

bool parseScript(const std::string& text, const std::string& fileName, std::vector<ScriptStep>& steps,
                 std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, so bad JSON and
    // a document that is not a list share one error.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        error = fileName + ": expected a JSON list of steps";
        return false;
    }
    std::vector<ScriptStep> out;
    for (size_t i = 0; i < doc.size(); ++i) {
        try {
            ScriptStep s = parseStep(doc[i]);
            // Counted from 0, the same number the parse error below prints, so errors while
            // loading and while playing name a step alike.
            s.index = static_cast<int>(i);
            out.push_back(std::move(s));
        } catch (const StepError& e) {
            error = fileName + ": step " + std::to_string(i) + ": " + e.what;
            return false;
        }
    }
    // Reached only when every step parsed; on a failure the caller's list is untouched.
    steps = std::move(out);
    return true;
}

bool loadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
    std::string text;
    // The reader fills in the error itself when it fails. Past this point the path serves as the
    // file name in parse errors.
    if (!engine::readTextFile(path, text, error)) return false;
    return parseScript(text, path, steps, error);
}

// done_ is sized from the member steps_, not from the parameter, which has been moved from by
// then. That relies on steps_ being declared before done_.
ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, engine::InputSystem& input)
    : steps_(std::move(steps)), input_(input), done_(steps_.size(), false) {}

bool ScriptPlayer::due(const ScriptStep& s, const engine::Clock& c) const {
    // Using >= rather than equality starts a step late instead of losing it when its exact moment
    // is passed. The 1e-9 absorbs rounding in a summed clock: ten additions of 0.1 give
    // 0.9999999999999999, and a step at 1 still counts as due.
    return s.frame >= 0 ? c.frame >= s.frame : c.realTime + 1e-9 >= s.real;
}

// Turns a bottom-left origin into the window's top-left one: y 50 on a screen 800 high becomes
// 750. The height is asked for on each call because a screen step can change it during the run.
engine::Vec2 ScriptPlayer::toWindow(engine::Vec2 screen) const { return {screen.x, input_.screenSize().y - screen.y}; }

void ScriptPlayer::fail(const ScriptStep& s, const std::string& why) {
    // run() returns straight after this, so a step is counted either here or in run_, never in
    // both. finished() relies on that sum reaching the number of steps.
    ++failed_;
    engine::log::error("script step " + std::to_string(s.index) + ": " + why);
}

// Starts one due step. What can be completed at once goes straight to the input system or engine;
// drags, axes and keys also leave an entry in ongoing_ that input() brings to an end.
void ScriptPlayer::run(const ScriptStep& s, engine::Scene& scene, const engine::Clock& c) {
    constexpr int32_t kScriptFinger = 90;  // finger ids of scripted taps, apart from real fingers
    switch (s.kind) {
        case ScriptStep::Kind::Tap: {
            engine::GameObject* o = scene.find(s.path);
            if (!o || o->isDestroyed()) return fail(s, "no object at '" + s.path + "'");
            // Checked before any finger goes down, so a tap on an object that cannot take it is
            // reported as a failed step rather than landing on nothing.
            if (!o->activeInHierarchy() || !engine::Scene::takesTaps(*o))
                return fail(s, "'" + s.path + "' takes no taps");
            engine::Vec2 p;
            if (!input_.worldToScreen(scene, o->transform().position(), p))
                return fail(s, "'" + s.path + "' is not in front of the camera");
            // Down and up go in together at one point, so a tap needs no entry in ongoing_.
            input_.fingerDown(kScriptFinger, toWindow(p));
            input_.fingerUp(kScriptFinger, toWindow(p));
            break;
        }
        case ScriptStep::Kind::Press: {
            engine::GameObject* o = scene.find(s.path);
            if (!o || o->isDestroyed()) return fail(s, "no object at '" + s.path + "'");
            auto* rect = o->getComponent<engine::UiRect>();
            if (!rect || !o->activeInHierarchy()) return fail(s, "'" + s.path + "' is no active UI element");
            // The rectangle lies in the UI's reference space, and this conversion already yields
            // window coordinates, so toWindow() must not flip them again.
            engine::Vec2 window = engine::referenceToWindow(rect->rect().center(), input_.screenSize());
            input_.fingerDown(kScriptFinger, window);
            input_.fingerUp(kScriptFinger, window);
            break;
        }
        case ScriptStep::Kind::Drag: {
            // Only x is tested, so any negative x selects the middle of the screen.
            engine::Vec2 at = s.from.x < 0 ? engine::Vec2{input_.screenSize().x / 2, input_.screenSize().y / 2} : s.from;
            // This is finger 91, which input() moves and lifts by that literal number; the two
            // places must agree.
            input_.fingerDown(kScriptFinger + 1, toWindow(at));
            // The first move comes in the next call of input(), since this call has already been
            // through ongoing_. The end is decided by framesDone, not by the frame stored here.
            ongoing_.push_back({&s, c.frame + s.frames, 0, 0, at});
            break;
        }
        case ScriptStep::Kind::Axis:
            input_.gamepadStick(s.vec.x, s.vec.y);
            // An untilFrame of -1 tells input() to end the hold by real time instead.
            ongoing_.push_back({&s, -1, c.realTime + s.seconds, 0, {}});
            break;
        case ScriptStep::Kind::Key: {
            engine::Key key = s.name == "back" ? engine::Key::Escape : engine::Key::Space;
            input_.keyDown(key);
            // Without a hold time the key goes up at the next frame, so this frame's input step
            // can see it down. Pressed at frame 10, it is released at 11; with seconds 0.5 it is
            // released half a second of real time later.
            ongoing_.push_back({&s, s.seconds > 0 ? -1 : c.frame + 1, s.seconds > 0 ? c.realTime + s.seconds : 0, 0, {}});
            break;
        }
        case ScriptStep::Kind::Touch: {
            engine::Vec2 w = toWindow(s.vec);
            if (s.name == "began") input_.fingerDown(s.finger, w);
            else if (s.name == "moved") input_.fingerMove(s.finger, w);
            else input_.fingerUp(s.finger, w);
            break;
        }
        case ScriptStep::Kind::Pref: {
            // A preference whose type is known must be written with that type. A name for which no
            // type is found is stored with the type the step gives.
            auto type = game::prefkeys::typeOf(s.name);
            if (type && game::prefkeys::typeName(*type) != s.prefType)
                return fail(s, "preference '" + s.name + "' holds a " + game::prefkeys::typeName(*type) + ", not a " +
                                   s.prefType);
            engine::PrefStore& prefs = scene.engine().prefs();
            // parseStep let through only values in 32-bit range, so stoi does not overflow here.
            if (s.prefType == "int") prefs.setInt(s.name, std::stoi(s.prefValue));
            else if (s.prefType == "float") prefs.setFloat(s.name, std::strtof(s.prefValue.c_str(), nullptr));
            else prefs.setString(s.name, s.prefValue);
            break;
        }
        case ScriptStep::Kind::Quit:
            scene.engine().quit();
            break;
        case ScriptStep::Kind::KeyDown: input_.keyDown(s.key); break;
        case ScriptStep::Kind::KeyUp: input_.keyUp(s.key); break;
        case ScriptStep::Kind::Stick: input_.gamepadStick(s.vec.x, s.vec.y); break;
        case ScriptStep::Kind::South: input_.gamepadSouth(s.down); break;
        case ScriptStep::Kind::Screen: input_.setScreenSize(s.vec); break;
        case ScriptStep::Kind::Background: scene.engine().pauseForBackground(); break;
    }
    // Reached only by steps that did not leave through fail().
    ++run_;
}

void ScriptPlayer::input(engine::Scene& scene) {
    // Earlier actions are handled before new ones start, so a key released at frame 11 goes up
    // before a step at frame 11 presses it again.
    const engine::Clock& c = scene.engine().clock();
    // What earlier steps keep doing: drags move a little every frame, holds end on time.
    for (size_t i = 0; i < ongoing_.size();) {
        Ongoing& o = ongoing_[i];
        const ScriptStep& s = *o.step;
        bool over = false;
        if (s.kind == ScriptStep::Kind::Drag) {
            ++o.framesDone;
            // Each frame adds an equal share: a drag of (0, 200) over 10 frames moves 20 pixels a
            // frame. Started at frame 5, it moves in frames 6 to 15 and lifts in 15, at the point
            // of its last move.
            o.at = o.at + s.vec * (1.0f / static_cast<float>(s.frames));
            input_.fingerMove(91, toWindow(o.at));
            if (o.framesDone >= s.frames) {
                input_.fingerUp(91, toWindow(o.at));
                over = true;
            }
        } else if (o.untilFrame >= 0 ? c.frame >= o.untilFrame : c.realTime + 1e-9 >= o.untilReal) {
            if (s.kind == ScriptStep::Kind::Axis) input_.gamepadStick(0, 0);
            // Repeats the choice run() made from the name, so the key that goes up is the one that
            // went down.
            if (s.kind == ScriptStep::Kind::Key) input_.keyUp(s.name == "back" ? engine::Key::Escape : engine::Key::Space);
            over = true;
        }
        if (over) {
            // The last entry fills the gap, and i stays put so that this moved entry is still
            // handled in the same frame.
            ongoing_[i] = ongoing_.back();
            ongoing_.pop_back();
        } else {
            ++i;
        }
    }
    // Steps due in the same frame run in file order, which keeps a recorded touch's began ahead of
    // its ended and lets a closing quit come last.
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (done_[i] || !due(steps_[i], c)) continue;
        // Marked before running, so a step that fails is reported once and not tried again every
        // frame.
        done_[i] = true;
        run(steps_[i], scene, c);
    }
}

}  // namespace app
