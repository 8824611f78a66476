// The rectangle of a user-interface element, in pixels of the 1920x1080 reference screen. It is
// anchored in its parent's rectangle the way mainstream engines do it: anchors, pivot, anchored position, size.
// Scene data fills it; the UI renderer draws in it and the touch input hit-tests it with containsPoint.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

// The UI is designed on a screen of this size; the canvas scaler below fits it into the window.
constexpr float kUiReferenceWidth = 1920.0f;   // [px]
constexpr float kUiReferenceHeight = 1080.0f;  // [px]

// An axis-aligned rectangle in reference pixels. The origin is the bottom-left corner of the screen and
// y grows upwards, so anchors and positions read the same as in the scene data.
struct PixelRect {
    float x = 0, y = 0;           // bottom-left corner
    float width = 0, height = 0;  // may come out negative from odd data; such a rect contains nothing

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Left and bottom edges are inside, right and top edges outside, so touching rects never share a point.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const PixelRect& a, const PixelRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

// [px] What the platform keeps of the window at each edge (a notch, rounded corners, a system bar), in
// window points. The UI lays itself out in the rest; the 3D view still fills the whole window.
struct SafeAreaInsets {
    float left = 0, top = 0, right = 0, bottom = 0;  // each >= 0
    friend bool operator==(const SafeAreaInsets&, const SafeAreaInsets&) = default;
};

// The canvas scaler: how the reference screen meets the window. The reference is scaled uniformly by
// the factor that just fits it into the safe area, matching the width on shapes narrower than 16:9 (a
// 4:3 tablet, a portrait window) and the height on wider ones (a 20:9 phone), so nothing is ever
// stretched or squeezed and the reference's 1920x1080 always fits. The room left over along the other
// axis goes where the anchors say: a corner-anchored control stays in its corner, a centred panel in
// the middle. UI units stay the scene data's "reference pixels".
//
// An ad banner at the bottom of the safe area is room the game cannot use: the reference is fitted
// into the safe area above it, so every control of the game stands clear of the banner at every banner
// size and screen shape (the UI shrinks where the shape has no room to spare, and only moves up where
// it has). Only the ad network's own canvases (Canvas::coversBanner) lay out in the whole safe area.
struct UiScreen {
    Vec2 window{1280, 720};  // [px] window points, what input events use; > 0
    SafeAreaInsets safe;
    // [px] window points of the ad banner's strip at the bottom of the safe area; 0 while none shows.
    // The ad client whose banner is on screen keeps it current. A banner that would leave less than
    // a point above it is ignored, as odd insets are.
    float banner = 0;

    // UI units per window point.
    float unitsPerPoint() const;
    // The whole window in UI units.
    Vec2 canvasSize() const;
    // The safe area in UI units, bottom-left origin of the window, the banner's strip included.
    PixelRect safeRect() const;
    // The safe area above the banner in UI units: the rect every game Canvas lays out in.
    PixelRect layoutRect() const;
    // [UI units] the banner's strip as laid out (0 while none shows).
    float bannerUnits() const;
};

// The screen the UI is laid out for: the input system keeps its window size current (a new input
// system starts from the defaults), the program sets the safe area. One per process, as the window is.
UiScreen& uiScreen();
// The rect a game Canvas lays out in: the safe area of uiScreen() above the banner.
inline PixelRect canvasRootRect() { return uiScreen().layoutRect(); }
// The rect the Canvas on this object lays out in: the whole safe area for a canvas that covers the
// banner, canvasRootRect() for every other one.
PixelRect canvasRootRect(const GameObject& canvasObject);

class UiRect : public Component {
public:
    static constexpr bool kIsUiRect = true;  // objects count these in their subtrees
    // Anchors are fractions of the parent rect (0,0 bottom-left, 1,1 top-right). Equal anchors pin the
    // pivot to one point of the parent; different anchors stretch the rect with the parent.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The point of this rect, as a fraction of its own size, that anchoredPosition places.
    Vec2 pivot{0.5f, 0.5f};
    // [px] offset of the pivot from the anchor point (the anchors' rect, blended by the pivot).
    Vec2 anchoredPosition{0, 0};
    // [px] with equal anchors, the rect's size; with stretching anchors, what is added to the anchors'
    // span (0 = exactly the span, -40 = 20 px inside it on each side).
    Vec2 size{100, 100};

    void describe(FieldVisitor& v) override;

    // The rect in reference pixels, through the parent chain: the nearest parent with a UiRect gives the
    // parent rect; an object with a Canvas, or no UiRect above, stands for the canvas (canvasRootRect()).
    // A parent's enabled VerticalLayoutGroup places the rect vertically (see VerticalLayoutGroup.h).
    // The transform's scale is not applied: scaling is a drawing effect around the pivot.
    PixelRect rect() const;
    // Whether a point in reference pixels (bottom-left origin) lies in rect().
    bool containsPoint(Vec2 referencePoint) const { return rect().contains(referencePoint); }
};

// The rect that the UI children of this object are laid out in: its own rect, the whole reference
// screen for a canvas, or what the nearest UI parent gives when it has no UiRect.
PixelRect childAreaOf(const GameObject& object);
// The rect a UiRect's own values give inside a parent rect, without layout groups.
PixelRect layoutInParent(const UiRect& r, const PixelRect& parent);
// The height a UiRect's own values give inside a parent rect of this height.
float heightInParent(const UiRect& r, float parentHeight);

// A point in window pixels (top-left origin, y down) to UI units from the window's bottom-left corner,
// through the canvas scaler for a window of this size and uiScreen()'s safe area. Input and the UI
// renderer both go through this scale, so taps land where things are drawn.
Vec2 windowToReference(Vec2 windowPixel, Vec2 windowSize);
// The other way: a point in UI units to the window pixel it is drawn at (where a tap must land).
Vec2 referenceToWindow(Vec2 referencePoint, Vec2 windowSize);

}  // namespace engine
