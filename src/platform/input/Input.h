// Player input: touches (fingers, and the mouse on the desktop, as one touch), UI pointer events,
// taps on scene objects, the back key, and the named axes "Horizontal"/"Vertical" and button "Jump".
// The desktop loop (from SDL events), tests and the autoplay feed it the same events; once per frame,
// at the input step, it turns them into this frame's touches and delivers pointer events and taps.
// The program adds one InputSystem to the Engine; logic reads it through engine::input().
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/math/Math.h"
#include "platform/scene/Ref.h"

namespace engine {

class Button;
class Camera;
class GameObject;
class Scene;
class UiRect;

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended };

// One finger this frame, in screen pixels with the origin at the bottom-left and y upwards.
struct Touch {
    int32_t fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  // [px] movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// What a UI element under a finger receives.
struct PointerEvent {
    Vec2 position;           // [px] screen, bottom-left origin
    Vec2 screenSize;         // [px]
    const Camera* pressCamera = nullptr;  // the camera that drew the element (none for screen overlays)
};

// Implemented by components that take the pointer themselves (the joystick). The nearest handler on the
// touched element or above it receives the press, every drag while the finger is down, and the release.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) { (void)e; }
    virtual void onDrag(const PointerEvent& e) { (void)e; }
    virtual void onPointerUp(const PointerEvent& e) { (void)e; }
};

// The point of the screen inside the rect, relative to the rect's pivot, in reference pixels (the UI's
// units). False when the screen has no size.
bool screenPointToLocalPointInRectangle(const UiRect& rect, Vec2 screenPoint, Vec2 screenSize, Vec2& local);

enum class Key : uint8_t { Left, Right, Up, Down, A, D, W, S, Space, Escape, Back, F1, F11, Count };

class InputSystem : public EngineSystem {
public:
    static constexpr float kStickDeadZone = 0.2f;  // [0..1] game-pad stick travel that reads as 0
    static constexpr int kMaxTouches = 10;

    InputSystem();
    ~InputSystem() override;

    // --- events, in the order they happen (window pixels, top-left origin, as SDL gives them) ---
    void fingerDown(int32_t fingerId, Vec2 windowPixel);
    void fingerMove(int32_t fingerId, Vec2 windowPixel);
    void fingerUp(int32_t fingerId, Vec2 windowPixel);
    void keyDown(Key key);
    void keyUp(Key key);
    void gamepadStick(float x, float y);  // [-1, 1], y up
    void gamepadSouth(bool down);
    void setScreenSize(Vec2 windowPixels);
    Vec2 screenSize() const { return screen_; }

    // --- this frame, for logic ---
    // The game's touches: fingers that began off the interface, in the order they went down. A finger
    // that began on a UI element belongs to that element until it lifts and is not listed here.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_[static_cast<size_t>(index)]; }
    // "Horizontal" and "Vertical" in [-1, 1] (keys: A/D and arrows, W/S and arrows; the game-pad stick).
    float axis(std::string_view name) const;
    // "Jump": Space or the game-pad's south button, held.
    bool button(std::string_view name) const;
    // The back key (Escape, the phone's back button) went down this frame and no screen on top of the
    // game (a BackKeyButton's) took it.
    bool backPressed() const { return backPressed_; }
    bool keyPressedThisFrame(Key key) const { return pressedThisFrame_[static_cast<size_t>(key)]; }
    bool keyHeld(Key key) const { return held_[static_cast<size_t>(key)]; }
    // The button a finger is holding down (for its pressed look), or nullptr.
    Button* pressedButton() const;

    // The screen position of a world point through the scene's camera (for scripted taps and the
    // autoplay). False when there is no camera or the point is behind it.
    bool worldToScreen(Scene& scene, Vec3 world, Vec2& screenPoint) const;
    // The same point in UI units from the window's bottom-left corner, as UiRect::rect() counts them
    // (through the canvas scaler for this window): where the UI puts something over a world object.
    // Leaves uiPoint as it was when false.
    bool worldToUi(Scene& scene, Vec3 world, Vec2& uiPoint) const;
    // The topmost UI element under a screen point that takes pointers or blocks them, or nullptr.
    GameObject* uiElementAt(Scene& scene, Vec2 screenPoint) const;

    // Counted from what happened, for tools and tests.
    int64_t tapsDelivered() const { return tapsDelivered_; }
    int64_t uiPresses() const { return uiPresses_; }

    void input(Scene& scene) override;
    void sceneUnloading(Scene& scene) override;

private:
    struct Event {
        enum Kind : uint8_t { Down, Move, Up } kind;
        int32_t finger;
        Vec2 position;  // bottom-left origin
    };
    struct Finger {
        int32_t id;
        Vec2 position;
        Vec2 moved;        // since the last frame
        bool began;
        bool ended;
        Ref<GameObject> uiTarget;  // the element this finger pressed, if any
        bool onUi;
    };
    Vec2 toScreen(Vec2 windowPixel) const { return {windowPixel.x, screen_.y - windowPixel.y}; }
    void press(Scene& scene, Finger& f);
    void release(Scene& scene, Finger& f);
    void pick(Scene& scene, Vec2 screenPoint);
    // A screen on top (BackKeyButton) takes the back key before the game: true when one did.
    bool backToScreen(Scene& scene);
    Finger* finger(int32_t id);

    Vec2 screen_{1280, 720};
    std::vector<Event> events_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    bool held_[static_cast<size_t>(Key::Count)] = {};
    bool pressedThisFrame_[static_cast<size_t>(Key::Count)] = {};
    bool pendingPress_[static_cast<size_t>(Key::Count)] = {};
    bool backPressed_ = false;
    Vec2 stick_;
    bool south_ = false;
    int64_t tapsDelivered_ = 0;
    int64_t uiPresses_ = 0;
};

// The program's input system (nullptr when none was added, as in bare engine tests).
InputSystem* inputSystem();
// For logic: the input system, or a still one when none exists (no touches, axes 0).
const InputSystem& input();

}  // namespace engine
