#include "platform/ui/UiRect.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace engine {
namespace {

PixelRect rectOf(const GameObject& object, const UiRect& own);

// The rect that object's UiRect is laid out in: objects without a UiRect in between are passed through.
PixelRect parentRectOf(const GameObject& object) {
    for (const GameObject* p = object.parent(); p; p = p->parent()) {
        if (p->getComponent<Canvas>()) return referenceScreenRect();
        if (const UiRect* r = p->getComponent<UiRect>()) return rectOf(*p, *r);
    }
    return referenceScreenRect();
}

PixelRect rectOf(const GameObject& object, const UiRect& own) {
    if (object.getComponent<Canvas>()) return referenceScreenRect();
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

PixelRect childAreaOf(const GameObject& object) {
    if (object.getComponent<Canvas>()) return referenceScreenRect();
    if (const UiRect* r = object.getComponent<UiRect>()) return rectOf(object, *r);
    return parentRectOf(object);
}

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

float heightInParent(const UiRect& r, float parentHeight) {
    return (r.anchorMax.y - r.anchorMin.y) * parentHeight + r.size.y;
}

Vec2 windowToReference(Vec2 windowPixel, Vec2 windowSize) {
    if (windowSize.x <= 0 || windowSize.y <= 0) return {};
    return {windowPixel.x / windowSize.x * kUiReferenceWidth,
            (1.0f - windowPixel.y / windowSize.y) * kUiReferenceHeight};
}

Vec2 referenceToWindow(Vec2 referencePoint, Vec2 windowSize) {
    return {referencePoint.x / kUiReferenceWidth * windowSize.x,
            (1.0f - referencePoint.y / kUiReferenceHeight) * windowSize.y};
}

TA_REGISTER_COMPONENT(UiRect);

}  // namespace engine
