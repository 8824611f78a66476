// The first arena with cubes in it: the shipped scene 0 loaded, its first frame run and the start panel
// put away (as a run start does), with helpers that bring cubes of a chosen wave level onto the floor,
// tap them at their screen position, and touch the player's ball with them through real contacts.
// The tests of this folder derive from CubeFixture.
#pragma once

#include <string>
#include <vector>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemyDamage.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/RollingBody.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "support/GameFixture.h"

namespace enemytest {

class CubeFixture : public testsupport::GameFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadScene(0));
        runFrames(1);
        gf = game::Gf::master.get();
        gf2 = game::Gf2::master.get();
        ASSERT_TRUE(gf && gf2);
        dc = gf->difficultyController.get();
        stats = gf->playerStats.get();
        health = gf->healthController.get();
        ASSERT_TRUE(dc && stats && health);
        player = gf2->Player.get();
        ASSERT_TRUE(player);
        // The start panel covers the screen until a run starts; taps on cubes need it gone.
        if (startByTap_) {
            tapUi("Hud/Start/StartButton");
        } else if (engine::GameObject* start = scene().find("Hud/Start")) {
            start->setActive(false);
        }
    }

    // A cube of the waves at a floor position, set up (its first frame run) at the given wave level.
    game::EnemyController* spawnCube(engine::Vec3 at, int32_t round, engine::TemplateRef tpl = {}) {
        dc->Round = round;
        return placeCube(at, tpl, Stand::Walking);
    }

    // Walks the cube's agent onto the ball, so that the physics reports the touch.
    void putOnPlayer(game::EnemyController& cube) {
        const engine::Vec3 p = player->transform().position();
        ASSERT_TRUE(cube.Nav->warp({p.x, 0, p.z}));
    }

    // Set before SetUp: the run starts by a tap on the start button, as a player starts it, instead of
    // the start panel being put away with the spawners left off.
    bool startByTap_ = false;
    game::Gf* gf = nullptr;
    game::Gf2* gf2 = nullptr;
    game::DifficultyController* dc = nullptr;
    game::PlayerStats* stats = nullptr;
    game::HealthController* health = nullptr;
    engine::GameObject* player = nullptr;
};

}  // namespace enemytest
