// The mix: the limiter on the master bus keeps every sample under full scale and leaves quiet sound
// alone, the levels per kind put the refusal under the torus it would have bought, and a busy minute
// of the real game on the dark-cubes side, recorded through SDL's disk driver, never reaches full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/Mix.h"
#include "platform/audio/Synth.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using engine::mix::Limiter;

constexpr int kRate = 44100;
constexpr int kCeilingSample = static_cast<int>(Limiter::kCeiling * 32768.0f);

// Stereo frames of a sine at `amplitude` of full scale (saturating at the 16-bit range, as a mixer's
// sum does).
std::vector<int16_t> sine(float amplitude, double seconds, double hz = 220) {
    std::vector<int16_t> out;
    const auto frames = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < frames; ++i) {
        const double v = amplitude * 32767.0 * std::sin(6.283185307179586 * hz * static_cast<double>(i) / kRate);
        const auto s = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}
int peakOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

TEST(MasterBus, TheLimiterKeepsEverySampleUnderTheCeilingAndLeavesQuietSoundAlone) {
    struct Case {
        const char* name;
        float amplitude;  // of full scale, before the make-up gain
        float makeup;
        bool turnedDown;
    };
    const Case cases[] = {
        {"quiet: passes untouched", 0.5f, 1.0f, false},
        {"just under the ceiling", 0.88f, 1.0f, false},
        {"over the ceiling", 0.97f, 1.0f, true},
        {"saturated by the mixer", 1.6f, 1.0f, true},
        {"quiet with headroom given back", 0.3f, 2.0f, false},
        {"loud with headroom given back", 0.8f, 2.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Limiter limiter(kRate, c.makeup);
        std::vector<int16_t> in = sine(c.amplitude, 0.5), out = in;
        limiter.process(out.data(), out.size() / 2, 2);
        EXPECT_LE(peakOf(out), kCeilingSample);
        EXPECT_LT(peakOf(out), 32767) << "never full scale";
        EXPECT_EQ(limiter.limitedFrames() > 0, c.turnedDown);
        if (!c.turnedDown) {
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_NEAR(out[i], in[i] * c.makeup, 1.0) << "sample " << i << ": a quiet signal comes through as it was";
        } else {
            EXPECT_GT(peakOf(out, out.size() / 2), kCeilingSample * 9 / 10) << "turned down to the ceiling, not far under it";
        }
        EXPECT_EQ(limiter.saturatedIn() > 0, c.amplitude >= 1.0f);
    }
}

TEST(MasterBus, AfterALoudMomentTheGainComesBackWithinASecond) {
    Limiter limiter(kRate);
    std::vector<int16_t> loud = sine(1.2f, 0.3), quiet = sine(0.4f, 1.0);
    limiter.process(loud.data(), loud.size() / 2, 2);
    EXPECT_LT(limiter.gain(), 0.95f);
    std::vector<int16_t> after = quiet;
    limiter.process(after.data(), after.size() / 2, 2);
    EXPECT_GT(limiter.gain(), 0.99f);
    // The last tenth of a second is the quiet signal as it was.
    const size_t from = after.size() * 9 / 10;
    EXPECT_NEAR(peakOf(after, from), peakOf(quiet, from), peakOf(quiet) / 200);
    EXPECT_LT(peakOf(after, 0, 2000), peakOf(quiet, 0, 2000)) << "right after the loud moment it is still turned down";
}

double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size())) / 32768.0;
}

// The volume of the shipped feedback source that plays this clip.
float shippedVolume(const std::string& clip) {
    std::ifstream in(std::string(TA_SOURCE_DIR) + "/assets/templates/feedback.json");
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    float found = -1;
    auto walk = [&](auto&& self, const nlohmann::json& o) -> void {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "SoundSource" && c.contains("fields") && c["fields"].value("clip", "") == clip)
                found = c["fields"].value("volume", 1.0f);
        for (const auto& child : o.value("children", nlohmann::json::array())) self(self, child);
    };
    walk(walk, root);
    return found;
}

TEST(MixLevels, TheRefusalSitsBelowTheTorusFiringAndEveryKindUnderFullLevel) {
    auto heard = [](const std::string& clip) {
        const engine::synth::ClipInfo* info = engine::synth::findClip(clip);
        EXPECT_NE(info, nullptr) << clip;
        const float volume = shippedVolume(clip);
        EXPECT_GT(volume, 0.0f) << clip << " has a feedback source";
        return info ? rms(engine::synth::render(clip, kRate)) * engine::mix::levelOf(info->kind) * volume : 0.0;
    };
    const double refuse = heard("refuse"), fire = heard("torusFire");
    EXPECT_LT(refuse, fire * 0.8) << "the refusal is a quiet no, the torus a loud yes";
    for (const engine::synth::ClipInfo& c : engine::synth::catalogue()) {
        const float level = engine::mix::levelOf(c.kind);
        EXPECT_GT(level, 0.0f) << c.name;
        EXPECT_LE(level, 1.0f) << c.name;
    }
    EXPECT_LT(engine::mix::levelOf(engine::synth::SoundKind::Interface), engine::mix::levelOf(engine::synth::SoundKind::Event));
}

// A minute of the windowed game: the built-in player on the second arena's dark-cubes side with coins
// to spend (it fires the long torus and throws a bomb within the minute), every sound recorded.
TEST(MasterBus, ABusyMinuteOnTheDarkSideNeverReachesFullScale) {
    testing_support::TempDir dir;
    const std::string raw = dir.file("busy.raw");
    const testsupport::BinaryRun run = testsupport::runBinary(
        "--window 640x360 --scene 1 --seconds 60 --autoplay --seed 1 --data-dir " + dir.file("data") +
            " --pref 'isOnStart Quality Int Data=int:0' --pref 'TutorialController_isEnabled=int:0' --pref 'Coins=int:3000'"
            " --pref 'PlayerDamage=int:20' --pref 'MaxStartHealth=float:100'",
        testsupport::Streams::OutAndErr, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw);
    if (run.out.find("needs a window") != std::string::npos) GTEST_SKIP() << "no offscreen GL here: " << run.out;
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_NE(run.out.find("audio: disk driver, 44100 Hz, 2 channels"), std::string::npos) << run.out;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i])) |
                                          static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i + 1])) << 8);
    // The disk driver writes on the wall clock while the window steps the minute's frames: on a busy
    // machine the recording is longer, on a quiet one shorter, and every sound is in it either way.
    ASSERT_GT(samples.size(), static_cast<size_t>(20 * kRate * 2)) << "the minute was recorded";
    int64_t full = 0;
    for (int16_t s : samples) full += (s >= 32767 || s <= -32767) ? 1 : 0;
    EXPECT_EQ(full, 0) << "samples at full scale";
    EXPECT_LE(peakOf(samples), kCeilingSample);
    EXPECT_GT(peakOf(samples), 32768 / 4) << "the minute was loud: the torus, the bomb and the kills were heard";
    const std::vector<std::string> bus = testsupport::linesWith(run.out, "audio: master bus peak");
    ASSERT_EQ(bus.size(), 1u) << run.out;
    EXPECT_NE(bus[0].find(" 0 samples saturated in the mix"), std::string::npos) << bus[0];
}

}  // namespace
