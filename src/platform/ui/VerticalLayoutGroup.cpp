#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/scene/GameObject.h"

namespace engine {

PixelRect VerticalLayoutGroup::placeChild(const GameObject& child, const UiRect& childRect,
                                          const PixelRect& parent) const {
    float offset = 0;
    for (const GameObject* sibling : gameObject().children()) {
        if (sibling == &child) break;
        if (!sibling->activeSelf()) continue;
        if (const UiRect* r = sibling->getComponent<UiRect>()) offset += heightInParent(*r, parent.height) + spacing;
    }
    PixelRect out = layoutInParent(childRect, parent);
    out.y = parent.y + parent.height - offset - out.height;
    return out;
}

TA_REGISTER_COMPONENT(VerticalLayoutGroup);

}  // namespace engine
