/*
 * Resolves UI rectangles through the object tree and converts between window points and UI units.
 * rectOf and parentRectOf call each other up the tree until a Canvas or the top gives the root
 * rectangle, then layoutInParent applies each rect's own anchors on the way back. Rectangles are
 * worked out anew on each call, so a change to a parent or to the shared uiScreen() shows in the
 * next one. The scale comes from unitsPerPoint, which layout and tap conversion must share.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace engine {
namespace {

PixelRect rectOf(const GameObject& object, const UiRect& own);

// The rect that object's UiRect is laid out in: objects without a UiRect in between are passed through.
PixelRect parentRectOf(const GameObject& object) {
    for (const GameObject* p = object.parent(); p; p = p->parent()) {
        // Canvas is tested before UiRect because a canvas object may carry both, as makeScreen's
        // root does, and its UiRect must not count.
        if (p->getComponent<Canvas>()) return canvasRootRect(*p);
        if (const UiRect* r = p->getComponent<UiRect>()) return rectOf(*p, *r);
    }
    return canvasRootRect();
}

PixelRect rectOf(const GameObject& object, const UiRect& own) {
    if (object.getComponent<Canvas>()) return canvasRootRect(object);
    PixelRect parent = parentRectOf(object);
    if (const GameObject* p = object.parent()) {
        const VerticalLayoutGroup* group = p->getComponent<VerticalLayoutGroup>();
        if (group && group->enabled()) return group->placeChild(object, own, parent);
    }
    return layoutInParent(own, parent);
}

}  // namespace

void UiRect::describe(FieldVisitor& v) {
    v.field("anchorMin", anchorMin);
    v.field("anchorMax", anchorMax);
    v.field("pivot", pivot);
    v.field("anchoredPosition", anchoredPosition);
    v.field("size", size);
}

PixelRect UiRect::rect() const { return rectOf(gameObject(), *this); }

PixelRect canvasRootRect(const GameObject& canvasObject) {
    const Canvas* canvas = canvasObject.getComponent<Canvas>();
    return canvas && canvas->coversBanner ? uiScreen().safeRect() : canvasRootRect();
}

PixelRect childAreaOf(const GameObject& object) {
    if (object.getComponent<Canvas>()) return canvasRootRect(object);
    if (const UiRect* r = object.getComponent<UiRect>()) return rectOf(object, *r);
    return parentRectOf(object);
}

// In a 1920x1080 parent at the origin, centred anchors and pivot with position (100, -50) and size
// 400x200 put the pivot at (1060, 490) and the corner at (860, 390). With anchors 0 to 1 and size
// -40 the width is 1880 and x is 20.
PixelRect layoutInParent(const UiRect& r, const PixelRect& parent) {
    const Vec2 lo{parent.x + r.anchorMin.x * parent.width, parent.y + r.anchorMin.y * parent.height};
    const Vec2 hi{parent.x + r.anchorMax.x * parent.width, parent.y + r.anchorMax.y * parent.height};
    PixelRect out;
    out.width = (hi.x - lo.x) + r.size.x;
    out.height = (hi.y - lo.y) + r.size.y;
    const Vec2 anchorPoint{lo.x + (hi.x - lo.x) * r.pivot.x, lo.y + (hi.y - lo.y) * r.pivot.y};
    const Vec2 pivotAt = anchorPoint + r.anchoredPosition;
    out.x = pivotAt.x - r.pivot.x * out.width;
    out.y = pivotAt.y - r.pivot.y * out.height;
    return out;
}

// Must stay the same formula as the height in layoutInParent.
float heightInParent(const UiRect& r, float parentHeight) {
    return (r.anchorMax.y - r.anchorMin.y) * parentHeight + r.size.y;
}

UiScreen& uiScreen() {
    static UiScreen screen;
    return screen;
}

float UiScreen::unitsPerPoint() const {
    if (window.x <= 0 || window.y <= 0) return 1.0f;
    // Insets that would leave less than a point are taken as no safe area rather than a zero scale.
    const float w = window.x - std::max(0.0f, safe.left) - std::max(0.0f, safe.right);
    float h = window.y - std::max(0.0f, safe.top) - std::max(0.0f, safe.bottom);
    if (banner > 0 && h - banner >= 1) h -= banner;
    const Vec2 room = w >= 1 && h >= 1 ? Vec2{w, h} : window;
    // The larger ratio belongs to the tighter axis; the smaller one would push the reference off
    // that axis. A 1280x960 window gives max(1.5, 1.125) = 1.5, so the canvas is 1920x1440.
    return std::max(kUiReferenceWidth / room.x, kUiReferenceHeight / room.y);
}

float UiScreen::bannerUnits() const {
    if (!(banner > 0)) return 0.0f;
    const PixelRect whole = safeRect();
    const float units = banner * unitsPerPoint();
    return whole.height - units >= unitsPerPoint() ? units : 0.0f;
}

// For a 1280x720 window without insets and a banner of 60, the scale is 1080/660, about 1.636: the
// safe rect is about 1178 high, the banner 98, and 1080 remains.
PixelRect UiScreen::layoutRect() const {
    PixelRect r = safeRect();
    const float b = bannerUnits();
    r.y += b;
    r.height -= b;
    return r;
}

Vec2 UiScreen::canvasSize() const {
    const float k = unitsPerPoint();
    return {window.x * k, window.y * k};
}

PixelRect UiScreen::safeRect() const {
    const float k = unitsPerPoint();
    const float l = std::max(0.0f, safe.left), r = std::max(0.0f, safe.right);
    const float t = std::max(0.0f, safe.top), b = std::max(0.0f, safe.bottom);
    if (window.x - l - r < 1 || window.y - t - b < 1) return {0, 0, window.x * k, window.y * k};
    // The origin is at the bottom left, so the bottom inset moves y while the top one only
    // shortens the height.
    return {l * k, b * k, (window.x - l - r) * k, (window.y - t - b) * k};
}

Vec2 windowToReference(Vec2 windowPixel, Vec2 windowSize) {
    if (windowSize.x <= 0 || windowSize.y <= 0) return {};
    // Works on a copy, so the caller's window size sets this scale without changing the shared
    // screen.
    UiScreen screen = uiScreen();
    screen.window = windowSize;
    const float k = screen.unitsPerPoint();
    return {windowPixel.x * k, (windowSize.y - windowPixel.y) * k};
}

Vec2 referenceToWindow(Vec2 referencePoint, Vec2 windowSize) {
    if (windowSize.x <= 0 || windowSize.y <= 0) return {};
    UiScreen screen = uiScreen();
    screen.window = windowSize;
    const float k = screen.unitsPerPoint();
    // Undoes windowToReference with the same scale: at 1280x720 without insets or banner, (960,
    // 1080) returns to (640, 0).
    return {referencePoint.x / k, windowSize.y - referencePoint.y / k};
}

TA_REGISTER_COMPONENT(UiRect);

}  // namespace engine
