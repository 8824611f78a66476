/*
 * Settles a hostile ring's contacts. onContactStay compares the ring's level with the perfect
 * torus's and either breaks this ring and clears its cube's torus state, or cuts the perfect
 * torus's charge through breakPerfectTorus; both outcomes share BreakSound.
 */
#include "torus/TorusDamage.h"

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/EnemyController.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Scene.h"
#include "player/HealthController.h"
#include "torus/PefectTorus.h"

namespace game {

TA_REGISTER_COMPONENT(TorusDamage);

namespace {
constexpr const char* kTorusTag = "Torus";
constexpr const char* kPlayerTag = "Player";
constexpr const char* kCrashState = "Torus_crash";

}  // namespace

void TorusDamage::describe(engine::FieldVisitor& v) {
    v.field("isPlayer", isPlayer);
    v.field("isSpowner", isSpowner);
    v.field("TorusLevel", TorusLevel);
    v.field("enemyController", enemyController);
    v.field("animator", animator);
    v.field("TorusDestroySound", TorusDestroySound);
    v.field("isSoundPlayed", isSoundPlayed);
    v.op("BreakSound", [this] { BreakSound(); });
}

void TorusDamage::onContactStay(engine::GameObject& other) {
    if (isPlayer) return;
    PefectTorus* torus = Gf2::perfectTorus();
    const bool torusBurning = torus && torus->isActive;
    if (other.compareTag(kTorusTag)) {
        if (isSpowner) {
            if (torusBurning) breakPerfectTorus();
        } else if (torus && torus->TorusLevel >= TorusLevel) {
            if (engine::Animator* a = animator.get()) a->play(kCrashState);
            BreakSound();
            if (EnemyController* cube = enemyController.get()) {
                cube->isActiveTorus = false;
                cube->ResetSpeed();
            }
        } else if (torusBurning) {
            breakPerfectTorus();
        }
    }
    // A torus broken just above stays active until its leftover drains (0.5 at the usual 0.5 per
    // second, so 1 s), and the figure is spared until then.
    if (other.compareTag(kPlayerTag) && !torusBurning) {
        HealthController* health = Gf::health();
        if (!health) return;
        health->loseAll();
    }
}

void TorusDamage::breakPerfectTorus() {
    PefectTorus* torus = Gf2::perfectTorus();
    if (!torus) return;
    // Contact repeats this each physics step and sets the charge back to 0.5, so the torus cannot
    // burn out before the rings part.
    torus->crashByHostileRing();
    BreakSound();
}

void TorusDamage::BreakSound() {
    // Stays arrive every physics step; without this flag each one would add another sound object.
    if (isSoundPlayed) return;
    if (TorusDestroySound)
        scene().instantiate(TorusDestroySound, transform().position(), transform().rotation(), &gameObject());
    isSoundPlayed = true;
}

}  // namespace game
