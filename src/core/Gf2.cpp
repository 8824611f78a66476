#include "core/Gf2.h"

#include "core/Gf.h"
#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "enemies/SpownController.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "flow/DragMove.h"
#include "flow/LanguageController.h"
#include "platform/anim/Animator.h"
#include "platform/log/Log.h"
#include "services/RemoveAdsController.h"
#include "torus/PefectTorus.h"
#include "torus/TorusCharger.h"

namespace game {

TA_REGISTER_COMPONENT(Gf2);

engine::Ref<Gf2> Gf2::master;

namespace {
constexpr float kDarkSideSpownInterval = 7.0f;  // [s] the interval the dark-cubes side returns to after a bomb
}

void Gf2::describe(engine::FieldVisitor& v) {
    v.field("spownController", spownController);
    v.field("dragMove", dragMove);
    v.field("languageController", languageController);
    v.field("removeAdsController", removeAdsController);
    v.field("pefectTorus", pefectTorus);
    v.field("torusCharger", torusCharger);
    v.field("torusEnemy_Spowner", torusEnemy_Spowner);
    v.field("isBomb", isBomb);
    v.field("Player", Player);
    v.field("PlayerCam", PlayerCam);
    v.field("PlayerRight", PlayerRight);
    v.field("PlayerLeft", PlayerLeft);
    v.field("TorusAnimator", TorusAnimator);
    v.field("TutoralEnemy", TutoralEnemy);
    v.field("TutoralPlane1", TutoralPlane1);
    v.field("TutoralPlane2", TutoralPlane2);
    v.field("BloomEffect", BloomEffect);
    v.field("torusCharger2", torusCharger2);
    v.field("torusEnemy_Spowner2", torusEnemy_Spowner2);
    v.field("spownControllerD", spownControllerD);
    v.field("PlayerPos", PlayerPos);
    v.field("PlayerCameraPos", PlayerCameraPos);
    v.field("ObjectTrue", ObjectTrue);
    v.field("ObjectFalse", ObjectFalse);
    v.field("DarkTorusValue", DarkTorusValue);
    v.op("ChangeLevel", [this] { ChangeLevel(); });
    v.op("LittleBreak", [this](float breakTime) { LittleBreak(breakTime); });
}

void Gf2::onCreate() {
    if (master) {
        engine::log::warning("More than one instance found");
        return;
    }
    master = this;
}

bool Gf2::onDarkSide() const { return spownControllerD && spownController == spownControllerD; }

void Gf2::ChangeLevel() {
    if (Gf::master && Gf::master->difficultyController)
        Gf::master->difficultyController->setDefaultTickInterval(kDarkSideSpownInterval);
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
