// Scripted input (--script FILE): a JSON list of steps, each at a frame or at a moment of simulated
// real time, that drive the game through the same input path a player uses (taps at an object's screen
// position, presses on a button's rectangle, drags, axes, keys, raw touches), write preferences or quit.
// Recordings (--record) use the raw steps: touches, key downs and ups, stick and south-button states,
// the window size and the trips to the background, each at the frame the window delivered it.
// The program adds a ScriptPlayer to the engine before the input system, so a frame's steps reach the
// input before it is read, and before the autoplay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"

namespace app {

struct ScriptStep {
    enum class Kind { Tap, Press, Drag, Axis, Key, Touch, Pref, Quit, KeyDown, KeyUp, Stick, South, Screen, Background };
    Kind kind = Kind::Quit;
    int index = 0;             // position in the file, for error lines
    int64_t frame = -1;        // due at this frame, or
    double real = -1;          // at this much simulated real time [s]
    std::string path;          // tap, press
    engine::Vec2 vec;          // drag dx/dy [px], axis h/v and stick x/y [-1, 1], touch point [px, bottom-left
                               // origin], screen size [px window points]
    engine::Vec2 from{-1, -1}; // drag start [px]; (-1, -1) = the middle of the screen
    int frames = 10;           // drag length
    double seconds = 0;        // axis / key hold [s]
    std::string name;          // key name, touch phase, pref key
    engine::Key key = engine::Key::Space;  // keyDown, keyUp
    bool down = false;         // south
    int32_t finger = 0;        // touch
    std::string prefType;      // "int", "float", "text"
    std::string prefValue;
};

// The names raw key steps use ("left", "space", "f1"...), one per engine::Key; nullptr past the end.
const char* keyName(engine::Key key);
bool keyFromName(const std::string& name, engine::Key& key);

// The frame of the script's last frame-timed quit step, or -1: the length of a recorded session.
int64_t scriptQuitFrame(const std::vector<ScriptStep>& steps);


// Reads a script; false with one line naming the file, the step and the field.
bool loadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);
bool parseScript(const std::string& text, const std::string& fileName, std::vector<ScriptStep>& steps,
                 std::string& error);

class ScriptPlayer : public engine::EngineSystem {
public:
    ScriptPlayer(std::vector<ScriptStep> steps, engine::InputSystem& input);

    void input(engine::Scene& scene) override;

    size_t stepsRun() const { return run_; }
    size_t stepsFailed() const { return failed_; }
    bool finished() const { return run_ + failed_ == steps_.size() && ongoing_.empty(); }

private:
    struct Ongoing {
        const ScriptStep* step;
        int64_t untilFrame;
        double untilReal;
        int framesDone;
        engine::Vec2 at;
    };
    bool due(const ScriptStep& s, const engine::Clock& c) const;
    void run(const ScriptStep& s, engine::Scene& scene, const engine::Clock& c);
    void fail(const ScriptStep& s, const std::string& why);
    engine::Vec2 toWindow(engine::Vec2 screen) const;

    std::vector<ScriptStep> steps_;
    engine::InputSystem& input_;
    std::vector<bool> done_;
    std::vector<Ongoing> ongoing_;
    size_t run_ = 0;
    size_t failed_ = 0;
};

}  // namespace app
