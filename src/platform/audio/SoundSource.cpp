/*
 * Records plays and stops as counters plus a start time, and works out the playing state from the
 * engine's real-time clock when asked, so a one-shot that runs out needs no update of its own.
 * play() and the first enabling both go through start(); switching off goes through stop().
 */
#include "platform/audio/SoundSource.h"

#include "platform/Engine.h"
#include "platform/log/Log.h"

namespace engine {

void SoundSource::describe(FieldVisitor& v) {
    v.field("clip", clip);
    v.field("volume", volume);
    v.field("loop", loop);
    v.field("playOnCreate", playOnCreate);
    v.field("length", length);
    v.field("music", music);
    v.op("Play", [this] { play(); });
    v.op("Stop", [this] { stop(); });
}

void SoundSource::onEnable() {
    if (autoPlayed_) return;
    autoPlayed_ = true;
    if (playOnCreate && !clip.empty()) start();
}

void SoundSource::onDisable() { stop(); }

void SoundSource::play() {
    if (clip.empty()) return;
    if (!isActiveAndEnabled()) {
        log::warning("SoundSource on '" + gameObject().path() + "': play() of '" + clip +
                     "' while switched off; ignored");
        return;
    }
    start();
}

void SoundSource::start() {
    ++playCount_;
    startedAt_ = scene().engine().clock().realTime;
    playing_ = true;
}

// playing_ stays true after a one-shot has run out, so the count asks isPlaying(): with length 1,
// a stop() 1.5 s after the start adds nothing.
void SoundSource::stop() {
    if (isPlaying()) ++stopCount_;
    playing_ = false;
}

bool SoundSource::isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    return scene().engine().clock().realTime < startedAt_ + static_cast<double>(length);
}

TA_REGISTER_COMPONENT(SoundSource);

}  // namespace engine
