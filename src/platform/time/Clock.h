// The game's clocks: the global time scale, the scaled frame time, game time and real time.
// Game time advances by the scaled frame time; real time by the unscaled one (simulated in headless
// runs, so real-time waits are deterministic). Owned by the Engine; logic reads it through engine::clock().
#pragma once

#include <cstdint>

namespace engine {

struct Clock {
    float timeScale = 1.0f;          // global; survives scene loads; 0 pauses game time
    float deltaTime = 0.0f;          // [s] scaled time of this frame
    float unscaledDeltaTime = 0.0f;  // [s] real time of this frame
    double gameTime = 0.0;           // [s] scaled time since the engine started
    double realTime = 0.0;           // [s] real time since the engine started
    int64_t frame = 0;               // frames run so far; the current frame's number during a frame
    float maxDeltaTime = 0.1f;       // [s] a longer real frame (a stall) counts as this much, > 0

    // Advances to the next frame by realDelta seconds of real time (clamped to maxDeltaTime).
    void advance(float realDelta) {
        if (realDelta > maxDeltaTime) realDelta = maxDeltaTime;
        if (realDelta < 0) realDelta = 0;
        unscaledDeltaTime = realDelta;
        deltaTime = realDelta * timeScale;
        gameTime += deltaTime;
        realTime += realDelta;
        ++frame;
    }
};

}  // namespace engine
