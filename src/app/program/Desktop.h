// The desktop loop: the game in a window at the display's rate, the platform's events fed to the input,
// the 3D renderer, the UI and (toggled with F1) the debug overlay drawn each frame, frames stopped while
// the window is hidden, and the optional screenshot of the last frame; with --record, the session's
// input written as a script and the headless summary line of the run.
// Made by main for a windowed start (when a display is there); render tests run the real binary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/program/Options.h"
#include "platform/math/Math.h"

namespace engine {
class Engine;
class InputSystem;
class Window;
}  // namespace engine

namespace app {

class DesktopRunner {
public:
    DesktopRunner(const Options& options, engine::Engine& engine, engine::InputSystem& input);
    ~DesktopRunner();  // takes the renderer out of the engine and closes the window
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;

    // Opens the window (GL 3.3 core, or GL ES 3.0 with --gles) and makes the renderers. False, with the
    // reason, when there is no display or no context; main then runs headless.
    bool open(std::string& error);
    // Runs until the window closes, the game quits or the --seconds/--frames budget is spent (those
    // runs step the fixed headless frame time, so screenshots are repeatable). False if a scene load
    // failed or the screenshot could not be written (the reason is logged). Called again after a
    // budget was spent, it goes on to the options' new budget (counted from the first frame).
    bool run();

    int64_t framesRun() const;
    double firstFrameSeconds() const;  // [s] from open() to the end of the first frame
    double meanFrameSeconds() const;   // [s] wall time per frame, the first one not counted
    int lastDrawCalls() const;
    // The F1 debug overlay: whether it could start (GL) and whether it is showing.
    bool overlayReady() const;
    bool overlayOpen() const;
    int lastOverlayDrawCalls() const;  // GL draw calls of the overlay in the last frame (0 while closed)
    // Whether the loop sleeps in the background now (asked from another thread), and whether the game's
    // sound is held.
    bool inBackground() const;
    bool soundPaused() const;
    // The window and its GL context, for what the platform does to them (tests replace the context).
    engine::Window& window();
    long long overlaySelection() const;  // the object picked in the overlay's tree (Scene::objects() index), or -1
    engine::Vec2 windowSize() const;     // [px] window points, as the input reads them
    engine::Vec2 framebufferSize() const;  // [px] of the surface, what the renderers are given each frame
    // With --record: the summary line a headless replay of the recording prints (empty otherwise).
    std::string summary() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
