// A wave spawner: it runs the shared spawn timer, and every spawn tick advances the difficulty counters
// and creates cubes at random free spawn points. After a bomb the ticks bring bursts of weak cubes
// instead, and during the dark-500 show every cube becomes one step of the show.
// Scene data places one per arena side, disabled until a run starts; the one in use is
// Gf2::master->spownController, and only that one should be running.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Light.h"
#include "platform/scene/GameObject.h"

namespace game {

class SpownControllerAssist;

class SpownController : public engine::Behaviour {
public:
    // Where ActiveSpownPoints drops back when Round rises.
    static constexpr int32_t kResetSpownPoints = 5;
    bool isActive = true;               // false: the spawn timer stands still (a short break, a scene change)
    // Set by a scene change: the arena's waves are over. The timer stays still whatever switches
    // isActive or the behaviour on again (a short break's end, an interstitial's end); the load ends it.
    bool isHeldOff = false;
    int32_t MaxActiveSpownPoints = 4;   // ActiveSpownPoints at which a level-up raises Round
    std::vector<engine::Ref<SpownControllerAssist>> spownControllerAssist;  // one per spawn point, as Point
    std::vector<engine::Ref<engine::GameObject>> Point;  // spawn points: cubes appear at their position and rotation
    bool isDark_500_Show = false;       // the dark-500 show replaces ordinary spawning
    int32_t Dark_500_ShowValue = 0;     // progress of the show; 500 ends it
    engine::Ref<engine::Light> SceneLight;  // the scene's main light, darkened during the show
    engine::Color DefaultSceneLight;        // normal light colour
    engine::Color DarkSceneLightColor;      // light colour during the show
    int32_t Dark_500_ShowAssistersInt = 0;  // assister cubes killed so far
    std::vector<engine::Binding> OnSpownTick;  // run after every spawn tick (the arena's scene change test)

    void describe(engine::FieldVisitor& v) override;
    // The spawn timer.
    void onFrame() override;

    // One spawn tick: the counter work and the cubes. Called by the timer.
    void UpdateStuff();
    // One step of the dark-500 show, in place of one cube; then the end test.
    void Dark_500_Show();
    // Ends the show once its progress reads 500: the light comes back, the flag clears 2 s later.
    void Dark_500_ShowFalse();

private:
    void afterBombTick();
    void normalTick();
    void levelUp();
    void spawnOne();
    bool pointIsFree(int32_t index) const;
    void showBombButton();
    void bringAssisters();
    engine::Sequence endShowLater();

    int32_t PointsOrgnizer = 0;  // index of the spawn point chosen for the next cube
};

}  // namespace game
