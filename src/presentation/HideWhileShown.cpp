/*
 * Polls the screens each frame and switches the target's own active flag only when it disagrees
 * with the result.
 */
#include "presentation/HideWhileShown.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace game {

TA_REGISTER_COMPONENT(HideWhileShown);

void HideWhileShown::describe(engine::FieldVisitor& v) {
    v.field("Target", Target);
    v.field("Screens", Screens);
}

void HideWhileShown::onFrame() {
    if (!Target) return;
    // A screen under an inactive parent does not count, and empty references are skipped.
    const bool covered = std::any_of(Screens.begin(), Screens.end(), [](const engine::Ref<engine::GameObject>& s) {
        return s && s->activeInHierarchy();
    });
    if (Target->activeSelf() == covered) Target->setActive(!covered);
}

}  // namespace game
