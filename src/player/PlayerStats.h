// The player's coins, tap damage, prices and shop, and the bomb that clears the arena.
// Its values decide how strong the player is, and so how fast the waves grow.
// One per scene, reached as Gf::master->playerStats; the spawner reads the damage and the after-bomb flag.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/GameObject.h"

namespace game {

class PlayerStats : public engine::Behaviour {
public:
    int32_t Coins = 0;                            // coin balance; saved as "Coins"
    int32_t PlayerDamage = 1;                     // damage of one tap on a cube
    engine::Ref<engine::GameObject> BombButton;   // bomb button of the right-hand layout
    engine::Ref<engine::GameObject> BombButton2;  // bomb button of the left-hand layout
    bool AfterBombEffect = false;                 // the after-bomb waves run; the spawner clears it at their end
    bool isBombing = false;                       // the bomb is going off: cubes drain nothing, kills score the bomb's points
    // Shop objects; entry 2 shows at the health-upgrade ceiling, entry 6 at the damage-upgrade ceiling.
    std::vector<engine::Ref<engine::GameObject>> Object = std::vector<engine::Ref<engine::GameObject>>(12);

    void describe(engine::FieldVisitor& v) override {
        v.field("Coins", Coins);
        v.field("PlayerDamage", PlayerDamage);
        v.field("BombButton", BombButton);
        v.field("BombButton2", BombButton2);
        v.field("AfterBombEffect", AfterBombEffect);
        v.field("isBombing", isBombing);
        v.field("Object", Object);
    }
};

}  // namespace game
