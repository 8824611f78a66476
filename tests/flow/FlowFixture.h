// Drives the shipped first arena the way a player does: taps on the start, restart and layout buttons at
// their screen positions, real frames, and a death brought about by the health check itself.
// The flow tests derive from it; each test starts with a fresh engine and an empty store.
#pragma once

#include <string_view>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "flow/DeathController.h"
#include "flow/LanguageController.h"
#include "flow/StatisticsCounter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"
#include "support/GameFixture.h"

namespace flowtest {

inline constexpr int kFirstArena = 0;

class FlowFixture : public testsupport::GameFixture {
protected:
    game::StatisticsCounter& statistics() { return *game::Gf::master->statisticsCounter; }

    // Loads the first arena and runs its first frames.
    void loadArena() {
        ASSERT_TRUE(loadScene(kFirstArena));
        runFrames(2);
        ASSERT_TRUE(game::Gf::master && game::Gf::master->deathController && game::Gf::master->healthController &&
                    game::Gf::master->statisticsCounter);
    }

    void tapStart() { tapUi("Hud/Start/StartButton"); }
    void tapRestart() {
        tapUi("Hud/Death/Panel2/RestartButton");
        runFrames(2);  // the reload happens at the end of the frame; let the new scene's first frames run
    }

    // The way a cube's contact ends the run: health written, then the health check.
    void takeDamageTo(float value) {
        health().Health = value;
        health().UpdateHealth();
    }

    bool active(std::string_view path) {
        engine::GameObject* o = object(path);
        return o && o->activeSelf();
    }
    std::string text(std::string_view path) {
        auto* t = component<engine::Text>(path);
        return t ? t->text : std::string();
    }
};

}  // namespace flowtest
