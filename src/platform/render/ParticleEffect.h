// A burst of particles from its object (hits, deaths, pickups): play() emits `count` particles flying out
// at `speed` that fade over `lifetime` seconds of game time. Bursts are counted for tests.
// Scene data or templates place it; game logic calls play(); the renderer draws the bursts.
#pragma once

#include <cstdint>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class ParticleEffect : public Component {
public:
    Color color{1, 1, 1, 1};
    int32_t count = 20;     // particles per burst, >= 0
    float lifetime = 1.0f;  // [s] of game time a particle lives, >= 0
    float speed = 5.0f;     // [m/s] initial speed, >= 0

    void describe(FieldVisitor& v) override;

    // Starts a burst at the object's current position (a running one is replaced). Ignored while the
    // component is not active and enabled.
    void play();
    // Ends the burst at once.
    void stop();
    // A burst started less than `lifetime` of game time ago, not stopped, with the component active.
    bool isPlaying() const;
    // Bursts started so far; the renderer starts drawing a new burst when this changes.
    int64_t playCount() const { return playCount_; }
    double lastPlayGameTime() const { return startedAt_; }  // [s] game time of the last burst

private:
    int64_t playCount_ = 0;
    double startedAt_ = 0;
    bool playing_ = false;
};

}  // namespace engine
