#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine::synth {

namespace {

constexpr float kTwoPi = 6.28318530718f;
// One-shot clips are scaled to this peak: loud enough next to each other, with headroom so that a few
// voices mixed together do not hit the rails at once.
constexpr float kPeak = 0.6f;
constexpr float kFadeInSeconds = 0.002f;   // [s] from silence, so the first sample does not click
constexpr float kFadeOutSeconds = 0.010f;  // [s] back to silence at the end

// 2 s at whole-hertz partials is a whole number of periods for every one of them, at any sample rate,
// so the hum repeats without a seam.
constexpr float kHumSeconds = 2.0f;

constexpr std::array<ClipInfo, 8> kClips = {{
    {"cubeHit", 0.3f, false, "a short thump: a sine falling from 380 to 120 Hz over a noise tick"},
    {"cubeDestroy", 0.8f, false,
     "a crumbling burst: noise closing from 6 kHz to 400 Hz, a buzzy tone falling 520 to 70 Hz, a 60 Hz thump"},
    {"click", 0.08f, false, "a soft button blip at 1.5 kHz"},
    {"torusHum", kHumSeconds, true, "the ring's hum: 110, 165 and 220 Hz, swelling twice per loop"},
    {"torusBreak", 0.6f, false, "glassy shattering: four inharmonic bell partials sinking in pitch, with crackle"},
    {"coin", 0.24f, false, "a coin's chime: two bright notes a fourth apart, B5 then E6"},
    {"heal", 0.44f, false, "first aid: a soft rising sweep from 400 to 900 Hz with a shimmer"},
    {"upgrade", 0.5f, false, "an upgrade: a rising major arpeggio C5 E5 G5 C6"},
}};

// Deterministic noise per clip: the same name always sounds the same, and the game's own random source
// (which drives the rules) is left alone.
class Noise {
public:
    explicit Noise(std::string_view seedText) {
        uint32_t h = 2166136261u;
        for (char c : seedText) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
        state_ = h ? h : 1u;
    }
    float next() {  // uniform in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state_;
};

// A phase that follows a changing frequency, so sweeps have no jumps.
struct Oscillator {
    float phase = 0;  // in cycles, [0, 1)
    float step(float hz, float rate) {
        float p = phase;
        phase += hz / rate;
        phase -= std::floor(phase);
        return p;
    }
};

float sine(float cycles) { return std::sin(kTwoPi * cycles); }
// A rounded square: the sine pushed into saturation keeps the buzz without the harsh top harmonics.
float softSquare(float cycles) { return std::tanh(3.0f * sine(cycles)); }
// Exponential slide from a to b over `over` seconds, then holds b.
float slide(float a, float b, float t, float over) { return a * std::pow(b / a, std::min(t / over, 1.0f)); }
float decay(float t, float tau) { return std::exp(-t / tau); }

// One-pole low-pass; the cutoff may change every sample.
struct LowPass {
    float y = 0;
    float step(float x, float cutoffHz, float rate) {
        float a = 1.0f - std::exp(-kTwoPi * cutoffHz / rate);
        y += a * (x - y);
        return y;
    }
};

void cubeHit(std::vector<float>& out, float rate) {
    Oscillator body;
    Noise noise("cubeHit");
    LowPass tick;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float p = body.step(slide(380.0f, 120.0f, t, 0.12f), rate);
        float tone = (sine(p) + 0.3f * sine(2.0f * p)) * decay(t, 0.07f);
        float click = tick.step(noise.next(), 3000.0f, rate) * decay(t, 0.012f);
        out[i] = tone + 1.5f * click;
    }
}

void cubeDestroy(std::vector<float>& out, float rate) {
    Oscillator buzz, sub;
    Noise noise("cubeDestroy");
    LowPass rubble;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float n = rubble.step(noise.next(), slide(6000.0f, 400.0f, t, 0.6f), rate) * decay(t, 0.25f);
        float tone = softSquare(buzz.step(slide(520.0f, 70.0f, t, 0.6f), rate)) * decay(t, 0.2f);
        float thump = sine(sub.step(60.0f, rate)) * decay(t, 0.15f);
        out[i] = 1.4f * n + 0.35f * tone + 0.8f * thump;
    }
}

void click(std::vector<float>& out, float rate) {
    Oscillator osc;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float p = osc.step(1500.0f, rate);
        out[i] = (sine(p) + 0.3f * sine(2.0f * p)) * decay(t, 0.015f);
    }
}

void coin(std::vector<float>& out, float rate) {
    Oscillator osc;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        // The second note starts 70 ms in, as the chime of a coin landing in a purse.
        const bool second = t >= 0.07f;
        const float hz = second ? 1318.5f : 987.8f;
        const float since = second ? t - 0.07f : t;
        float p = osc.step(hz, rate);
        out[i] = (sine(p) + 0.25f * sine(3.0f * p)) * decay(since, second ? 0.09f : 0.04f);
    }
}

void heal(std::vector<float>& out, float rate) {
    Oscillator osc, shimmer;
    const float length = static_cast<float>(out.size()) / rate;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float hz = slide(400.0f, 900.0f, t, length);
        float env = std::sin(3.14159265f * std::min(t / length, 1.0f));
        out[i] = (sine(osc.step(hz, rate)) + 0.2f * sine(shimmer.step(hz * 2.01f, rate))) * env;
    }
}

void upgrade(std::vector<float>& out, float rate) {
    constexpr std::array<float, 4> kNotes = {523.3f, 659.3f, 784.0f, 1046.5f};
    constexpr float kStep = 0.09f;  // [s] between the notes
    Oscillator osc;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        const size_t n = std::min(kNotes.size() - 1, static_cast<size_t>(t / kStep));
        const float since = t - static_cast<float>(n) * kStep;
        float p = osc.step(kNotes[n], rate);
        out[i] = (sine(p) + 0.3f * sine(2.0f * p)) * decay(since, n + 1 == kNotes.size() ? 0.12f : 0.05f);
    }
}

// Computed from the sample index (not accumulated phases) so the last sample leads exactly into the first.
void torusHum(std::vector<float>& out, float rate) {
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(static_cast<double>(i) / rate);
        float swell = 0.75f + 0.25f * std::cos(kTwoPi * 1.0f * t);  // 1 Hz: twice per loop
        float body = sine(110.0f * t) + 0.6f * sine(165.0f * t) + 0.35f * sine(220.0f * t);
        out[i] = body * swell;
    }
}

void torusBreak(std::vector<float>& out, float rate) {
    constexpr std::array<float, 4> kPartials = {1180.0f, 1787.0f, 2630.0f, 3410.0f};
    constexpr std::array<float, 4> kTaus = {0.22f, 0.16f, 0.11f, 0.07f};
    std::array<Oscillator, 4> osc;
    Noise noise("torusBreak");
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float sink = slide(1.0f, 0.85f, t, 0.6f);
        float bell = 0;
        for (size_t k = 0; k < kPartials.size(); ++k)
            bell += sine(osc[k].step(kPartials[k] * sink, rate)) * decay(t, kTaus[k]) / static_cast<float>(k + 1);
        float n = noise.next();
        float crackle = std::fabs(n) > 0.93f ? n * decay(t, 0.12f) : 0.0f;
        out[i] = bell + 0.8f * crackle;
    }
}

void scaleTo(std::vector<float>& x, float peak) {
    float top = 0;
    for (float v : x) top = std::max(top, std::fabs(v));
    if (top <= 0) return;
    for (float& v : x) v *= peak / top;
}

void fadeEnds(std::vector<float>& x, float rate) {
    const size_t in = std::min(x.size(), static_cast<size_t>(kFadeInSeconds * rate) + 1);
    const size_t outLen = std::min(x.size(), static_cast<size_t>(kFadeOutSeconds * rate) + 1);
    for (size_t i = 0; i < in; ++i) x[i] *= static_cast<float>(i) / static_cast<float>(in);
    // Raised cosine down to exactly zero at the last sample.
    for (size_t k = 0; k < outLen; ++k) {
        float g = 0.5f - 0.5f * std::cos(3.14159265f * static_cast<float>(k) / static_cast<float>(outLen));
        x[x.size() - 1 - k] *= g;
    }
}

template <class T>
void put(uint8_t*& dst, T value, bool bigEndian) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (bigEndian != (std::endian::native == std::endian::big)) std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(dst, bytes, sizeof(T));
    dst += sizeof(T);
}

}  // namespace

std::span<const ClipInfo> catalogue() { return kClips; }

const ClipInfo* findClip(std::string_view name) {
    for (const ClipInfo& c : kClips)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<int16_t> render(std::string_view name, int sampleRate) {
    const ClipInfo* info = findClip(name);
    if (!info || sampleRate < 8000 || sampleRate > 192000) return {};
    const float rate = static_cast<float>(sampleRate);
    std::vector<float> x(static_cast<size_t>(std::lround(static_cast<double>(info->seconds) * sampleRate)));
    if (name == "cubeHit") cubeHit(x, rate);
    else if (name == "cubeDestroy") cubeDestroy(x, rate);
    else if (name == "click") click(x, rate);
    else if (name == "torusHum") torusHum(x, rate);
    else if (name == "torusBreak") torusBreak(x, rate);
    else if (name == "coin") coin(x, rate);
    else if (name == "heal") heal(x, rate);
    else if (name == "upgrade") upgrade(x, rate);
    // The hum plays under everything for as long as a ring stands, so it sits lower than the one-shots.
    scaleTo(x, info->loops ? 0.35f : kPeak);
    if (!info->loops) fadeEnds(x, rate);

    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(x[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

int bytesPerSample(PcmEncoding encoding) {
    switch (encoding) {
        case PcmEncoding::U8:
        case PcmEncoding::S8: return 1;
        case PcmEncoding::S16LE:
        case PcmEncoding::S16BE: return 2;
        case PcmEncoding::S32LE:
        case PcmEncoding::S32BE:
        case PcmEncoding::F32LE:
        case PcmEncoding::F32BE: return 4;
    }
    return 2;
}

std::vector<uint8_t> encode(std::span<const int16_t> mono, const PcmFormat& format) {
    const int channels = std::clamp(format.channels, 1, 8);
    std::vector<uint8_t> out(mono.size() * static_cast<size_t>(channels * bytesPerSample(format.encoding)));
    uint8_t* dst = out.data();
    for (int16_t s : mono) {
        for (int c = 0; c < channels; ++c) {
            switch (format.encoding) {
                case PcmEncoding::U8: *dst++ = static_cast<uint8_t>((s >> 8) + 128); break;
                case PcmEncoding::S8: *dst++ = static_cast<uint8_t>(static_cast<int8_t>(s >> 8)); break;
                case PcmEncoding::S16LE: put<int16_t>(dst, s, false); break;
                case PcmEncoding::S16BE: put<int16_t>(dst, s, true); break;
                case PcmEncoding::S32LE: put<int32_t>(dst, static_cast<int32_t>(s) * 65536, false); break;
                case PcmEncoding::S32BE: put<int32_t>(dst, static_cast<int32_t>(s) * 65536, true); break;
                case PcmEncoding::F32LE: put<float>(dst, static_cast<float>(s) / 32768.0f, false); break;
                case PcmEncoding::F32BE: put<float>(dst, static_cast<float>(s) / 32768.0f, true); break;
            }
        }
    }
    return out;
}

}  // namespace engine::synth
