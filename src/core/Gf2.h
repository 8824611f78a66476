// The second scene-wide registry: the spawners, torus pieces and player objects of the arena side in
// use, and the two operations that change them: the switch to the dark-cubes side (ChangeLevel) and a
// short rest of the spawner in use (LittleBreak).
// One per scene on the object named kRegistry2ObjectName, published on creation; everyone reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/GameObject.h"

namespace engine {
class Animator;
}

namespace game {

class SpownController;
class DragMove;
class LanguageController;
class RemoveAdsController;
class PefectTorus;
class TorusCharger;
class TorusEnemy_Spowner;
class EnemyController;

class Gf2 : public engine::Behaviour {
public:
    static engine::Ref<Gf2> master;  // the live second registry; tests false once its scene is gone

    // The second registry's members, asked here once: null when the scene has no second registry or no
    // such member. Each answer is given in its member's own file, beside its registration.
    static PefectTorus* perfectTorus();
    static SpownController* spawner();  // the wave spawner in use
    static TorusCharger* charger();     // the charger in use; null on a side without pads
    static TorusEnemy_Spowner* hostileSpawner();  // the torus-cube spawner in use; null on the first side
    static LanguageController* language();
    static RemoveAdsController* removeAds();
    static DragMove* drag();

    engine::Ref<SpownController> spownController;  // the wave spawner in use
    engine::Ref<DragMove> dragMove;
    engine::Ref<LanguageController> languageController;
    engine::Ref<RemoveAdsController> removeAdsController;
    engine::Ref<PefectTorus> pefectTorus;
    engine::Ref<TorusCharger> torusCharger;              // in use; empty on a side without pads
    engine::Ref<TorusEnemy_Spowner> torusEnemy_Spowner;  // in use; empty on the first side
    bool isBomb = true;                                  // bombs can be bought
    engine::Ref<engine::GameObject> Player;              // the player's figure
    engine::Ref<engine::GameObject> PlayerCam;           // the camera rig
    engine::Ref<engine::GameObject> PlayerRight;         // chase target at the player's right
    engine::Ref<engine::GameObject> PlayerLeft;          // chase target at the player's left
    engine::Ref<engine::Animator> TorusAnimator;         // plays the torus's "Torus_crash" when a hostile ring breaks it
    engine::Ref<EnemyController> TutoralEnemy;
    engine::Ref<engine::GameObject> TutoralPlane1;
    engine::Ref<engine::GameObject> TutoralPlane2;
    engine::Ref<engine::GameObject> BloomEffect;

    // The dark-cubes side, taken over by ChangeLevel.
    engine::Ref<TorusCharger> torusCharger2;  // may be empty: the first side's charger stays
    engine::Ref<TorusEnemy_Spowner> torusEnemy_Spowner2;
    engine::Ref<SpownController> spownControllerD;
    engine::Vec3 PlayerPos;        // where the player stands on the dark-cubes side
    engine::Vec3 PlayerCameraPos;  // where the camera rig stands there
    std::vector<engine::Ref<engine::GameObject>> ObjectTrue;   // switched on there, in order
    std::vector<engine::Ref<engine::GameObject>> ObjectFalse;  // then these switched off, in order

    float DarkTorusValue = 19.0f;  // only the remote control sets it

    void describe(engine::FieldVisitor& v) override;
    void onCreate() override;

    // The two operations on the spawners are given with them, in enemies/SideChange.cpp.
    // Moves the run to the dark-cubes side. One-way; calling it again repeats the same assignments.
    void ChangeLevel();
    // Whether ChangeLevel has moved the run to the dark-cubes side: its spawner is the one in use.
    bool onDarkSide() const;
    // Rests the spawner in use for BreakTime seconds of game time (so not while paused).
    void LittleBreak(float BreakTime);

private:
    engine::Sequence littleBreak(float breakTime);
};

}  // namespace game
