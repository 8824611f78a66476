// The first arena as the waves see it: the shipped scene 0 loaded and its first frame run, with the
// registries, the counters and both sides' spawners at hand, and helpers that force spawn ticks.
// The tests of this folder that play the first arena derive from ArenaFixture.
#pragma once

#include <cstdint>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "enemies/SpownControllerAssist.h"
#include "enemies/TorusEnemy_Spowner.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "support/GameFixture.h"

namespace wavetest {

class ArenaFixture : public testsupport::GameFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadScene(0));
        runFrames(1);  // creation and first frames
        gf = game::Gf::master.get();
        gf2 = game::Gf2::master.get();
        ASSERT_TRUE(gf && gf2);
        dc = gf->difficultyController.get();
        stats = gf->playerStats.get();
        health = gf->healthController.get();
        first = component<game::SpownController>("Arena/Side1/Spawner");
        dark = component<game::SpownController>("Arena/DarkSide/Spawner");
        ASSERT_TRUE(dc && stats && health && first && dark);
        ASSERT_EQ(gf2->spownController.get(), first);
    }

    // Switches the spawner on as a run start does.
    void startSpawning(game::SpownController* spawner) { spawner->setEnabled(true); }

    // Runs one frame that is a spawn tick of the running spawner.
    void tick() {
        dc->SpownTimerValue = dc->NextSpownTimer;
        runFrames(1);
    }

    // Cubes of every kind created since the last call.
    int64_t newCubes() {
        const int64_t total = engine().instantiatedWithTag("Enemy");
        const int64_t made = total - cubesSeen_;
        cubesSeen_ = total;
        return made;
    }

    game::Gf* gf = nullptr;
    game::Gf2* gf2 = nullptr;
    game::DifficultyController* dc = nullptr;
    game::PlayerStats* stats = nullptr;
    game::HealthController* health = nullptr;
    game::SpownController* first = nullptr;
    game::SpownController* dark = nullptr;

private:
    int64_t cubesSeen_ = 0;
};

}  // namespace wavetest
