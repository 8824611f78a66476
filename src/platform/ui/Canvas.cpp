/*
 * Registers Canvas and climbs from an object through its parents, so an inner canvas hides an
 * outer one.
 */
#include "platform/ui/Canvas.h"

#include "platform/scene/GameObject.h"

namespace engine {

Canvas* Canvas::of(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

TA_REGISTER_COMPONENT(Canvas);

}  // namespace engine
