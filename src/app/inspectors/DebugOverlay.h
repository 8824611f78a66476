// The debug overlay of windowed runs, toggled with F1, in an ImGui context of its own. It shows the scene
// tree with each object's active flag, the selected object's components with their fields live (numbers
// and flags editable), a frame-time graph and the scene's counts.
// The desktop loop owns one, lets it read the window's mouse and keys before the game (what it takes,
// the game never sees) and draws it over the game's UI.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/window/Window.h"
#include "platform/scene/Fields.h"

namespace engine {
class Scene;
}

namespace app {

// One line of the scene tree, parents before their children, roots in the scene's order.
struct OverlayRow {
    size_t object = 0;  // index into Scene::objects(), what edits and the selection name it by
    int depth = 0;      // 0 for a root
    std::string name;
    bool activeSelf = false;
    bool activeInHierarchy = false;
};

// The tree's rows; objects already destroyed this frame are left out, with their children.
std::vector<OverlayRow> overlayRows(const engine::Scene& scene);

// A change made in the overlay, applied after its frame is built so widgets never see a half-edited scene.
struct OverlayEdit {
    size_t object = 0;   // index into Scene::objects()
    int component = -1;  // index into the object's components; -1 edits the object's own active flag
    std::string field;   // a field the component lists (or "enabled"); unused for the active flag
    engine::OpArg value; // a bool for flags and the active flag, an int32_t or float for numbers
};

// Applies the edit through the fields' access by name. False, with nothing changed, when the object is
// gone (out of range or destroyed), the component index is wrong, or the field does not take the value.
bool applyOverlayEdit(engine::Scene& scene, const OverlayEdit& edit);

// Frame times the graph keeps.
inline constexpr int kOverlayFrameHistory = 240;  // [frames] of the graph, > 0

class DebugOverlay final : public engine::InputClaim {
public:
    DebugOverlay();
    ~DebugOverlay() override;  // frees its GL objects; needs the window's context current if init() succeeded
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    // Needs the GL context current. False, with the reason logged, when it cannot draw; the game runs on.
    bool init(bool gles);
    void shutdown();
    bool ready() const;
    // The GL context init() ran in is gone and a new one is current: the font texture, shader and
    // buffers are made again in it; what the overlay shows and whether it is open stay.
    bool contextReplaced();

    bool isOpen() const;
    void setOpen(bool open);
    void toggle();

    // The window's input, as it comes. Open, the overlay claims the presses that land on one of its
    // windows as drawn last frame, and while one of its fields is being typed in it takes every key
    // going down. Each frame takes at most one change of the button or of a key, so that a click or a
    // key stroke quicker than a frame still reaches the widgets as a press and a release.
    void mouseMoved(engine::Vec2 at) override;
    bool claimPress(engine::Vec2 at) override;
    void pressReleased(engine::Vec2 at) override;
    void wheel(float steps) override;
    bool key(engine::EditKey key, bool down, bool ctrl, bool shift) override;
    void text(const char* utf8) override;

    // The object picked in the scene tree (index into Scene::objects()), or -1; for tools and tests.
    long long selectedObject() const;

    // Where one frame's time went [s]: the whole frame (wall time), and within it the scene's own logic,
    // physics, navigation and rendering.
    struct FrameTimes {
        float total = 0, logic = 0, physics = 0, navigation = 0, render = 0;
    };
    // Records a frame for the graphs; called every frame, open or not.
    void frameTime(const FrameTimes& times);

    // Builds the overlay for the scene, applies the edits made in it and draws it over the window.
    // windowSize is in the points the mouse uses, framebufferSize in pixels. Returns the GL draw calls
    // made (0 while closed). lastDrawCalls is what the renderer counted in the previous frame.
    int draw(engine::Scene& scene, engine::Vec2 windowSize, engine::Vec2 framebufferSize, int lastDrawCalls);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
