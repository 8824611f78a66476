// The sound output: opens the audio device through SDL_mixer (SDL's silent "dummy" driver when there
// is no device), synthesises every clip once at start, and each frame turns what the SoundSources
// recorded (plays, stops, destruction) into mixer voices, one voice per source at a time.
// Made by the windowed run next to the renderer (src/app/program/Desktop.cpp); headless runs have none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/EngineSystem.h"

namespace engine {

class PrefStore;
class SoundSource;

// Holds the game's sound, music and effects alike, where it is while something covers the game (a
// full-screen ad), for as long as any holder holds it; released, it goes on where it was. The ad code
// holds and releases (one holder per network); every sound output applies it each frame.
void holdAudio(const void* holder, bool hold);
bool audioHeld();

class AudioSystem : public EngineSystem {
public:
    // Preference key of the master volume, a float in [0, 1]; 1 when absent.
    static constexpr std::string_view kMasterVolumeKey = "Master Volume";
    // Preference keys of the player's two switches, ints, on (1) when absent: "Sound On" 0 silences
    // everything, "Music On" 0 only the music sources. Read every frame, so a switch takes at once.
    static constexpr std::string_view kSoundOnKey = "Sound On";
    static constexpr std::string_view kMusicOnKey = "Music On";
    static constexpr int kVoices = 32;  // mixer channels, i.e. sounds at once; a play beyond them is dropped

    AudioSystem();
    ~AudioSystem() override;  // closes the device; remove the system from the engine first
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the device and synthesises the clips; reads the master volume from the store, which must
    // outlive this system. Never fails the game: without any device it logs why and stays silent.
    void start(PrefStore& prefs);
    // Synthesises the clips on a thread of its own and returns at once, so that it runs while the
    // window opens; start() waits for them and uses them when the device takes the usual rate.
    void prepare();
    void shutdown();

    bool isOpen() const;
    const std::string& driverName() const;  // "" while closed
    int sampleRate() const;                 // [Hz] of the open device, 0 while closed

    // Writes the store; applies to playing voices at once. Clamped to [0, 1].
    void setMasterVolume(float volume);
    float masterVolume() const;
    // Holds every voice where it is while the game is in the background, and lets them go on after.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Whether the voices stand still now: in the background, or held for an ad (holdAudio).
    bool holding() const { return holding_; }

    bool hasClip(std::string_view name) const;
    // Bytes of the clip as loaded into the mixer (device format), 0 for an unknown clip.
    size_t clipBytes(std::string_view name) const;

    // The mixer channel playing this source's sound, or -1 (none, finished, or cut off).
    int voiceOf(const SoundSource& source) const;
    // The mixer's volume of that channel in [0, 1] (source volume × the clip's kind level in the mix,
    // platform/audio/Mix.h, × master), or -1 without a voice.
    float voiceVolume(const SoundSource& source) const;
    // Whether that voice stands still where it is (held or paused), false without a voice.
    bool voiceHeld(const SoundSource& source) const;
    int playingVoices() const;         // channels sounding now, whoever started them
    // Sample frames the mixer has produced since the device opened: where in the output stream (and in a
    // disk-driver recording) the sounds started this frame will begin.
    int64_t mixedFrames() const;
    int64_t voicesStarted() const { return started_; }

    void sceneUnloading(Scene& scene) override;
    void lateFrame(Scene& scene) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int64_t started_ = 0;
    bool paused_ = false;
    bool holding_ = false;
    void applyHold();
};

}  // namespace engine
