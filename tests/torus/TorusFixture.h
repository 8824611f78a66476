// Runs the perfect torus of the shipped first arena as a player meets it: bought on the in-run buy
// buttons, broken by dark cubes and by the hostile rings of torus cubes made from the shipped
// templates, all through real frames and real physics contacts.
// The torus tests derive from it; each test starts with a fresh engine and an empty store.
#pragma once

#include <string>

#include "economy/EconomyFixture.h"
#include "enemies/EnemyController.h"
#include "enemies/SpownController.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "platform/anim/Animator.h"
#include "torus/TorusDamage.h"

namespace torustest {

class TorusFixture : public economytest::EconomyFixture {
protected:
    // A run with the waves held back, so only the cubes a test makes are in the arena.
    void startQuietRun(int32_t coins) {
        startRun();
        gf2().spownController->setEnabled(false);
        stats().Coins = coins;
    }

    engine::GameObject& longRing() { return *torus().Torus; }
    engine::GameObject& shortRing() { return *torus().Torus2; }

    // A wave cube at an offset from the player's figure; its set-up runs on the next frame.
    game::EnemyController* makeCube(engine::Vec3 offset) {
        return spawn(game::Gf::master->SpownEnemy, offset);
    }

    // Moves the run to the dark-cubes side and makes a torus cube of the given kind, as the torus-cube
    // spawner would after drawing that kind, at an offset from the player's figure.
    game::EnemyController* makeTorusCube(int32_t kind, engine::Vec3 offset) {
        game::TorusEnemy_Spowner* spawner = gf2().torusEnemy_Spowner.get();
        EXPECT_NE(spawner, nullptr) << "not on the dark-cubes side";
        if (!spawner) return nullptr;
        spawner->RandomValue = kind;
        return spawn(spawner->TorusEnemy.at(static_cast<size_t>(kind)), offset);
    }

    engine::Vec3 playerPosition() { return gf2().Player->transform().position(); }

private:
    game::EnemyController* spawn(engine::TemplateRef tpl, engine::Vec3 offset) {
        engine::GameObject* o = scene().instantiate(tpl, playerPosition() + offset - engine::Vec3{0, 0.5f, 0},
                                                    engine::Quat::identity());
        EXPECT_NE(o, nullptr);
        return o ? o->getComponent<game::EnemyController>() : nullptr;
    }
};

}  // namespace torustest
