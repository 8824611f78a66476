/*
 * Opens a window with a GL context through SDL, keeps track of the size it really draws at, and
 * turns SDL's event queue into engine input and a short report for the game loop. open() and
 * replaceContext() both make their context through makeContextCurrent(), which also looks up the
 * function pointers that belong to it. pump() is the one place that drains the queue; pollEvents()
 * and waitUntilVisible() both run it, and background trips or context resets stay in Impl until
 * pollEvents() reports them. Mouse presses are offered to the input claimant before the game's
 * input.
 */
#include "platform/window/Window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/window/DisplayCutout.h"

namespace engine {

namespace {

// [px] The size of the surface the current context draws into, or {0, 0} when the driver cannot tell:
// GLX on X11, EGL elsewhere (the offscreen driver, Wayland, phones). The entry points are looked up with
// each new context: closing the video subsystem unloads the GL library, so pointers kept from an earlier
// window would point into nothing.
struct SurfaceQuery {
    using GlxCurrentDisplay = void* (*)();
    using GlxCurrentDrawable = unsigned long (*)();
    using GlxQueryDrawable = void (*)(void*, unsigned long, int, unsigned int*);
    using EglCurrentDisplay = void* (*)();
    using EglCurrentSurface = void* (*)(int);
    using EglQuerySurface = unsigned (*)(void*, void*, int, int*);
    GlxCurrentDisplay glxDisplay = nullptr;
    GlxCurrentDrawable glxDrawable = nullptr;
    GlxQueryDrawable glxQuery = nullptr;
    EglCurrentDisplay eglDisplay = nullptr;
    EglCurrentSurface eglSurface = nullptr;
    EglQuerySurface eglQuery = nullptr;

    // A lookup may come back null, which is no error here: currentSurfaceSize() wants all three
    // pointers of a family before it calls any of them.
    static SurfaceQuery resolve() {
        SurfaceQuery q;
        q.glxDisplay = reinterpret_cast<GlxCurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
        q.glxDrawable = reinterpret_cast<GlxCurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
        q.glxQuery = reinterpret_cast<GlxQueryDrawable>(SDL_GL_GetProcAddress("glXQueryDrawable"));
        q.eglDisplay = reinterpret_cast<EglCurrentDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
        q.eglSurface = reinterpret_cast<EglCurrentSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
        q.eglQuery = reinterpret_cast<EglQuerySurface>(SDL_GL_GetProcAddress("eglQuerySurface"));
        return q;
    }

    // Asks GLX first and EGL second, and accepts an answer only when both sides are above zero.
    // The empty result makes refreshSize() fall back to SDL's drawable size.
    Vec2 currentSurfaceSize() const {
        if (glxDisplay && glxDrawable && glxQuery) {
            void* display = glxDisplay();
            unsigned long drawable = glxDrawable();
            if (display && drawable) {
                // The GLX query returns nothing, so a size it could not fill in shows only as the
                // zero set here.
                unsigned int w = 0, h = 0;
                glxQuery(display, drawable, 0x801D /* GLX_WIDTH */, &w);
                glxQuery(display, drawable, 0x801E /* GLX_HEIGHT */, &h);
                if (w > 0 && h > 0) return {static_cast<float>(w), static_cast<float>(h)};
            }
        }
        if (eglDisplay && eglSurface && eglQuery) {
            void* display = eglDisplay();
            // A context can have separate surfaces for drawing and reading; the one drawn into is
            // what counts.
            void* surface = eglSurface(0x3059 /* EGL_DRAW */);
            int w = 0, h = 0;
            if (display && surface && eglQuery(display, surface, 0x3057 /* EGL_WIDTH */, &w) &&
                eglQuery(display, surface, 0x3056 /* EGL_HEIGHT */, &h) && w > 0 && h > 0)
                return {static_cast<float>(w), static_cast<float>(h)};
        }
        return {};
    }
};

}  // namespace

// Holds everything that needs SDL's types, so that the header does without them. The window, the
// context and the pad are owned here and released by Window::close(); the claim is only borrowed.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // One controller at a time: while this is set, others that are plugged in are ignored.
    SDL_GameController* pad = nullptr;
    bool gles = false;
    // Remembered from open() so that replaceContext() asks for the same swap interval.
    bool vsync = true;
    // The latest known visibility. pump() keeps it up to date and waitUntilVisible() loops on it.
    bool hidden = false;
    // SDL counts subsystem starts, so close() may quit only after a start that succeeded, and once
    // for each.
    bool videoStarted = false;
    InputClaim* claim = nullptr;
    bool pressClaimed = false;  // the left button went down on the claimant and is still down
    Vec2 points;                // [px] of the window, as the surface has it
    Vec2 pixels;                // [px] of the surface
    // Reads the surface's size again; true when it changed.
    bool refreshSize();
    // Seen by a pump and kept until the next pollEvents() reports them.
    bool wentToBackground = false;
    bool contextReset = false;
    bool makeContextCurrent(bool vsync, std::string& error);
    // The offscreen driver draws into an EGL pbuffer, whose swap does nothing: without a finish the
    // driver never runs the queued frames and keeps every one of them (memory grows by tens of MB a
    // second on llvmpipe), and frame times would count only the queueing.
    void (*finish)() = nullptr;
    // Replaced with every context that makeContextCurrent() makes.
    SurfaceQuery surface;
};

// These are key codes, not scan codes: a letter is the one the keyboard layout gives, wherever the
// key sits. An unlisted key gives nullopt, and pump() then tells the game nothing.
std::optional<Key> keyFromSdlKeycode(int32_t k) {
    switch (k) {
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_a: return Key::A;
        case SDLK_d: return Key::D;
        case SDLK_w: return Key::W;
        case SDLK_s: return Key::S;
        case SDLK_SPACE: return Key::Space;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_AC_BACK: return Key::Back;
        case SDLK_F1: return Key::F1;
        case SDLK_F11: return Key::F11;
        default: return std::nullopt;
    }
}

namespace {

// Return and the keypad's Enter become one key. An unlisted key gives nullopt, which pump() passes
// to the claimant as EditKey::None, so the claimant still hears of it and can take it.
std::optional<EditKey> editKeyFromSdlKeycode(int32_t k) {
    switch (k) {
        case SDLK_TAB: return EditKey::Tab;
        case SDLK_LEFT: return EditKey::Left;
        case SDLK_RIGHT: return EditKey::Right;
        case SDLK_UP: return EditKey::Up;
        case SDLK_DOWN: return EditKey::Down;
        case SDLK_PAGEUP: return EditKey::PageUp;
        case SDLK_PAGEDOWN: return EditKey::PageDown;
        case SDLK_HOME: return EditKey::Home;
        case SDLK_END: return EditKey::End;
        case SDLK_INSERT: return EditKey::Insert;
        case SDLK_DELETE: return EditKey::Delete;
        case SDLK_BACKSPACE: return EditKey::Backspace;
        case SDLK_SPACE: return EditKey::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return EditKey::Enter;
        case SDLK_ESCAPE: return EditKey::Escape;
        case SDLK_a: return EditKey::A;
        case SDLK_c: return EditKey::C;
        case SDLK_v: return EditKey::V;
        case SDLK_x: return EditKey::X;
        case SDLK_y: return EditKey::Y;
        case SDLK_z: return EditKey::Z;
        default: return std::nullopt;
    }
}

}  // namespace

// Takes pixels from the real surface and scales them by SDL's own ratio of points to pixels. With
// SDL at 1280x720 points and 2560x1440 pixels the ratio is 0.5, so a 2560x1440 surface is 1280x720
// points. If SDL wrongly reports 1920x1080 for both while the surface stayed 1280x720, the ratio
// is 1 and both sizes come out as 1280x720.
bool Window::Impl::refreshSize() {
    Vec2 oldPoints = points, oldPixels = pixels;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    Vec2 real = surface.currentSurfaceSize();
    // One bad side is enough to drop the surface's answer, so width and height never come from
    // different sources.
    if (real.x <= 0 || real.y <= 0) real = {static_cast<float>(dw), static_cast<float>(dh)};
    // Points per pixel as the system counts them (1 but on high-DPI screens), applied to the real surface.
    const float sx = dw > 0 && w > 0 ? static_cast<float>(w) / static_cast<float>(dw) : 1.0f;
    // A zero size from SDL gives the ratio 1 instead of a division by zero.
    const float sy = dh > 0 && h > 0 ? static_cast<float>(h) / static_cast<float>(dh) : 1.0f;
    pixels = real;
    // Rounding keeps points whole, so the same sizes read again compare equal below.
    points = {std::round(real.x * sx), std::round(real.y * sy)};
    // pump() calls this every time, so an unchanged size has to leave without a log line.
    if (points == oldPoints && pixels == oldPixels) return false;
    log::info("window: " + std::to_string(static_cast<int>(pixels.x)) + "x" + std::to_string(static_cast<int>(pixels.y)) +
              " pixels");
    return true;
}

// The raw range is lopsided: 32767 gives exactly 1, but -32768 gives about -1.00003 and is cut to
// -1.
float stickFromSdlAxis(int16_t raw) { return std::fmax(-1.0f, static_cast<float>(raw) / 32767.0f); }

Window::Window() : impl_(std::make_unique<Impl>()) {}
// Also right for a window that was never opened, as close() checks each handle before it releases
// it.
Window::~Window() { close(); }

bool Window::isOpen() const { return impl_->window != nullptr; }
bool Window::gles() const { return impl_->gles; }
void* Window::glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

// Closes whatever was open first, so it can be called again on the same object. The order matters:
// hints come before SDL starts, GL attributes before the window is created, and the size is read
// only once a context is current. After the start of SDL, each failure goes through close() to
// give back what was already made.
bool Window::open(const WindowConfig& config, std::string& error) {
    close();
    // With SDL_MAIN_HANDLED the program keeps its own main(), and SDL has to be told so before it
    // is started.
    SDL_SetMainReady();
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers arrive once, as fingers
    // The other direction: the mouse must not arrive as a touch too, since pump() already turns it
    // into finger 0.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android then delivers the back button as the key SDLK_AC_BACK, which keyFromSdlKeycode()
    // maps to Key::Back, instead of leaving the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // Set only after the start succeeded, so that close() never quits what was not started.
    impl_->videoStarted = true;
    impl_->gles = config.gles;
    // SDL chooses the window's pixel format from these attributes, so they must be set before
    // SDL_CreateWindow(). They stay set, so replaceContext() gets the same kind of context without
    // repeating them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, config.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Width and height are in window points; on a high-DPI screen the drawable can have more
    // pixels than that.
    impl_->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                     config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        close();
        return false;
    }
    impl_->vsync = config.vsync;
    if (!impl_->makeContextCurrent(config.vsync, error)) {
        close();
        return false;
    }
    // Takes the first controller that opens. If opening one fails, pad stays null and the loop
    // tries the next.
    for (int i = 0; i < SDL_NumJoysticks() && !impl_->pad; ++i)
        if (SDL_IsGameController(i)) impl_->pad = SDL_GameControllerOpen(i);
    impl_->hidden = false;
    // Sizes from an earlier open() are cleared, so that refreshSize() sees a change and logs the
    // first size even when it is the same as before.
    impl_->points = impl_->pixels = {};
    impl_->refreshSize();
    return true;
}

// Leaves context null on failure and releases nothing else; the caller decides what becomes of the
// window. open() closes it, while replaceContext() leaves it open without a context.
bool Window::Impl::makeContextCurrent(bool withVsync, std::string& error) {
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot make a ") + (gles ? "GL ES 3.0" : "GL 3.3 core") + " context: " + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // Has to follow SDL_GL_MakeCurrent(), as on some platforms a GL function pointer belongs to
    // the context that is current at the lookup.
    surface = SurfaceQuery::resolve();
    const char* driver = SDL_GetCurrentVideoDriver();
    // On every other driver finish is null and swap() skips it, so the processor does not wait for
    // the graphics card there.
    finish = driver && std::string_view(driver) == "offscreen" ? reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"))
                                                                : nullptr;
    // Vsync is a wish, not a condition: a refusal is logged and the window still opens. A failure
    // to turn it off is not logged.
    if (SDL_GL_SetSwapInterval(withVsync ? 1 : 0) != 0 && withVsync)
        log::info(std::string("window: no vsync (") + SDL_GetError() + ")");
    return true;
}

bool Window::replaceContext(std::string& error) {
    if (!impl_->window) {
        error = "no window";
        return false;
    }
    // The old context is released from this thread before it is deleted.
    SDL_GL_MakeCurrent(impl_->window, nullptr);
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    // Cleared before the new context is tried: if that fails, close() must not delete the old one
    // a second time.
    impl_->context = nullptr;
    if (!impl_->makeContextCurrent(impl_->vsync, error)) return false;
    // The reset goes through SDL's queue, so pump() handles it on the same path as a real one. By
    // then the new context is already current, and the handler just finds the one that is stored.
    SDL_Event e{};
    e.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&e);
    return true;
}

// Releases in reverse order of need: the context before its window, and both before the video
// subsystem goes down. Each handle is cleared, so a second call does nothing. The input claim
// stays set and serves the next window opened on this object.
void Window::close() {
    if (impl_->pad) SDL_GameControllerClose(impl_->pad);
    impl_->pad = nullptr;
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    impl_->context = nullptr;
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    if (impl_->videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    impl_->videoStarted = false;
}

// pump() leaves background and contextReset unset in its result. They are taken from Impl and
// cleared in one step here, so each is reported once, even when it was a pump inside
// waitUntilVisible() that saw it.
WindowEvents Window::pollEvents(InputSystem* input) {
    WindowEvents out = pump(input);
    out.background = std::exchange(impl_->wentToBackground, false);
    out.contextReset = std::exchange(impl_->contextReset, false);
    return out;
}

// Empties the whole queue and then checks the window itself, since flags and surface size can
// differ from what the events said. input may be null: window state and the claimant are still
// served.
WindowEvents Window::pump(InputSystem* input) {
    WindowEvents out;
    SDL_Event e;
    // Only the finger events use this copy. It is read again after a size event, so touches later
    // in the same batch are scaled by the new size.
    Vec2 windowSize = size();
    while (SDL_PollEvent(&e)) {
        out.any = true;
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: out.quit = true; break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                impl_->hidden = true;
                // Kept apart from hidden, because a window that goes away and returns within one
                // pump ends up visible but must still count as having been in the background.
                impl_->wentToBackground = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND: impl_->hidden = false; break;
            // SDL on Android made a new context on the return from the background: ours is gone.
            case SDL_RENDER_DEVICE_RESET:
                // Only the handle is taken over; the old context is not deleted, as it no longer
                // exists. Without a current context the old handle stays.
                if (SDL_GLContext current = SDL_GL_GetCurrentContext()) impl_->context = current;
                impl_->contextReset = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        impl_->hidden = true;
                        impl_->wentToBackground = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_EXPOSED: impl_->hidden = false; break;
                    // SDL can send both events for one resize. The second finds nothing changed,
                    // and resized keeps the true from the first.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        if (impl_->refreshSize()) out.resized = true;
                        windowSize = size();
                        break;
                    case SDL_WINDOWEVENT_CLOSE: out.quit = true; break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                // A held key counts as one press, for the claimant as well as for the game.
                if (down && e.key.repeat) break;
                const SDL_Keycode sym = e.key.keysym.sym;
                // Switched here for each window, and the press still goes on to the game as
                // Key::F11.
                if (down && sym == SDLK_F11) toggleFullscreen();
                bool taken = false;
                if (impl_->claim && sym != SDLK_F1 && sym != SDLK_F11)
                    taken = impl_->claim->key(editKeyFromSdlKeycode(sym).value_or(EditKey::None), down,
                                              (e.key.keysym.mod & KMOD_CTRL) != 0, (e.key.keysym.mod & KMOD_SHIFT) != 0);
                // The two key tables differ: Tab has an EditKey but no Key, so it ends at the
                // claimant. Whether a key was taken matters only on the way down.
                if (auto k = keyFromSdlKeycode(sym); k && input) {
                    if (!down) input->keyUp(*k);
                    else if (!taken) input->keyDown(*k);
                }
                break;
            }
            case SDL_TEXTINPUT:
                // A typed letter arrives twice, as a key and as text. The text goes to the
                // claimant alone.
                if (impl_->claim) impl_->claim->text(e.text.text);
                break;
            case SDL_MOUSEWHEEL:
                // A flipped wheel ("natural" scrolling) reports the opposite sign: y = -1 is
                // turned back into 1. The game's input gets no wheel.
                if (impl_->claim && e.wheel.which != SDL_TOUCH_MOUSEID)
                    impl_->claim->wheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
                break;
            // The mouse is one finger, id 0, so the desktop plays like a phone.
            case SDL_MOUSEBUTTONDOWN: {
                // Other buttons do nothing, and mouse events that SDL makes from touches are
                // dropped because the finger events cover them.
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
                const Vec2 at{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                // The claimant learns the position first, so claimPress() can rely on it being
                // current.
                if (impl_->claim) impl_->claim->mouseMoved(at);
                // Once a press is claimed, another press before its release goes neither to the
                // claimant nor to the game.
                if (impl_->claim && !impl_->pressClaimed && impl_->claim->claimPress(at)) impl_->pressClaimed = true;
                else if (input && !impl_->pressClaimed) input->fingerDown(0, at);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                const Vec2 at{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
                if (impl_->claim) impl_->claim->mouseMoved(at);
                // Only a drag counts as a finger moving. Moving the mouse with no button held has
                // no match on a touch screen.
                if (input && (e.motion.state & SDL_BUTTON_LMASK) && !impl_->pressClaimed) input->fingerMove(0, at);
                break;
            }
            case SDL_MOUSEBUTTONUP: {
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
                const Vec2 at{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                // The release follows the press and not the place: a claimed press dragged out
                // over the game does not end as a fingerUp() that had no fingerDown().
                if (impl_->pressClaimed) {
                    impl_->pressClaimed = false;
                    if (impl_->claim) impl_->claim->pressReleased(at);
                } else if (input) {
                    input->fingerUp(0, at);
                }
                break;
            }
            // SDL gives fingers in [0, 1] of the window; real touches take ids above the mouse's 0.
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (!input) break;
                // A touch at x = 0.5 in a window 1280 points wide lands at 640, the same units as
                // the mouse.
                Vec2 p{e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y};
                // The mask keeps 30 bits of SDL's 64-bit id, so the sum fits an int32_t and is at
                // least 1: SDL's finger 0 becomes 1.
                auto id = static_cast<int32_t>(1 + (e.tfinger.fingerId & 0x3fffffff));
                if (e.type == SDL_FINGERDOWN) input->fingerDown(id, p);
                else if (e.type == SDL_FINGERMOTION) input->fingerMove(id, p);
                else input->fingerUp(id, p);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // In this event which is a device index, as SDL_GameControllerOpen() wants it; in
                // the removal event below it is an instance id, so the two must not be compared.
                if (!impl_->pad) impl_->pad = SDL_GameControllerOpen(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (impl_->pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(impl_->pad)) == e.cdevice.which) {
                    SDL_GameControllerClose(impl_->pad);
                    impl_->pad = nullptr;
                    // No more events will come from this pad, so a tilted stick or a held button
                    // would otherwise stay that way for the game.
                    if (input) input->gamepadStick(0, 0), input->gamepadSouth(false);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (input && e.cbutton.button == SDL_CONTROLLER_BUTTON_A) input->gamepadSouth(e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                // The event carries one axis only, so both are read from the pad to hand over a
                // whole stick position. SDL counts down as positive and the sign is turned: a
                // stick pushed fully up reads -32768 and arrives as 1.
                if (input && impl_->pad &&
                    (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY))
                    input->gamepadStick(stickFromSdlAxis(SDL_GameControllerGetAxis(impl_->pad, SDL_CONTROLLER_AXIS_LEFTX)),
                                        -stickFromSdlAxis(SDL_GameControllerGetAxis(impl_->pad, SDL_CONTROLLER_AXIS_LEFTY)));
                break;
            default: break;
        }
    }
    // The window's own flags have the last word: a minimised window stays hidden even if an event
    // in this batch cleared the mark. Only the step from visible to hidden counts as a new trip to
    // the background.
    if (impl_->window && (SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
        if (!impl_->hidden) impl_->wentToBackground = true;
        impl_->hidden = true;
    }
    // Every pump, not only on the system's size events: a window whose new size equals what the system
    // last (wrongly) reported sends none.
    if (impl_->window && impl_->refreshSize()) out.resized = true;
    out.hidden = impl_->hidden;
    return out;
}

// Returns true at once, without touching the queue, when the window is visible. Otherwise it
// alternates between a wait and a pump, as only pump() can clear hidden.
bool Window::waitUntilVisible(InputSystem* input, bool (*stopRequested)()) {
    while (impl_->hidden) {
        if (stopRequested) {
            // A SIGTERM does not wake the event queue: look at the request between short waits, so a
            // game told to end in the background ends instead of sleeping on until it is shown.
            if (stopRequested()) return false;
            // With a null argument the wait leaves the event in the queue, so the pump below still
            // gets it. After a timeout the pump runs as well and finds the queue empty.
            SDL_WaitEventTimeout(nullptr, kStopCheckMs);
        } else if (!SDL_WaitEvent(nullptr)) {
            return true;  // the queue broke: carry on rather than hang
        }
        // Uses pump() and not pollEvents(), which would clear the background and context marks
        // before the game loop has seen them.
        if (pump(input).quit) return false;
    }
    return true;
}

void Window::swap() {
    if (!impl_->window) return;
    if (impl_->finish) impl_->finish();
    SDL_GL_SwapWindow(impl_->window);
}

// Reads the present state from the window's flags, so there is no second copy to fall out of step.
// The new size is picked up by refreshSize() in a pump.
void Window::toggleFullscreen() {
    if (!impl_->window) return;
    bool full = SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    log::info(full ? "window: fullscreen off" : "window: fullscreen on");
}

// The pointer is borrowed and used during every pump, so the claimant has to be unset with nullptr
// before it is destroyed.
void Window::setInputClaim(InputClaim* claim) { impl_->claim = claim; }

// Impl keeps its last sizes after close(), so a closed window has to answer with zero here.
Vec2 Window::size() const { return impl_->window ? impl_->points : Vec2{}; }
Vec2 Window::framebufferSize() const { return impl_->window ? impl_->pixels : Vec2{}; }

SafeAreaInsets Window::safeArea() const {
    if (!impl_->window) return {};
    // The display cutout (reported by the phone's activity; SDL's usable bounds leave it out) counts
    // fullscreen or not: a phone's window is always the whole screen.
    return safeAreaWithCutout(usableBoundsInsets(), displayCutoutPixels(), impl_->points, impl_->pixels);
}

// Compares the window's rectangle with the display's usable one, edge by edge. A window at (0, 0)
// of 1920x1080 with usable bounds at (0, 40) of 1920x1000 gives top 40 and bottom 1080 - 1040 =
// 40, with left and right 0. Desktop fullscreen contains the fullscreen bit, so it passes the test
// below.
SafeAreaInsets Window::usableBoundsInsets() const {
    SafeAreaInsets out;
    if (!impl_->window || !(SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN)) return out;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    SDL_Rect usable{};
    // If the display cannot be found or its bounds make no sense, the insets stay as they were
    // made.
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return out;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(impl_->window, &x, &y);
    SDL_GetWindowSize(impl_->window, &w, &h);
    // Usable bounds that reach past the window's edge would give a negative inset, so each side
    // stops at 0.
    out.left = static_cast<float>(std::max(0, usable.x - x));
    out.top = static_cast<float>(std::max(0, usable.y - y));
    out.right = static_cast<float>(std::max(0, (x + w) - (usable.x + usable.w)));
    out.bottom = static_cast<float>(std::max(0, (y + h) - (usable.y + usable.h)));
    return out;
}


// Reads from the context that is current on the calling thread; a string the driver does not give
// shows as "?".
std::string Window::glDescription() const {
    if (!impl_->context) return "none";
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return "unknown";
    auto text = [&](unsigned name) {
        const unsigned char* s = getString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(0x1F01 /* GL_RENDERER */) + " / " + text(0x1F02 /* GL_VERSION */);
}

}  // namespace engine
