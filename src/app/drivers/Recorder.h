// Recording a windowed session (--record FILE): every input event the window hands to the input system,
// stamped with the frame that reads it, written as the raw steps of a script (touches at screen points,
// key downs and ups, stick and south-button states, the window size, the trips to the background and
// the last frame), so `--headless --seed N --script FILE` plays the same session through the same input path.
// The desktop loop owns a Recorder and a WindowInputTap for a run with --record; tests drive both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/math/Math.h"

namespace app {

class Recorder {
public:
    enum class Touch { Began, Moved, Ended };

    // Each event at the frame (engine::Clock::frame) whose input step reads it.
    void touch(int64_t frame, Touch phase, int32_t finger, engine::Vec2 screenPoint);  // [px] bottom-left origin
    void key(int64_t frame, engine::Key key, bool down);
    void stick(int64_t frame, engine::Vec2 value);  // [-1, 1]
    void south(int64_t frame, bool down);
    // The program went to the background before this frame (and the run paused itself there).
    void background(int64_t frame);
    // The window size as the input sees it; written only when it changed since the last one.
    void screen(int64_t frame, engine::Vec2 size);
    // The session ended after this frame: later events never reached a frame and are dropped, and a quit
    // step ends the replay at the same frame.
    void finish(int64_t lastFrame);

    size_t stepCount() const { return steps_.size(); }
    // The script: a JSON list, one step per line.
    std::string json() const;
    // Writes json() to the file; false with the reason.
    bool save(const std::string& path, std::string& error) const;

private:
    struct Step {
        int64_t frame;
        std::string body;  // the step's fields after "frame", as JSON
    };
    void add(int64_t frame, std::string body);

    std::vector<Step> steps_;
    engine::Vec2 screen_{-1, -1};
    bool finished_ = false;
};

// Watches the platform's event queue and turns the input events among them into the calls the window
// makes on the input system (the mouse as finger 0, touches as fingers 1 and up, the mapped keys, the
// first game pad), for the recorder. Events queue until delivered(): the window's event pump drains the
// whole queue, so everything queued by then reaches the input in the coming frame.
class WindowInputTap {
public:
    explicit WindowInputTap(Recorder& recorder);
    ~WindowInputTap();
    WindowInputTap(const WindowInputTap&) = delete;
    WindowInputTap& operator=(const WindowInputTap&) = delete;

    // Right after the window's event pump: frame is the frame about to run, windowSize the window's size
    // in points (what touches scale to) and inputScreen the input system's screen size (what turns
    // window pixels into screen points).
    void delivered(int64_t frame, engine::Vec2 windowSize, engine::Vec2 inputScreen);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
