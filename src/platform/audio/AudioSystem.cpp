#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"
#include "platform/audio/Mix.h"
#include "platform/audio/SoundSource.h"
#include "platform/audio/Synth.h"
#include "platform/log/Log.h"

namespace engine {

namespace {

constexpr int kRequestedRate = 44100;   // [Hz]; the device may pick another, clips follow it
constexpr int kRequestedChunk = 1024;   // [sample frames] per mix; ~23 ms at 44.1 kHz

uint64_t keyOf(const RefBase& ref) { return (static_cast<uint64_t>(ref.index) << 32) | ref.generation; }

bool encodingOf(Uint16 format, synth::PcmEncoding& out) {
    switch (format) {
        case AUDIO_U8: out = synth::PcmEncoding::U8; return true;
        case AUDIO_S8: out = synth::PcmEncoding::S8; return true;
        case AUDIO_S16LSB: out = synth::PcmEncoding::S16LE; return true;
        case AUDIO_S16MSB: out = synth::PcmEncoding::S16BE; return true;
        case AUDIO_S32LSB: out = synth::PcmEncoding::S32LE; return true;
        case AUDIO_S32MSB: out = synth::PcmEncoding::S32BE; return true;
        case AUDIO_F32LSB: out = synth::PcmEncoding::F32LE; return true;
        case AUDIO_F32MSB: out = synth::PcmEncoding::F32BE; return true;
        default: return false;
    }
}

float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

}  // namespace

struct AudioSystem::Impl {
    struct Clip {
        std::vector<uint8_t> pcm;  // the chunk points into this; it lives as long as the chunk
        Mix_Chunk* chunk = nullptr;
        bool loops = false;
        float level = 1.0f;  // its kind's level in the mix
    };
    // What was last seen of one source: its play count, and the channel its sound went to.
    struct Tracked {
        int64_t plays = 0;
        int channel = -1;
        uint64_t seenInFrame = 0;
    };

    PrefStore* prefs = nullptr;
    bool audioStarted = false;
    bool mixerOpen = false;
    std::string driver;
    int rate = 0;
    float master = 1.0f;
    uint64_t frame = 0;
    std::map<std::string, Clip, std::less<>> clips;
    std::unordered_map<uint64_t, Tracked> tracked;
    // Per channel: the source key that owns it (0: free) and that source's own volume. A channel whose
    // sound ran out may be handed to another source by the mixer, so ownership is checked here before
    // a source's stop halts anything.
    std::vector<uint64_t> owner = std::vector<uint64_t>(kVoices, 0);
    std::vector<float> sourceVolume = std::vector<float>(kVoices, 1.0f);
    std::vector<float> clipLevel = std::vector<float>(kVoices, 1.0f);
    std::vector<bool> musicVoice = std::vector<bool>(kVoices, false);
    bool soundOn = true, musicOn = true;  // the player's switches as last read from the store
    int frameBytes = 4;                   // bytes of one sample frame on the device
    std::atomic<int64_t> mixed{0};        // sample frames mixed, counted on the mixer's thread
    // The master bus: the limiter runs on the mixer's thread over 16-bit output (what is asked for);
    // its figures are copied out for the game thread after every mix.
    int channels = 2;
    bool limiting = false;
    mix::Limiter limiter;
    std::atomic<float> busPeakIn{0}, busPeakOut{0};
    std::atomic<int64_t> busLimited{0}, busSaturated{0};
    std::set<std::string, std::less<>> warnedClips;
    // Clips started in this frame and how often: copies of one clip started together add up sample
    // for sample (a bomb kills every cube at once), so each further copy sounds at half the one before.
    std::map<const Clip*, int> startedThisFrame;
    bool warnedBusy = false;
    // prepare(): the catalogue synthesised at the requested rate on a thread of its own, in its order.
    std::thread preparing;
    std::vector<std::vector<int16_t>> prepared;

    void joinPreparation() {
        if (preparing.joinable()) preparing.join();
    }

    bool open(std::string& why);
    void close();
    int mixVolume(int ch) const {
        const bool audible = soundOn && (!musicVoice[ch] || musicOn);
        const float level = clamp01(sourceVolume[ch]) * clipLevel[ch] * master * (limiting ? mix::kBusHeadroom : 1.0f);
        return audible ? static_cast<int>(std::lround(level * MIX_MAX_VOLUME)) : 0;
    }
    void applyVolumes() {
        for (int ch = 0; ch < kVoices; ++ch)
            if (owner[ch]) Mix_Volume(ch, mixVolume(ch));
    }
    // The switches live in the store, where the settings write them; a change applies to what plays.
    void readSwitches() {
        if (!prefs) return;
        const bool sound = prefs->getInt(AudioSystem::kSoundOnKey, 1) != 0;
        const bool music = prefs->getInt(AudioSystem::kMusicOnKey, 1) != 0;
        if (sound == soundOn && music == musicOn) return;
        soundOn = sound;
        musicOn = music;
        applyVolumes();
    }
    // After every mix, before the device takes it: the limiter, then the count of frames made.
    static void postMix(void* self, Uint8* stream, int len) {
        auto* m = static_cast<Impl*>(self);
        const int frames = len / m->frameBytes;
        if (m->limiting && frames > 0) {
            m->limiter.process(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(frames), m->channels);
            m->busPeakIn.store(m->limiter.peakIn(), std::memory_order_relaxed);
            m->busPeakOut.store(m->limiter.peakOut(), std::memory_order_relaxed);
            m->busLimited.store(m->limiter.limitedFrames(), std::memory_order_relaxed);
            m->busSaturated.store(m->limiter.saturatedIn(), std::memory_order_relaxed);
        }
        m->mixed.fetch_add(frames, std::memory_order_relaxed);
    }
    bool owns(uint64_t key, int channel) const { return channel >= 0 && channel < kVoices && owner[channel] == key; }
    void halt(uint64_t key, Tracked& t) {
        if (owns(key, t.channel)) {
            Mix_HaltChannel(t.channel);
            owner[t.channel] = 0;
        }
        t.channel = -1;
    }
    bool startVoice(uint64_t key, Tracked& t, const SoundSource& s);
};

bool AudioSystem::Impl::open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    audioStarted = true;
    if (Mix_OpenAudio(kRequestedRate, AUDIO_S16SYS, 2, kRequestedChunk) != 0) {
        why = Mix_GetError();
        close();
        return false;
    }
    mixerOpen = true;
    Uint16 format = 0;
    synth::PcmEncoding encoding{};
    if (!Mix_QuerySpec(&rate, &format, &channels) || !encodingOf(format, encoding)) {
        why = "unsupported device format";
        close();
        return false;
    }
    Mix_AllocateChannels(kVoices);
    frameBytes = std::max(1, channels * (SDL_AUDIO_BITSIZE(format) / 8));
    mixed.store(0, std::memory_order_relaxed);
    limiting = format == AUDIO_S16SYS;
    limiter = mix::Limiter(rate, 1.0f / mix::kBusHeadroom);
    if (!limiting) log::warning("audio: the device runs a sample format other than 16-bit; the master bus is not limited");
    Mix_SetPostMix(&Impl::postMix, this);
    const char* name = SDL_GetCurrentAudioDriver();
    driver = name ? name : "?";
    joinPreparation();
    const auto clipInfos = synth::catalogue();
    // Clips made ahead are at the requested rate: a device that chose another has them made again.
    const bool ahead = rate == kRequestedRate && prepared.size() == clipInfos.size();
    for (size_t i = 0; i < clipInfos.size(); ++i) {
        const synth::ClipInfo& info = clipInfos[i];
        std::vector<int16_t> mono = ahead ? std::move(prepared[i]) : synth::render(info.name, rate);
        Clip clip;
        clip.pcm = synth::encode(mono, {channels, encoding});
        clip.loops = info.loops;
        clip.level = mix::levelOf(info.kind);
        clip.chunk = clip.pcm.empty() ? nullptr : Mix_QuickLoad_RAW(clip.pcm.data(), static_cast<Uint32>(clip.pcm.size()));
        if (!clip.chunk) {
            log::warning("audio: clip '" + std::string(info.name) + "' could not be loaded: " + Mix_GetError());
            continue;
        }
        clips.emplace(std::string(info.name), std::move(clip));
    }
    prepared.clear();
    log::info("audio: " + driver + " driver, " + std::to_string(rate) + " Hz, " + std::to_string(channels) +
              " channels, " + std::to_string(clips.size()) + " clips synthesised");
    return true;
}

void AudioSystem::Impl::close() {
    if (mixerOpen) {
        Mix_SetPostMix(nullptr, nullptr);
        if (limiting && mixed.load(std::memory_order_relaxed) > 0) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "audio: master bus peak %.3f of full scale (%.3f into the limiter, %lld samples saturated in the mix), "
                          "%lld frames turned down",
                          static_cast<double>(busPeakOut.load()), static_cast<double>(busPeakIn.load()),
                          static_cast<long long>(busSaturated.load()), static_cast<long long>(busLimited.load()));
            log::info(line);
        }
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips)
            if (clip.chunk) Mix_FreeChunk(clip.chunk);
        Mix_CloseAudio();
    }
    clips.clear();
    tracked.clear();
    std::fill(owner.begin(), owner.end(), 0);
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen = audioStarted = false;
    driver.clear();
    rate = 0;
}

bool AudioSystem::Impl::startVoice(uint64_t key, Tracked& t, const SoundSource& s) {
    auto it = clips.find(s.clip);
    if (it == clips.end()) {
        if (warnedClips.insert(s.clip).second)
            log::warning("audio: no clip named '" + s.clip + "' (docs/audio.md lists them); it plays silent");
        return false;
    }
    // A restart reuses the source's own channel, so one source never sounds twice.
    int wanted = owns(key, t.channel) ? t.channel : -1;
    int channel = Mix_PlayChannel(wanted, it->second.chunk, s.loop ? -1 : 0);
    if (channel < 0 || channel >= kVoices) {
        if (!warnedBusy) log::warning("audio: every voice is busy; a sound was dropped (logged once)");
        warnedBusy = true;
        t.channel = -1;
        return false;
    }
    owner[channel] = key;
    sourceVolume[channel] = s.volume;
    const int copies = startedThisFrame[&it->second]++;
    clipLevel[channel] = it->second.level * std::ldexp(1.0f, -std::min(copies, 16));
    musicVoice[channel] = s.music;
    Mix_Volume(channel, mixVolume(channel));
    t.channel = channel;
    return true;
}

AudioSystem::AudioSystem() : impl_(std::make_unique<Impl>()) {}
AudioSystem::~AudioSystem() {
    impl_->joinPreparation();
    shutdown();
}

void AudioSystem::prepare() {
    Impl& m = *impl_;
    m.joinPreparation();
    m.prepared.clear();
    m.preparing = std::thread([&m] {
        std::vector<std::vector<int16_t>> clips;
        for (const synth::ClipInfo& info : synth::catalogue()) clips.push_back(synth::render(info.name, kRequestedRate));
        m.prepared = std::move(clips);
    });
}

void AudioSystem::start(PrefStore& prefs) {
    shutdown();
    Impl& m = *impl_;
    m.prefs = &prefs;
    m.master = clamp01(prefs.getFloat(kMasterVolumeKey, 1.0f));
    m.soundOn = prefs.getInt(kSoundOnKey, 1) != 0;
    m.musicOn = prefs.getInt(kMusicOnKey, 1) != 0;
    std::string why;
    if (m.open(why)) return;
    // No sound card, no server, a headless box: the game plays on, silently, through SDL's dummy
    // driver, so the same voices are started and stopped as with a device.
    log::info("audio: no sound device (" + why + "); using the silent dummy driver");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!m.open(why)) log::info("audio: the dummy driver failed too (" + why + "); no sound this run");
}

void AudioSystem::shutdown() {
    impl_->close();
    started_ = 0;
}

bool AudioSystem::isOpen() const { return impl_->mixerOpen; }
const std::string& AudioSystem::driverName() const { return impl_->driver; }
int AudioSystem::sampleRate() const { return impl_->rate; }

void AudioSystem::setMasterVolume(float volume) {
    Impl& m = *impl_;
    m.master = clamp01(volume);
    if (m.prefs) m.prefs->setFloat(kMasterVolumeKey, m.master);
    if (!m.mixerOpen) return;
    m.applyVolumes();
}

float AudioSystem::masterVolume() const { return impl_->master; }

namespace {
std::vector<const void*> audioHolders;
}  // namespace

void holdAudio(const void* holder, bool hold) {
    auto it = std::find(audioHolders.begin(), audioHolders.end(), holder);
    if (hold && it == audioHolders.end()) audioHolders.push_back(holder);
    if (!hold && it != audioHolders.end()) audioHolders.erase(it);
}

bool audioHeld() { return !audioHolders.empty(); }

void AudioSystem::setPaused(bool paused) {
    paused_ = paused;
    applyHold();
}

// Voices started while holding stand still from their first sample, like the rest.
void AudioSystem::applyHold() {
    const bool hold = paused_ || audioHeld();
    if (!impl_->mixerOpen) {
        holding_ = hold;
        return;
    }
    if (hold) Mix_Pause(-1);
    else if (holding_) Mix_Resume(-1);
    holding_ = hold;
}

bool AudioSystem::hasClip(std::string_view name) const { return impl_->clips.find(name) != impl_->clips.end(); }

size_t AudioSystem::clipBytes(std::string_view name) const {
    auto it = impl_->clips.find(name);
    return it == impl_->clips.end() ? 0 : it->second.pcm.size();
}

int AudioSystem::voiceOf(const SoundSource& source) const {
    const Impl& m = *impl_;
    if (!m.mixerOpen) return -1;
    const uint64_t key = keyOf(RefBase{source.handleIndex(), source.handleGeneration()});
    auto it = m.tracked.find(key);
    if (it == m.tracked.end() || !m.owns(key, it->second.channel)) return -1;
    return Mix_Playing(it->second.channel) ? it->second.channel : -1;
}

float AudioSystem::voiceVolume(const SoundSource& source) const {
    int channel = voiceOf(source);
    if (channel < 0) return -1.0f;
    // The bus headroom is given back by the limiter's make-up gain, so it is no part of the voice's level.
    const float headroom = impl_->limiting ? mix::kBusHeadroom : 1.0f;
    return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME / headroom;
}

bool AudioSystem::voiceHeld(const SoundSource& source) const {
    const int channel = voiceOf(source);
    return channel >= 0 && Mix_Paused(channel) != 0;
}

int AudioSystem::playingVoices() const { return impl_->mixerOpen ? Mix_Playing(-1) : 0; }

int64_t AudioSystem::mixedFrames() const { return impl_->mixed.load(std::memory_order_relaxed); }

void AudioSystem::sceneUnloading(Scene& scene) {
    (void)scene;
    Impl& m = *impl_;
    if (!m.mixerOpen) return;
    for (auto& [key, t] : m.tracked) m.halt(key, t);
    m.tracked.clear();
}

void AudioSystem::lateFrame(Scene& scene) {
    Impl& m = *impl_;
    if (!m.mixerOpen) return;
    m.readSwitches();
    m.startedThisFrame.clear();
    const uint64_t frame = ++m.frame;
    for (const auto& object : scene.objects()) {
        if (!object->isAlive()) continue;  // destroyed this frame: swept below like any vanished source
        for (Component* c : object->components()) {
            auto* s = dynamic_cast<SoundSource*>(c);
            if (!s) continue;
            const uint64_t key = keyOf(RefBase{s->handleIndex(), s->handleGeneration()});
            Impl::Tracked& t = m.tracked[key];
            t.seenInFrame = frame;
            const bool playing = s->isPlaying();
            if (s->playCount() > t.plays) {
                t.plays = s->playCount();
                // Several plays within one frame are one restart; a play already cut short is none.
                if (playing && m.startVoice(key, t, *s)) ++started_;
                else m.halt(key, t);
            } else if (t.channel >= 0) {
                // The source's record, not the mixer, decides when a sound ends (SoundSource::length).
                if (!playing || !m.owns(key, t.channel)) m.halt(key, t);
                else if (s->volume != m.sourceVolume[t.channel]) {
                    m.sourceVolume[t.channel] = s->volume;
                    Mix_Volume(t.channel, m.mixVolume(t.channel));
                }
            }
        }
    }
    for (auto it = m.tracked.begin(); it != m.tracked.end();) {
        if (it->second.seenInFrame == frame) {
            ++it;
            continue;
        }
        m.halt(it->first, it->second);  // the source or its object is gone
        it = m.tracked.erase(it);
    }
    if (holding_ || audioHeld()) applyHold();
}

}  // namespace engine
