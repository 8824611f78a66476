// Plays one synthesised sound clip from its object. play() and stop() are recorded (counts and the playing
// state) and the audio output starts and stops voices from that record, so tests hear what a player would.
// Scene data or templates place it; game logic calls play()/stop(); the audio output reads it each frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Component.h"

namespace engine {

class SoundSource : public Behaviour {
public:
    std::string clip;          // name of a synthesised sound; "" plays nothing
    float volume = 1.0f;       // 0..1
    bool loop = false;         // plays until stop() or until switched off
    bool playOnCreate = false; // starts playing the first time the component is active and enabled
    // [s] of real time one play of a non-looping clip lasts, > 0. The clip's playing state ends this long
    // after play(), and the audio output ends the voice with it: this field, not the synthesised sample
    // length, is what counts, so headless runs and the real game agree.
    float length = 1.0f;
    // Background music rather than an effect: the music switch silences it on its own
    // (AudioSystem::kMusicOnKey), the sound switch silences both.
    bool music = false;

    void describe(FieldVisitor& v) override;
    void onEnable() override;
    // Switching the object or the component off stops the sound (a counted stop when it was playing).
    void onDisable() override;

    // Starts the clip from the beginning (a playing one restarts). Ignored with a warning while the
    // component is not active and enabled, and ignored for an empty clip name.
    void play();
    // Stops a playing clip; counted only when something was playing.
    void stop();
    // Playing: started, not stopped, and looping or within `length` of real time since play().
    // Real time, because sounds keep going while the game is paused.
    bool isPlaying() const;

    int64_t playCount() const { return playCount_; }  // plays started; the output starts a voice on a change
    int64_t stopCount() const { return stopCount_; }  // plays cut short by stop() or switching off

private:
    void start();

    int64_t playCount_ = 0;
    int64_t stopCount_ = 0;
    double startedAt_ = 0;  // [s] real time
    bool playing_ = false;
    bool autoPlayed_ = false;
};

}  // namespace engine
