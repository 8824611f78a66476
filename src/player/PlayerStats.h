// The player's coins, tap damage, prices and shop, and the bomb that clears the arena.
// Its values decide how strong the player is, and so how fast the waves grow.
// One per scene, reached as Gf::master->playerStats; the spawner reads the damage and the after-bomb flag.
#pragma once

#include <cstdint>

#include "platform/scene/GameObject.h"

namespace game {

class PlayerStats : public engine::Behaviour {
public:
    int32_t PlayerDamage = 1;                     // damage of one tap on a cube
    engine::Ref<engine::GameObject> BombButton;   // bomb button of the right-hand layout
    engine::Ref<engine::GameObject> BombButton2;  // bomb button of the left-hand layout
    bool AfterBombEffect = false;                 // the after-bomb waves run; the spawner clears it at their end

    void describe(engine::FieldVisitor& v) override {
        v.field("PlayerDamage", PlayerDamage);
        v.field("BombButton", BombButton);
        v.field("BombButton2", BombButton2);
        v.field("AfterBombEffect", AfterBombEffect);
    }
};

}  // namespace game
