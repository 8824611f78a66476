/*
 * Works out a child's slot afresh from the siblings before it, and on switching off turns that
 * slot into a shift of the anchored position.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/scene/GameObject.h"

namespace engine {

PixelRect VerticalLayoutGroup::placeChild(const GameObject& child, const UiRect& childRect,
                                          const PixelRect& parent) const {
    float offset = 0;
    for (const GameObject* sibling : gameObject().children()) {
        // Checked before activeSelf, so a hidden child still gets the slot it would fill if shown.
        if (sibling == &child) break;
        if (!sibling->activeSelf()) continue;
        if (const UiRect* r = sibling->getComponent<UiRect>()) offset += heightInParent(*r, parent.height) + spacing;
    }
    PixelRect out = layoutInParent(childRect, parent);
    // y is the bottom edge: parent y 0 and height 100, offset 25, child height 30 give 45.
    out.y = parent.y + parent.height - offset - out.height;
    return out;
}

void VerticalLayoutGroup::onSwitchingOff() {
    const PixelRect area = childAreaOf(gameObject());
    for (GameObject* child : gameObject().children()) {
        UiRect* r = child->getComponent<UiRect>();
        if (!r) continue;
        // Only the vertical place is the group's; the child's own values already give the rest.
        const float placedY = placeChild(*child, *r, area).y;
        // Adds only the difference, so a child already in its slot shifts by 0.
        r->anchoredPosition.y += placedY - layoutInParent(*r, area).y;
    }
}

TA_REGISTER_COMPONENT(VerticalLayoutGroup);

}  // namespace engine
