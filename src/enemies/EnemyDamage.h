// What happens to a cube: a tap takes the player's tap damage off its health and charges the perfect
// torus, health at zero runs the death branch (counters, score, statistics, death state and sound, a
// drop two seconds later, removal), and contact with the player's figure drains the player's health.
// Every cube template carries one next to its EnemyController; taps, contacts, the torus-damage ticker
// and the bomb all come in through OnTap().
#pragma once

#include <cstdint>

#include "platform/scene/GameObject.h"

namespace engine {
class Animator;
class Renderer;
}  // namespace engine

namespace game {

class EnemyController;
class NewTorusDamage;

class EnemyDamage : public engine::Behaviour {
public:
    engine::Ref<EnemyController> enemyController;
    engine::Ref<NewTorusDamage> newTorusDamage;  // the torus-damage ticker, on an object of its own, off until the torus touches
    engine::Ref<engine::Animator> animator;      // plays "Damage" and "Death"
    engine::Ref<engine::Renderer> skinnedMeshRenderer;  // the cube's body; the set-up gives it the type's material
    bool isAttacking = false;        // counted in Gf::master->AttackersNumber
    bool isDead = false;             // the death branch has run
    float DamegeSpeed = 0.2f;        // player health taken per second of contact; the type table replaces it
    float TorusIncreseValue = 0.4f;  // torus charge of the next tap; the registry's value replaces it
    bool isDamage = true;            // the cube can attack
    bool isSpown = true;             // the cube drops items
    int32_t SpownInt = 0;            // the last drop draw

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    void onTapped() override { OnTap(); }
    void onContactBegin(engine::GameObject& other) override;
    void onContactStay(engine::GameObject& other) override;
    void onContactEnd(engine::GameObject& other) override;

    // One tap's worth: damage, torus charge, the dark-500 faces, and the death branch once health is
    // at or below 0. A cube whose own ring is up ignores it; so does a cube that has died already.
    void OnTap();

    // How many cubes of the scene are attacking now, for a reset of Gf::master->AttackersNumber that
    // must not forget cubes still in contact with the player.
    static int32_t attackersIn(const engine::Scene& scene);

    // The death sound has been created (by the tutorial cube's death or the death branch).
    bool soundCreated() const { return isSound; }

private:
    void hit(EnemyController& cube);
    void die(EnemyController& cube);
    void deathSound();
    void firstAid();
    engine::Sequence drop();
    engine::Sequence faces();
    engine::Sequence leaveAfterShow(engine::Ref<EnemyController> cube);

    bool isSound = false;
};

}  // namespace game
