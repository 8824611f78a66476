#include "flow/CameraFollowScript.h"

#include "platform/scene/GameObject.h"

namespace game {

TA_REGISTER_COMPONENT(CameraFollowScript);

// No smoothing and no turning: the view keeps its angle and the target keeps its place on the screen.
void CameraFollowScript::onAfterUpdate() {
    if (engine::GameObject* target = Target.get()) transform().setPosition(target->transform().position() + offset);
}

}  // namespace game
