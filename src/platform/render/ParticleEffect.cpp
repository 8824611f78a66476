/*
 * Records when a burst starts and works out its end from the game clock on demand, so no per-frame
 * update is needed.
 */
#include "platform/render/ParticleEffect.h"

#include "platform/Engine.h"

namespace engine {

void ParticleEffect::describe(FieldVisitor& v) {
    v.field("color", color);
    v.field("count", count);
    v.field("lifetime", lifetime);
    v.field("speed", speed);
    v.op("Play", [this] { play(); });
    v.op("Stop", [this] { stop(); });
}

void ParticleEffect::play() {
    if (!isActiveAndEnabled()) return;
    ++playCount_;
    startedAt_ = scene().engine().clock().gameTime;
    playing_ = true;
}

void ParticleEffect::stop() { playing_ = false; }

bool ParticleEffect::isPlaying() const {
    if (!playing_ || !isActiveAndEnabled()) return false;
    // The flag stays set after a burst expires; with a lifetime of 0 this is false even right
    // after play().
    return scene().engine().clock().gameTime < startedAt_ + static_cast<double>(lifetime);
}

TA_REGISTER_COMPONENT(ParticleEffect);

}  // namespace engine
