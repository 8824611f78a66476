/*
 * Describes the second registry to the engine, publishes the first live instance in Gf2::master
 * and tells which side the run is on. The side has no flag of its own: it is read from the spawner
 * that spownController refers to. ChangeLevel and LittleBreak are offered as named operations, the
 * latter taking its rest time as an argument.
 */
#include "core/Gf2.h"

#include "platform/log/Log.h"

namespace game {

TA_REGISTER_COMPONENT(Gf2);

engine::Ref<Gf2> Gf2::master;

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

// The first test matters when both spawner references are empty: comparing them alone could match
// and report the dark side in a scene that has none.
bool Gf2::onDarkSide() const { return spownControllerD && spownController == spownControllerD; }

}  // namespace game
