// Moves the run from the first arena to the second when Round reaches 10 and to the third at 20, unless
// a saved switch turns that change off, behind a fade canvas; and starts the run at once when the second
// arena opens. A change waits, in real time, until every cube is gone and then for a death or for the
// cleared arena itself: a player still standing advances (the score kept, nothing lost, the title of
// the arena reached over the fade, no press in the way); a death while the change waits stays a death.
// One per arena; in the first arena both sides' spawners call Check() after each spawn tick (scene wiring).
#pragma once

#include <cstdint>

#include "platform/scene/GameObject.h"

#include <string>
#include <vector>

namespace engine {
class Animator;
class Text;
}

namespace game {

class LevelChanger : public engine::Behaviour {
public:
    int32_t World_24 = 0;                    // non-zero: no change to the second arena at Round 10
    int32_t World_500 = 0;                   // non-zero: no change to the third arena at Round 20
    float FadeTime2 = 2.0f;                  // [s] real time from showing the fade canvas to the load, >= 0
    engine::Ref<engine::GameObject> Canvas;  // the fade canvas
    engine::Ref<engine::Animator> animator;  // "isFadeIn": true closes the fade, false opens it
    engine::Ref<engine::Text> Title;          // on the fade canvas: the arena an advance reaches
    std::vector<std::string> ArenaTitles;     // by build index; an empty or missing entry shows no title

    void describe(engine::FieldVisitor& v) override;
    void onCreate() override;
    void onFirstFrame() override;

    // Starts the change that Round calls for, if any: the fade closes and the spawner stops for good.
    void Check();
    // Starts the change to that build index directly, leaving the spawner running. An index outside
    // the build logs an error and changes nothing.
    void ChangeSceneAssist(int32_t Scene);
    // A change has started and runs to its load.
    bool isChanging() const { return changing_; }

    // Real-time steps of a change.
    static constexpr double kFirstWait = 1.0;       // [s]
    static constexpr double kRecheckEvery = 3.0;    // [s] between two looks at the cubes or the health
    static constexpr double kAfterCubesGone = 5.0;  // [s]
    static constexpr double kAfterDeath = 3.0;      // [s] from noticing the death to showing the fade
    static constexpr double kTitleSeconds = 1.0;    // [s] an advance's title stays beyond FadeTime2

private:
    engine::Sequence ChangeScene(int32_t Scene);
    void holdTheWavesOff();
    static bool runIsOver();
    void showAdvance(int32_t Scene);
    engine::Sequence startSecondArenaRun();

    bool changing_ = false;
};

}  // namespace game
