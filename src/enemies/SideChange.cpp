// The second registry's two operations on the spawners: the switch to the dark-cubes side and the
// short rest of the spawner in use. They live with the spawners they change, so the registry itself
// knows the spawners by declaration only.
#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {
constexpr float kDarkSideSpownInterval = 7.0f;  // [s] the interval the dark-cubes side returns to after a bomb
}

void Gf2::ChangeLevel() {
    if (DifficultyController* difficulty = Gf::difficulty()) difficulty->setDefaultTickInterval(kDarkSideSpownInterval);
    spownController = spownControllerD;
    if (Player) Player->transform().setPosition(PlayerPos);
    if (PlayerCam) PlayerCam->transform().setPosition(PlayerCameraPos);
    torusEnemy_Spowner = torusEnemy_Spowner2;
    if (torusCharger2) torusCharger = torusCharger2;
    // On before off: an object in both lists ends up switched off.
    for (const auto& object : ObjectTrue)
        if (object) object->setActive(true);
    for (const auto& object : ObjectFalse)
        if (object) object->setActive(false);
}

void Gf2::LittleBreak(float BreakTime) { startSequence(littleBreak(BreakTime)); }

engine::Sequence Gf2::littleBreak(float breakTime) {
    // Each end names the spawner in use at that moment: a side change during the rest wakes the new one.
    if (spownController) spownController->isActive = false;
    co_await engine::waitSeconds(breakTime);
    if (!spownController) co_return;
    if (spownController->isHeldOff) {
        // A scene change began during the rest: this arena's waves are over.
        engine::log::info("A short break ends while a scene change holds the waves off");
        co_return;
    }
    spownController->isActive = true;
}

}  // namespace game
