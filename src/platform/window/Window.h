// The game's window and its GL context: a resizable, high-DPI aware SDL window with a GL 3.3 core
// context (or GL ES 3.0, as on a phone), and the events of the platform turned into the engine's input.
// The desktop loop owns one; the GL renderer draws into its context and tests open one offscreen.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/ui/UiRect.h"

namespace engine {

class InputSystem;

// How the window reads the platform's keys and sticks (an SDL key code, a raw stick axis); the session
// recorder reads them the same way so that a replay presses the same keys.
std::optional<Key> keyFromSdlKeycode(int32_t keycode);
float stickFromSdlAxis(int16_t raw);

// The keys a text field uses besides the characters it receives as text; None for every other key.
enum class EditKey : uint8_t { Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Insert, Delete, Backspace,
                               Space, Enter, Escape, A, C, V, X, Y, Z, Count, None = Count };

// Someone who reads the mouse and the keys before the game (the debug overlay). What it takes, the game
// never sees: a press it claims stays its own with every drag to the release, and a key it takes while
// typing does not go down for the game. Fullscreen (F11) and the overlay's own F1 are not offered.
class InputClaim {
public:
    virtual ~InputClaim() = default;
    // [px] window points. Every move is told, whoever holds the button.
    virtual void mouseMoved(Vec2 at) = 0;
    // The left button went down: true when the press is the claimant's (its release comes to it then).
    virtual bool claimPress(Vec2 at) = 0;
    virtual void pressReleased(Vec2 at) = 0;
    virtual void wheel(float steps) = 0;  // > 0 away from the player
    // A key went down or up: true (for a key going down) when the claimant takes it. A key going up is
    // handed to the game as well, so that a key held before the claimant began typing is let go.
    virtual bool key(EditKey key, bool down, bool ctrl, bool shift) = 0;
    virtual void text(const char* utf8) = 0;
};

struct WindowConfig {
    std::string title = "torus-arena";
    int width = 1280;   // [px] initial size in window points, > 0
    int height = 720;   // [px] initial size in window points, > 0
    bool gles = false;  // an OpenGL ES 3.0 context instead of desktop GL 3.3 core
    bool vsync = true;
};

// What one pump of the event queue found.
struct WindowEvents {
    bool quit = false;     // the window was closed or the system asked the game to end
    bool hidden = false;   // minimised, hidden or sent to the background: stop the frames
    bool resized = false;  // the window or its framebuffer changed size
    bool any = false;      // some event arrived (input, the window): the screen may change
    // The program was sent to the background since the last pump (a phone's home key, a minimised
    // window), even if it is back already: the run pauses and everything is saved.
    bool background = false;
    // The GL context is a new one (a phone took the old one away in the background and SDL made a new
    // one): every GL object of the old one is gone and has to be made again before the next frame.
    bool contextReset = false;
};

class Window {
public:
    Window();
    ~Window();  // closes
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL video, opens the window and makes its context current. False, with the reason, when
    // there is no display or the context cannot be made; nothing stays open then.
    bool open(const WindowConfig& config, std::string& error);
    void close();
    bool isOpen() const;
    bool gles() const;
    // The renderer's GL function lookup for the current context.
    static void* glProcAddress(const char* name);

    // Hands every queued event to the input (may be nullptr) and reports what happened to the window.
    WindowEvents pollEvents(InputSystem* input);
    // Sleeps in the event queue until the window is visible again; false when the game should quit:
    // the window was closed meanwhile, or `stopRequested` (may be null) says so. A request that raises
    // no event (a signal) is seen within kStopCheckMs while hidden. What it saw besides (a new
    // context) is in the next pollEvents().
    static constexpr int kStopCheckMs = 100;
    bool waitUntilVisible(InputSystem* input, bool (*stopRequested)() = nullptr);
    // Destroys the GL context and makes a new one current, as a phone's system and SDL do to a game in
    // the background, then reports it the way SDL does there (a render-device reset, seen by the next
    // pollEvents()). False, with the reason, when no new context can be made.
    bool replaceContext(std::string& error);
    void swap();
    void toggleFullscreen();
    // Who reads the mouse and keys before the game (nullptr: nobody). Presses it claimed before it was
    // changed still end with it.
    void setInputClaim(InputClaim* claim);

    // Both follow the surface the context really draws into, read again at every pump of the events:
    // what the system reports can be a size the window never took (a fullscreen switch without a
    // window manager is reported at the display's size while the window stays as it was).
    Vec2 size() const;             // [px] window points, what input events use
    // [px] What the system keeps of the window at each edge, in window points: where a fullscreen window
    // meets the display's usable bounds (SDL's view of bars), and the display cutout a phone reports
    // (platform/window/DisplayCutout.h). A windowed desktop window has neither: its frame keeps it clear.
    SafeAreaInsets safeArea() const;
    Vec2 framebufferSize() const;  // [px] of the drawable (larger than size() on high-DPI screens)
    std::string glDescription() const;  // "<renderer> / <version>" of the context, for the log

    struct Impl;

private:
    SafeAreaInsets usableBoundsInsets() const;
    // Hands the queued events on; what pollEvents() reports once is kept in impl_ until it does.
    WindowEvents pump(InputSystem* input);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
