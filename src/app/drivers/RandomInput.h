// The random player (--random-input): a monkey at the phone. It taps anywhere and presses whatever
// control shows, drags fingers across the screen, tips the stick, presses the back key and closes or
// skips the ads it meets, at random moments, through the input system only. The same seed gives the
// same storm, so a break it finds replays. Made for finding faults: a run under it must end without
// a crash, a sanitizer report or a broken invariant (scripts/random-input, tests/tools).
// The headless runner adds one to the Engine for the length of the run, beside or instead of the
// autoplay player; it queues its input after every frame for the next frame's input step.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Engine.h"
#include "platform/math/Math.h"
#include "platform/random/Random.h"
#include "platform/scene/Ref.h"

namespace engine {
class Button;
class InputSystem;
}  // namespace engine

namespace app {

class RandomInput : public engine::EngineSystem {
public:
    static constexpr double kGapMin = 0.03;  // [s] of real time between two actions, drawn in [min, max]
    static constexpr double kGapMax = 0.45;

    RandomInput(engine::InputSystem& input, uint64_t seed);

    void lateFrame(engine::Scene& scene) override;
    void sceneUnloading(engine::Scene& scene) override;

    // Counted from what it did, for the summary.
    struct Counts {
        int64_t taps = 0;       // a finger down and up at a random point
        int64_t presses = 0;    // a finger down and up on a control that showed
        int64_t drags = 0;
        int64_t backKeys = 0;
        int64_t sticks = 0;
        int64_t adCloses = 0;   // presses of an ad's close or skip control
    };
    const Counts& counts() const { return counts_; }

private:
    struct Drag {
        int32_t finger = -1;
        engine::Vec2 from, to;  // [px] screen points, bottom-left origin
        int frames = 0;
        int done = 0;
    };
    void act(engine::Scene& scene);
    bool pressRandomControl(engine::Scene& scene, bool adOnly);
    bool quitAt(engine::Scene& scene, engine::Vec2 screenPoint) const;
    bool tapAt(engine::Scene& scene, engine::Vec2 screenPoint);
    void stepDrag();
    engine::Vec2 randomPoint();
    engine::Vec2 toWindow(engine::Vec2 screenPoint) const;

    engine::InputSystem& input_;
    engine::Random random_;
    double nextAt_ = 0;
    int32_t nextFinger_ = 100;  // above the ids a person's fingers and the autoplay use
    Drag drag_;
    bool backDown_ = false;
    double stickUntil_ = -1;
    std::vector<engine::Ref<engine::Button>> candidates_;  // reused: the controls up at this moment
    Counts counts_;
};

}  // namespace app
