// The torus-damage ticker of a cube: while its object is switched on (the perfect torus touches the
// cube) it hits the cube like a tap every Gf::master->TorusDamageSpeed seconds, the first time at once.
// Sits on a child object of every cube template, off until EnemyDamage switches it on; an ObjectAssist
// on the same object switches it off again shortly after the torus has left.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class EnemyDamage;

class NewTorusDamage : public engine::Behaviour {
public:
    engine::Ref<EnemyDamage> enemyDamage;
    bool isEnemy = true;  // false: the ticker does nothing

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    void onFrame() override;

    float timer() const { return Timer; }

private:
    float Timer = 0.0f;  // [s] of game time since the last hit; kept while the ticker is off
};

}  // namespace game
