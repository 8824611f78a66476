// The hostile ring a torus cube carries: against the player's perfect torus the weaker of the two breaks
// (an equal level breaks this ring), and touching the player's figure while the torus is not burning
// kills the player at once. A breaker ring (isSpowner) has no level and breaks a burning torus.
// Torus-cube templates put it on the ring's object beside its contact volume; the physics step calls it.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace engine {
class Animator;
}

namespace game {

class EnemyController;

class TorusDamage : public engine::Behaviour {
public:
    bool isPlayer = true;     // the ring ignores every contact; a torus cube's ring clears it
    bool isSpowner = false;   // no level: breaks a burning perfect torus and never breaks itself
    uint8_t TorusLevel = 1;   // strength of the ring; the cube's set-up gives it the spawner's level
    engine::Ref<EnemyController> enemyController;  // the cube that carries the ring
    engine::Ref<engine::Animator> animator;        // plays the ring's "Torus_crash"
    engine::TemplateRef TorusDestroySound;         // break sound, made once per ring
    bool isSoundPlayed = false;                    // the break sound has been made

    void describe(engine::FieldVisitor& v) override;
    void onContactStay(engine::GameObject& other) override;

    // Makes the break sound as a child of the ring, once.
    void BreakSound();

private:
    void breakPerfectTorus();
};

}  // namespace game
