// The rectangle of a user-interface element, in pixels of the 1920x1080 reference screen. It is
// anchored in its parent's rectangle the way mainstream engines do it: anchors, pivot, anchored position, size.
// Scene data fills it; the UI renderer draws in it and the touch input hit-tests it with containsPoint.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

// The UI is laid out on a screen of this size and scaled to the window by the renderer.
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

inline PixelRect referenceScreenRect() { return {0, 0, kUiReferenceWidth, kUiReferenceHeight}; }

class UiRect : public Component {
public:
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
    // parent rect; an object with a Canvas, or no UiRect above, stands for the whole reference screen.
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

// A point in window pixels (top-left origin, y down) to reference pixels, stretching the reference
// screen over the whole window. Input and the UI renderer both go through this, so taps land where
// things are drawn.
Vec2 windowToReference(Vec2 windowPixel, Vec2 windowSize);
// The other way: a point in reference pixels to the window pixel it is drawn at (where a tap must land).
Vec2 referenceToWindow(Vec2 referencePoint, Vec2 windowSize);

}  // namespace engine
