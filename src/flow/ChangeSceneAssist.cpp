/*
 * Forwards a scene number to levelChanger, and does nothing while that reference is empty.
 */
#include "flow/ChangeSceneAssist.h"

#include "flow/LevelChanger.h"

namespace game {

TA_REGISTER_COMPONENT(ChangeSceneAssist);

void ChangeSceneAssist::describe(engine::FieldVisitor& v) {
    v.field("levelChanger", levelChanger);
    // Controls bind to this op name, which differs from the method's own name.
    v.op("ChangeSceneAssist", [this](int32_t scene) { ChangeScene(scene); });
}

void ChangeSceneAssist::ChangeScene(int32_t Scene) {
    if (levelChanger) levelChanger->ChangeSceneAssist(Scene);
}

}  // namespace game
