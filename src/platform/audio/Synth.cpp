/*
 * Builds the game's sounds from formulas and hands them out as PCM. A render looks the name up in
 * the clip table, sizes a zeroed float buffer from the clip's length, lets the recipe of that name
 * fill it, scales it to a set peak, fades the ends of one-shots and rounds to 16-bit mono;
 * encoding then spreads that over the device's channels and sample format. The recipes keep their
 * oscillators, noise and filters as locals and the table is constant, so one render cannot affect
 * another.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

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

// The music loops: 16 beats at 120 a minute, every note ending inside the loop, so it repeats seamlessly.
constexpr float kMusicSeconds = 8.0f;

// The length here sets the buffer size, and the loop flag decides both the level and whether the
// ends are faded. A new entry also needs its branch in render(); without one the buffer stays zero
// and the clip is silent.
constexpr std::array<ClipInfo, 22> kClips = {{
    {"cubeHit", 0.3f, false, "a short thump: a sine falling from 380 to 120 Hz over a noise tick", SoundKind::Hit},
    {"cubeDestroy", 0.8f, false,
     "a crumbling burst: noise closing from 6 kHz to 400 Hz, a buzzy tone falling 520 to 70 Hz, a 60 Hz thump", SoundKind::Event},
    {"click", 0.08f, false, "a soft button blip at 1.5 kHz", SoundKind::Interface},
    {"torusHum", kHumSeconds, true, "the ring's hum: 110, 165 and 220 Hz, swelling twice per loop", SoundKind::Ambient},
    {"torusBreak", 0.6f, false, "glassy shattering: four inharmonic bell partials sinking in pitch, with crackle", SoundKind::Event},
    {"coin", 0.24f, false, "a coin's chime: two bright notes a fourth apart, B5 then E6", SoundKind::Pickup},
    {"heal", 0.44f, false, "first aid: a soft rising sweep from 400 to 900 Hz with a shimmer", SoundKind::Pickup},
    {"upgrade", 0.5f, false, "an upgrade: a rising major arpeggio C5 E5 G5 C6", SoundKind::Pickup},
    {"tap", 0.12f, false, "a tap landing on a cube: a dry wooden knock, 900 falling to 500 Hz, over a bright tick", SoundKind::Hit},
    {"hurt", 0.25f, false, "the ball hurt: a low buzzing thud, 150 falling to 80 Hz, with grit", SoundKind::Hit},
    {"gameOver", 1.2f, false, "game over: three falling notes G4 E4 C4, the last held over a low hum", SoundKind::Event},
    {"purchase", 0.4f, false, "a purchase: a quick rising pair E6 then A6 with a coin-bright shimmer", SoundKind::Interface},
    {"refuse", 0.3f, false, "a refused purchase: two short low buzzes at 180 Hz", SoundKind::Interface},
    {"coinTick", 0.09f, false, "one chime of the coin counter counting up: a single ping at 2.6 kHz", SoundKind::Interface},
    {"torusFire", 0.6f, false, "the torus firing: a bright whoosh rising 300 to 1400 Hz over swelling noise", SoundKind::Event},
    {"torusEnd", 0.5f, false, "the torus going out: a soft sweep falling 900 to 200 Hz", SoundKind::Event},
    {"bomb", 1.2f, false, "the bomb: a deep boom, noise closing from 3 kHz to 80 Hz over a 45 Hz thump", SoundKind::Event},
    {"arenaChange", 1.0f, false, "a new arena: a rising chord swell C4 G4 C5 E5, entering one after another", SoundKind::Event},
    {"pause", 0.25f, false, "pause: two soft notes falling a fifth, A5 then D5", SoundKind::Interface},
    {"music1", kMusicSeconds, true, "the first arena's loop: a bouncy A minor bass and arpeggio", SoundKind::Music},
    {"music2", kMusicSeconds, true, "the second arena's loop: a brighter D dorian groove", SoundKind::Music},
    {"music3", kMusicSeconds, true, "the third arena's loop: a dark E phrygian pulse", SoundKind::Music},
}};

// Deterministic noise per clip: the same name always sounds the same, and the game's own random source
// (which drives the rules) is left alone.
class Noise {
public:
    // An FNV-1a hash of the text gives the starting state. Zero is replaced by 1 because the
    // shifts and xors in next() would turn a zero state into zero forever.
    explicit Noise(std::string_view seedText) {
        uint32_t h = 2166136261u;
        for (char c : seedText) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
        state_ = h ? h : 1u;
    }
    float next() {  // uniform in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The top 24 bits fit a float exactly, so the quotient runs from 0 to just under 2 and the
        // result cannot round up to 1.
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state_;
};

// A phase that follows a changing frequency, so sweeps have no jumps.
struct Oscillator {
    float phase = 0;  // in cycles, [0, 1)
    float step(float hz, float rate) {
        // The phase from before the advance is returned, so a new oscillator starts at 0, where a
        // sine is silent. A quarter of the sample rate gives 0, 0.25, 0.5, 0.75 and then 0 again.
        float p = phase;
        phase += hz / rate;
        // Wrapping keeps the phase small, so float precision does not fade over a long clip. Whole
        // multiples of the phase, used for harmonics, stay continuous across the wrap.
        phase -= std::floor(phase);
        return p;
    }
};

// Phases are counted in cycles rather than radians throughout, so a frequency times a time in
// seconds can be passed straight in.
float sine(float cycles) { return std::sin(kTwoPi * cycles); }
// A rounded square: the sine pushed into saturation keeps the buzz without the harsh top harmonics.
float softSquare(float cycles) { return std::tanh(3.0f * sine(cycles)); }
// Exponential slide from a to b over `over` seconds, then holds b.
float slide(float a, float b, float t, float over) { return a * std::pow(b / a, std::min(t / over, 1.0f)); }
// Falls to about 37% after tau seconds and to about 5% after three tau.
float decay(float t, float tau) { return std::exp(-t / tau); }

// One-pole low-pass; the cutoff may change every sample.
struct LowPass {
    float y = 0;
    float step(float x, float cutoffHz, float rate) {
        // The share of the distance to the input covered in this sample, about 0.35 for 3000 Hz at
        // 44100 Hz. The exponential form keeps it below 1 for a high cutoff too, so the output
        // cannot overshoot its input.
        float a = 1.0f - std::exp(-kTwoPi * cutoffHz / rate);
        y += a * (x - y);
        return y;
    }
};

// The levels in this and the other recipes matter only relative to each other, since render()
// rescales the finished clip.
void cubeHit(std::vector<float>& out, float rate) {
    Oscillator body;
    Noise noise("cubeHit");
    LowPass tick;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        // The slide is even in pitch, not in hertz: halfway, at 0.06 s, the tone is at about 214
        // Hz rather than 250. From 0.12 s on it holds 120 Hz.
        float p = body.step(slide(380.0f, 120.0f, t, 0.12f), rate);
        float tone = (sine(p) + 0.3f * sine(2.0f * p)) * decay(t, 0.07f);
        // The noise dies about six times faster than the tone, so it is heard as the contact and
        // the tone as the body.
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
        // The filter keeps its state while the cutoff falls, so the noise darkens without steps;
        // at 0.3 s the cutoff is about 1550 Hz.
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
        // With a decay of 15 ms the blip is below 1% when the clip ends at 80 ms, so the closing
        // fade has little left to cut.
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
        // The envelope starts over with the second note: at 0.07 s the first has decayed to about
        // 17%, and the time since the strike goes back to 0, so the level returns to full. Both
        // notes share one oscillator, so the change of pitch does not jump the phase.
        const float since = second ? t - 0.07f : t;
        float p = osc.step(hz, rate);
        out[i] = (sine(p) + 0.25f * sine(3.0f * p)) * decay(since, second ? 0.09f : 0.04f);
    }
}

void heal(std::vector<float>& out, float rate) {
    Oscillator osc, shimmer;
    // Taken from the buffer, so that the half-sine envelope spans the clip whatever its length: it
    // starts at 0, is full in the middle and comes back to about 0 at the end.
    const float length = static_cast<float>(out.size()) / rate;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float hz = slide(400.0f, 900.0f, t, length);
        float env = std::sin(3.14159265f * std::min(t / length, 1.0f));
        // The shimmer sits slightly off the octave, 804 Hz against 800 at the start. It needs its
        // own oscillator, because 2.01 times a wrapped phase would jump at each wrap.
        out[i] = (sine(osc.step(hz, rate)) + 0.2f * sine(shimmer.step(hz * 2.01f, rate))) * env;
    }
}

void upgrade(std::vector<float>& out, float rate) {
    constexpr std::array<float, 4> kNotes = {523.3f, 659.3f, 784.0f, 1046.5f};
    constexpr float kStep = 0.09f;  // [s] between the notes
    Oscillator osc;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        // The clamp holds the last note once the steps run out: 0.2 s gives note 2, while 0.36 s
        // would give index 4 and stays at 3. The time since the strike then keeps counting from
        // 0.27 s, so the last note rings on.
        const size_t n = std::min(kNotes.size() - 1, static_cast<size_t>(t / kStep));
        const float since = t - static_cast<float>(n) * kStep;
        float p = osc.step(kNotes[n], rate);
        out[i] = (sine(p) + 0.3f * sine(2.0f * p)) * decay(since, n + 1 == kNotes.size() ? 0.12f : 0.05f);
    }
}

void tap(std::vector<float>& out, float rate) {
    Oscillator body;
    Noise noise("tap");
    LowPass tick;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float p = body.step(slide(900.0f, 500.0f, t, 0.05f), rate);
        // The phase wraps at 1, so the 1.5 multiple runs through one and a half cycles and starts
        // over. It is at a zero crossing on both sides of the wrap, so the value does not jump.
        float tone = (sine(p) + 0.5f * sine(1.5f * p)) * decay(t, 0.025f);
        float click = (noise.next() - tick.step(noise.next(), 2000.0f, rate)) * decay(t, 0.006f);
        out[i] = tone + 0.8f * click;
    }
}

void hurt(std::vector<float>& out, float rate) {
    Oscillator buzz;
    Noise noise("hurt");
    LowPass grit;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        // The pitch reaches 80 Hz at 0.2 s and holds there for the last 50 ms, when the envelope
        // is already down to about a tenth.
        float tone = softSquare(buzz.step(slide(150.0f, 80.0f, t, 0.2f), rate)) * decay(t, 0.09f);
        float n = grit.step(noise.next(), 900.0f, rate) * decay(t, 0.05f);
        out[i] = tone + 1.2f * n;
    }
}

// A sequence of plain notes: each starts at its time, rings with its decay and is gone by its end.
struct Note {
    // Start and end are both seconds from the beginning of the clip, so the end is not a duration;
    // tau is the decay time in seconds.
    float at, hz, tau, until;
};

// Notes are added to what the buffer holds, so overlapping ones sound together and the buffer must
// start at zero. The second harmonic is mixed in at the given brightness and the third at half of
// it.
void notes(std::vector<float>& out, float rate, std::span<const Note> list, float bright) {
    for (const Note& n : list) {
        const size_t first = static_cast<size_t>(n.at * rate);
        // A note that would outlast the clip is cut at the buffer's end, and its release is
        // measured from that cut, so it still closes softly. A note starting past the end writes
        // nothing.
        const size_t last = std::min(out.size(), static_cast<size_t>(n.until * rate));
        for (size_t i = first; i < last; ++i) {
            float since = static_cast<float>(i - first) / rate;
            float left = static_cast<float>(last - i) / rate;
            // The decay is shaped by a 4 ms rise and a 20 ms release, which keep both edges from
            // clicking. With 10 ms left, the release factor is 0.5.
            float env = decay(since, n.tau) * std::min(1.0f, since / 0.004f) * std::min(1.0f, left / 0.02f);
            // Computed from the note's own start, so each note begins at phase 0 whatever is
            // sounding around it.
            float p = n.hz * since;
            out[i] += (sine(p) + bright * sine(2.0f * p) + 0.5f * bright * sine(3.0f * p)) * env;
        }
    }
}

void gameOver(std::vector<float>& out, float rate) {
    // Each of the first two notes overlaps the next by 50 ms. The last two entries start together
    // an octave apart, which puts the low hum under the held note.
    constexpr Note kNotes[] = {{0.0f, 392.0f, 0.18f, 0.3f}, {0.25f, 329.6f, 0.18f, 0.55f},
                               {0.5f, 261.6f, 0.45f, 1.2f}, {0.5f, 130.8f, 0.5f, 1.2f}};
    notes(out, rate, kNotes, 0.35f);
}

void purchase(std::vector<float>& out, float rate) {
    // The third note is the octave above the second and decays twice as fast, so the brightness is
    // strongest at the strike.
    constexpr Note kNotes[] = {{0.0f, 1318.5f, 0.05f, 0.1f}, {0.07f, 1760.0f, 0.12f, 0.4f},
                               {0.07f, 3520.0f, 0.06f, 0.4f}};
    notes(out, rate, kNotes, 0.15f);
}

void refuse(std::vector<float>& out, float rate) {
    Oscillator buzz;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        // Two buzzes of 100 ms with a 50 ms gap, each with soft edges.
        const float local = t < 0.15f ? t : t - 0.15f;
        // The smallest of the three terms shapes the buzz: up over 5 ms, full until 90 ms, down to
        // zero at 100 ms. Without the inner floor at zero the gap would get a negative gate and
        // sound inverted: at 0.12 s the last term would be -2.
        const float gate = std::min({1.0f, local / 0.005f, std::max(0.0f, 0.1f - local) / 0.01f});
        out[i] = softSquare(buzz.step(180.0f, rate)) * gate * (t < 0.15f ? 1.0f : 0.8f);
    }
}

void coinTick(std::vector<float>& out, float rate) {
    // The note's end equals the clip's length in the table, so its release finishes with the
    // buffer.
    constexpr Note kNotes[] = {{0.0f, 2637.0f, 0.025f, 0.09f}};
    notes(out, rate, kNotes, 0.1f);
}

void torusFire(std::vector<float>& out, float rate) {
    Oscillator osc;
    Noise noise("torusFire");
    LowPass air;
    const float length = static_cast<float>(out.size()) / rate;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float env = std::sin(3.14159265f * std::min(t / length, 1.0f));
        float hz = slide(300.0f, 1400.0f, t, 0.45f);
        // The cutoff stays an octave above the tone, rising from 600 to 2800 Hz, so the noise
        // brightens together with the sweep.
        float n = air.step(noise.next(), hz * 2.0f, rate);
        out[i] = (sine(osc.step(hz, rate)) * 0.7f + 1.5f * n) * env;
    }
}

void torusEnd(std::vector<float>& out, float rate) {
    Oscillator osc;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float p = osc.step(slide(900.0f, 200.0f, t, 0.45f), rate);
        // The 10 ms rise is longer than the general fade-in, which softens the start; at 5 ms the
        // level is halved.
        out[i] = (sine(p) + 0.3f * sine(2.0f * p)) * decay(t, 0.16f) * std::min(1.0f, t / 0.01f);
    }
}

void bomb(std::vector<float>& out, float rate) {
    Oscillator sub;
    Noise noise("bomb");
    LowPass rumble, rumble2;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float cutoff = slide(3000.0f, 80.0f, t, 0.9f);
        // Two filters in series cut the highs twice as steeply as one. Each needs its own state,
        // since the second works on the output of the first.
        float n = rumble2.step(rumble.step(noise.next(), cutoff, rate), cutoff, rate) * decay(t, 0.4f);
        float thump = sine(sub.step(slide(70.0f, 45.0f, t, 0.3f), rate)) * decay(t, 0.35f);
        out[i] = 2.5f * n + thump;
    }
}

void arenaChange(std::vector<float>& out, float rate) {
    // The notes enter 0.12 s apart and share one end, the end of the clip, so the chord grows to
    // four notes at 0.36 s and closes together.
    constexpr Note kNotes[] = {{0.0f, 261.6f, 0.6f, 1.0f}, {0.12f, 392.0f, 0.6f, 1.0f},
                               {0.24f, 523.3f, 0.6f, 1.0f}, {0.36f, 659.3f, 0.5f, 1.0f}};
    notes(out, rate, kNotes, 0.25f);
}

void pause(std::vector<float>& out, float rate) {
    // The second note starts 20 ms before the first ends, exactly the length of the release in
    // notes(), so one fades out under the other's attack.
    constexpr Note kNotes[] = {{0.0f, 880.0f, 0.05f, 0.12f}, {0.1f, 587.3f, 0.07f, 0.25f}};
    notes(out, rate, kNotes, 0.2f);
}

// A loop of 16 beats: a bass note on every beat and an arpeggio on every half beat, over a chord
// progression of four bars. Every note ends before the loop does, so the seam is silent-to-silent.
void music(std::vector<float>& out, float rate, std::span<const float, 4> roots, std::span<const float, 3> chord,
           float bassTau, float arpTau) {
    // Half a second, so the four bars of four beats fill the 8 s loop exactly.
    constexpr float kBeat = kMusicSeconds / 16.0f;
    std::vector<Note> list;
    for (int bar = 0; bar < 4; ++bar) {
        const float root = roots[static_cast<size_t>(bar)];
        for (int beat = 0; beat < 4; ++beat) {
            const float at = (static_cast<float>(bar * 4 + beat)) * kBeat;
            // The bass plays an octave below the bar's root and stops at 95% of the beat, leaving
            // 25 ms clear before the next one.
            list.push_back({at, root / 2.0f, bassTau, at + kBeat * 0.95f});
            for (int half = 0; half < 2; ++half) {
                const int step = beat * 2 + half;
                // The eight half beats of a bar walk through the three chord ratios in turn, and
                // the last two go up an octave. With a root of 220 and ratios 1, 1.2 and 1.5 this
                // gives 220, 264, 330, 220, 264, 330, 440 and 528 Hz.
                const float hz = root * chord[static_cast<size_t>(step % 3)] * (step >= 6 ? 2.0f : 1.0f);
                const float a = at + static_cast<float>(half) * kBeat * 0.5f;
                // Each note takes 0.24 s of its 0.25 s slot. The last one starts at 7.75 s and
                // ends at 7.99 s, inside the loop.
                list.push_back({a, hz, arpTau, a + kBeat * 0.48f});
            }
        }
    }
    notes(out, rate, list, 0.2f);
}

void music1(std::vector<float>& out, float rate) {
    // One root per bar, each lasting 2 s; the chord below holds frequency ratios that multiply
    // every root alike.
    constexpr float kRoots[4] = {220.0f, 174.6f, 261.6f, 196.0f};  // Am F C G
    constexpr float kChord[3] = {1.0f, 1.2f, 1.5f};
    music(out, rate, kRoots, kChord, 0.18f, 0.08f);
}

void music2(std::vector<float>& out, float rate) {
    constexpr float kRoots[4] = {293.7f, 261.6f, 196.0f, 220.0f};  // Dm C G Am
    constexpr float kChord[3] = {1.0f, 1.26f, 1.5f};
    // Compared with the first loop, the bass is shorter and the arpeggio rings longer.
    music(out, rate, kRoots, kChord, 0.14f, 0.1f);
}

void music3(std::vector<float>& out, float rate) {
    constexpr float kRoots[4] = {164.8f, 174.6f, 164.8f, 146.8f};  // Em F Em D
    // The top ratio of 1.41 is about a tritone instead of the fifth at 1.5 used by the other two
    // loops, which gives the tension.
    constexpr float kChord[3] = {1.0f, 1.19f, 1.41f};
    music(out, rate, kRoots, kChord, 0.3f, 0.06f);
}

// Computed from the sample index (not accumulated phases) so the last sample leads exactly into the first.
void torusHum(std::vector<float>& out, float rate) {
    for (size_t i = 0; i < out.size(); ++i) {
        // Divided in double and narrowed afterwards, so the time is rounded only once. Over the 2
        // s the partials complete 220, 330 and 440 cycles and the swell 2, so the sample after the
        // last would equal the first.
        float t = static_cast<float>(static_cast<double>(i) / rate);
        float swell = 0.75f + 0.25f * std::cos(kTwoPi * 1.0f * t);  // 1 Hz: twice per loop
        float body = sine(110.0f * t) + 0.6f * sine(165.0f * t) + 0.35f * sine(220.0f * t);
        out[i] = body * swell;
    }
}

void torusBreak(std::vector<float>& out, float rate) {
    constexpr std::array<float, 4> kPartials = {1180.0f, 1787.0f, 2630.0f, 3410.0f};
    // Higher partials die sooner, so the sound loses its brightness first.
    constexpr std::array<float, 4> kTaus = {0.22f, 0.16f, 0.11f, 0.07f};
    std::array<Oscillator, 4> osc;
    Noise noise("torusBreak");
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        // One factor moves all four partials, which keeps their ratios while the pitch sinks; the
        // lowest goes from 1180 to 1003 Hz in 0.6 s.
        float sink = slide(1.0f, 0.85f, t, 0.6f);
        float bell = 0;
        for (size_t k = 0; k < kPartials.size(); ++k)
            bell += sine(osc[k].step(kPartials[k] * sink, rate)) * decay(t, kTaus[k]) / static_cast<float>(k + 1);
        float n = noise.next();
        // Only noise values beyond 0.93 pass, about 7% of the samples, which leaves scattered
        // clicks instead of a hiss.
        float crackle = std::fabs(n) > 0.93f ? n * decay(t, 0.12f) : 0.0f;
        out[i] = bell + 0.8f * crackle;
    }
}

// Scales up as well as down: a loudest value of 1.8 with a target of 0.6 multiplies everything by
// a third.
void scaleTo(std::vector<float>& x, float peak) {
    float top = 0;
    for (float v : x) top = std::max(top, std::fabs(v));
    // A silent buffer has no peak to divide by and is left as it is.
    if (top <= 0) return;
    for (float& v : x) v *= peak / top;
}

void fadeEnds(std::vector<float>& x, float rate) {
    // The added 1 keeps the divisor from being zero in a clip that has samples, and the cap keeps
    // short clips in bounds. At 44100 Hz the fade-in covers 89 samples, the first multiplied by 0.
    const size_t in = std::min(x.size(), static_cast<size_t>(kFadeInSeconds * rate) + 1);
    const size_t outLen = std::min(x.size(), static_cast<size_t>(kFadeOutSeconds * rate) + 1);
    for (size_t i = 0; i < in; ++i) x[i] *= static_cast<float>(i) / static_cast<float>(in);
    // Raised cosine down to exactly zero at the last sample.
    for (size_t k = 0; k < outLen; ++k) {
        float g = 0.5f - 0.5f * std::cos(3.14159265f * static_cast<float>(k) / static_cast<float>(outLen));
        x[x.size() - 1 - k] *= g;
    }
}

// Writes one value at dst and moves dst past it, so successive calls fill the buffer in order. The
// bytes are copied because dst may not be aligned for the type, and reversed only when the wanted
// order differs from the machine's: 0x1234 on a little-endian machine is held as 34 12 and goes
// out big-endian as 12 34.
template <class T>
void put(uint8_t*& dst, T value, bool bigEndian) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (bigEndian != (std::endian::native == std::endian::big)) std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(dst, bytes, sizeof(T));
    dst += sizeof(T);
}

}  // namespace

// The view points at the constant table, so it stays valid for the whole run.
std::span<const ClipInfo> catalogue() { return kClips; }

// An exact, case-sensitive match; the pointer refers into the constant table, so nobody frees it.
// Null means an unknown name.
const ClipInfo* findClip(std::string_view name) {
    for (const ClipInfo& c : kClips)
        if (c.name == name) return &c;
    return nullptr;
}

// Each call computes the clip afresh and the caller owns the result. Music is told from the other
// loops by its length, so changing a looping clip's length to or from that of the music also
// changes its level.
std::vector<int16_t> render(std::string_view name, int sampleRate) {
    const ClipInfo* info = findClip(name);
    // An unknown name or a rate outside 8000 to 192000 gives an empty vector, so callers must be
    // ready for no samples.
    if (!info || sampleRate < 8000 || sampleRate > 192000) return {};
    const float rate = static_cast<float>(sampleRate);
    // Rounded, not truncated: 0.24 as a float is slightly low, and at 44100 Hz truncation would
    // give 10583 samples instead of 10584. The vector starts at zero, which the recipes built on
    // notes() depend on.
    std::vector<float> x(static_cast<size_t>(std::lround(static_cast<double>(info->seconds) * sampleRate)));
    if (name == "cubeHit") cubeHit(x, rate);
    else if (name == "cubeDestroy") cubeDestroy(x, rate);
    else if (name == "click") click(x, rate);
    else if (name == "torusHum") torusHum(x, rate);
    else if (name == "torusBreak") torusBreak(x, rate);
    else if (name == "coin") coin(x, rate);
    else if (name == "heal") heal(x, rate);
    else if (name == "upgrade") upgrade(x, rate);
    else if (name == "tap") tap(x, rate);
    else if (name == "hurt") hurt(x, rate);
    else if (name == "gameOver") gameOver(x, rate);
    else if (name == "purchase") purchase(x, rate);
    else if (name == "refuse") refuse(x, rate);
    else if (name == "coinTick") coinTick(x, rate);
    else if (name == "torusFire") torusFire(x, rate);
    else if (name == "torusEnd") torusEnd(x, rate);
    else if (name == "bomb") bomb(x, rate);
    else if (name == "arenaChange") arenaChange(x, rate);
    else if (name == "pause") pause(x, rate);
    else if (name == "music1") music1(x, rate);
    else if (name == "music2") music2(x, rate);
    else if (name == "music3") music3(x, rate);
    // The hum plays under everything for as long as a ring stands, so it sits lower than the one-shots;
    // the music sits lower still (its sources play it quieter again).
    scaleTo(x, info->seconds == kMusicSeconds && info->loops ? 0.3f : info->loops ? 0.35f : kPeak);
    // Loops keep their ends, because a fade there would be heard as a dip at each repeat.
    if (!info->loops) fadeEnds(x, rate);

    // Scaling by 32767 keeps both extremes inside 16 bits; a one-shot's peak of 0.6 becomes about
    // 19660.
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
    // Reached only by a value outside the listed encodings, which is sized as 16-bit.
    return 2;
}

// Each mono sample is repeated for every channel of its frame. A channel count outside 1 to 8 is
// pulled into that range, so the output may have a different count than was asked for.
std::vector<uint8_t> encode(std::span<const int16_t> mono, const PcmFormat& format) {
    const int channels = std::clamp(format.channels, 1, 8);
    // The size must match what the switch writes, since the writes are not bounds-checked: 3
    // samples in 16-bit stereo take 12 bytes.
    std::vector<uint8_t> out(mono.size() * static_cast<size_t>(channels * bytesPerSample(format.encoding)));
    uint8_t* dst = out.data();
    for (int16_t s : mono) {
        for (int c = 0; c < channels; ++c) {
            switch (format.encoding) {
                // The high byte is kept and shifted so that silence is 128: -32768 becomes 0 and
                // 32767 becomes 255.
                case PcmEncoding::U8: *dst++ = static_cast<uint8_t>((s >> 8) + 128); break;
                case PcmEncoding::S8: *dst++ = static_cast<uint8_t>(static_cast<int8_t>(s >> 8)); break;
                case PcmEncoding::S16LE: put<int16_t>(dst, s, false); break;
                case PcmEncoding::S16BE: put<int16_t>(dst, s, true); break;
                // The sample moves into the upper 16 bits. Both extremes fit, with -32768 landing
                // exactly on the lowest 32-bit value.
                case PcmEncoding::S32LE: put<int32_t>(dst, static_cast<int32_t>(s) * 65536, false); break;
                case PcmEncoding::S32BE: put<int32_t>(dst, static_cast<int32_t>(s) * 65536, true); break;
                // Dividing by 32768 gives -1 at the bottom and just under 1 at the top.
                case PcmEncoding::F32LE: put<float>(dst, static_cast<float>(s) / 32768.0f, false); break;
                case PcmEncoding::F32BE: put<float>(dst, static_cast<float>(s) / 32768.0f, true); break;
            }
        }
    }
    return out;
}

}  // namespace engine::synth
