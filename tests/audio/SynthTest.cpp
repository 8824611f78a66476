// The synthesised clips themselves (audible, unclipped, click-free, seamless loops, repeatable) and
// their conversion to each device sample layout, and the shipped data naming only clips that exist,
// with lengths that agree with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/Synth.h"

namespace {

using engine::synth::PcmEncoding;

// Checks the synthesiser through its free functions. The first two tests take their work list from
// catalogue(), so a clip added there is covered with no change here. The encoding test feeds
// encode three fixed samples instead of a rendered clip, so its expected bytes depend on no sound.
// The last test goes the other way, from the JSON files to the catalogue: shippedSources gathers
// the records by text search and findClip looks up each name. The tests share no state and can run
// in any order.
TEST(SynthTest, EveryClipIsAudibleUnclippedAndStartsAndEndsAtSilenceAtEveryDeviceRate) {
    for (int rate : {22050, 44100, 48000}) {
        for (const engine::synth::ClipInfo& info : engine::synth::catalogue()) {
            SCOPED_TRACE(std::string(info.name) + " at " + std::to_string(rate) + " Hz");
            std::vector<int16_t> x = engine::synth::render(info.name, rate);
            ASSERT_EQ(x.size(), static_cast<size_t>(std::lround(info.seconds * rate)));
            int peak = 0, rails = 0, maxStep = 0;
            for (size_t i = 0; i < x.size(); ++i) {
                peak = std::max(peak, std::abs(static_cast<int>(x[i])));
                // Both -32767 and -32768 count as the negative rail, so a clamp to the symmetric
                // range is caught too.
                if (x[i] >= 32767 || x[i] <= -32767) ++rails;
                // The samples promote to int before the subtraction, so even a jump of 65535 does
                // not overflow.
                if (i) maxStep = std::max(maxStep, std::abs(x[i] - x[i - 1]));
            }
            EXPECT_EQ(rails, 0) << "samples at full scale are clipped";
            EXPECT_GT(peak, 32768 / 10) << "too quiet to hear";
            // 330 is about 1% of full scale, a step that small being taken as no click.
            EXPECT_LT(std::abs(x.front()), 330) << "a click at the start";
            if (info.loops) {
                // The seam back to the start must be no bigger a jump than the sound makes anyway.
                EXPECT_LE(std::abs(x.front() - x.back()), maxStep) << "a click at the loop point";
            } else {
                EXPECT_LT(std::abs(x.back()), 330) << "a click at the end";
            }
            EXPECT_EQ(x, engine::synth::render(info.name, rate)) << "the same clip every start";
        }
    }
}

TEST(SynthTest, ClipsSoundDifferentAndUnknownNamesOrRatesGiveNothing) {
    std::vector<std::vector<int16_t>> seen;
    for (const engine::synth::ClipInfo& info : engine::synth::catalogue()) {
        std::vector<int16_t> x = engine::synth::render(info.name, 44100);
        for (const auto& other : seen) EXPECT_NE(x, other) << info.name;
        seen.push_back(std::move(x));
        // Compares addresses, so catalogue() must hand out the same storage on every call. Two
        // entries sharing a name would fail here, as findClip can return only one of them.
        EXPECT_EQ(engine::synth::findClip(info.name), &info);
    }
    EXPECT_TRUE(engine::synth::render("noSuchClip", 44100).empty());
    EXPECT_EQ(engine::synth::findClip("noSuchClip"), nullptr);
    // The name has to be a catalogue one, since an unknown name gives an empty clip as well and
    // the rate would go untested.
    EXPECT_TRUE(engine::synth::render("cubeHit", 0).empty());
    EXPECT_TRUE(engine::synth::render("cubeHit", 1000000).empty());
}

// The bytes one sample becomes in each layout, checked against hand-worked values.
TEST(SynthTest, EncodesEachDeviceLayoutWithItsOwnByteOrderRangeAndChannelCount) {
    const std::vector<int16_t> mono = {16384, -32768, 0};
    auto floatBytes = [](float f, bool big) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        // Reverses only when the wanted order differs from the host's, so the expected bytes hold
        // on either kind of machine.
        if (big != (std::endian::native == std::endian::big)) std::reverse(b, b + 4);
        return std::vector<uint8_t>(b, b + 4);
    };
    struct Case {
        PcmEncoding encoding;
        std::vector<uint8_t> first;   // bytes of 16384 (half scale)
        std::vector<uint8_t> second;  // bytes of -32768 (negative full scale)
    };
    // 16384 is 0x4000. U8 takes the high byte and moves it up by 0x80, giving 0xC0; the 32-bit
    // layouts put the sample in the upper two bytes; the float ones divide by 32768, giving
    // exactly 0.5, so bytes can be compared without a tolerance.
    const std::vector<Case> cases = {
        {PcmEncoding::U8, {0xC0}, {0x00}},
        {PcmEncoding::S8, {0x40}, {0x80}},
        {PcmEncoding::S16LE, {0x00, 0x40}, {0x00, 0x80}},
        {PcmEncoding::S16BE, {0x40, 0x00}, {0x80, 0x00}},
        {PcmEncoding::S32LE, {0x00, 0x00, 0x00, 0x40}, {0x00, 0x00, 0x00, 0x80}},
        {PcmEncoding::S32BE, {0x40, 0x00, 0x00, 0x00}, {0x80, 0x00, 0x00, 0x00}},
        {PcmEncoding::F32LE, floatBytes(0.5f, false), floatBytes(-1.0f, false)},
        {PcmEncoding::F32BE, floatBytes(0.5f, true), floatBytes(-1.0f, true)},
    };
    for (const Case& c : cases) {
        for (int channels : {1, 2, 6}) {
            SCOPED_TRACE("encoding " + std::to_string(static_cast<int>(c.encoding)) + ", " +
                         std::to_string(channels) + " channels");
            std::vector<uint8_t> out = engine::synth::encode(mono, {channels, c.encoding});
            const size_t width = c.first.size();
            ASSERT_EQ(width, static_cast<size_t>(engine::synth::bytesPerSample(c.encoding)));
            // Has to stop the test on a mismatch, because the lambda below indexes out without a
            // bounds check.
            ASSERT_EQ(out.size(), mono.size() * channels * width);
            for (int ch = 0; ch < channels; ++ch) {
                auto at = [&](size_t frame) {
                    // Frames are interleaved. For 16-bit stereo, frame 1 of channel 1 starts at (1
                    // * 2 + 1) * 2 = byte 6 of 12.
                    auto begin = out.begin() + static_cast<long>((frame * channels + ch) * width);
                    return std::vector<uint8_t>(begin, begin + static_cast<long>(width));
                };
                EXPECT_EQ(at(0), c.first);
                EXPECT_EQ(at(1), c.second);
                // Unsigned samples rest at the midpoint 0x80; in the other layouts, float
                // included, zero is all zero bytes.
                std::vector<uint8_t> silence = c.encoding == PcmEncoding::U8 ? std::vector<uint8_t>{0x80}
                                                                             : std::vector<uint8_t>(width, 0);
                EXPECT_EQ(at(2), silence);
            }
        }
    }
}

// Every SoundSource the shipped scenes and templates hold (also in overrides), found by walking the
// files' text for the component's fields.
struct DataSource {
    std::string file;
    std::string clip;
    double length = 1.0;  // SoundSource's default
    bool hasLength = false;
    bool loop = false;
};

std::vector<DataSource> shippedSources() {
    std::vector<DataSource> out;
    // Relies on "fields" following "type" directly and on no field being an object itself, as the
    // capture ends at the first closing brace.
    const std::regex component(R"re("type"\s*:\s*"SoundSource"\s*,\s*"fields"\s*:\s*\{([^}]*)\})re");
    // The re delimiter is needed because the pattern contains a parenthesis followed by a quote,
    // which would end a plain raw string.
    const std::regex clip(R"re("clip"\s*:\s*"([^"]*)")re");
    const std::regex length(R"re("length"\s*:\s*([0-9.eE+-]+))re");
    const std::regex loop(R"re("loop"\s*:\s*true)re");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TA_SOURCE_DIR) + "/assets")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // Must be a named string that outlives the loop: the regex iterator keeps pointing into
        // it.
        const std::string s = text.str();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), component); it != std::sregex_iterator(); ++it) {
            const std::string fields = (*it)[1];
            DataSource d;
            d.file = entry.path().filename().string();
            std::smatch m;
            if (std::regex_search(fields, m, clip)) d.clip = m[1];
            if (std::regex_search(fields, m, length)) {
                d.length = std::stod(m[1]);
                d.hasLength = true;
            }
            d.loop = std::regex_search(fields, loop);
            out.push_back(d);
        }
    }
    return out;
}

TEST(SynthTest, EveryClipTheShippedDataNamesIsSynthesisedAndAsLongAsTheDataSays) {
    std::vector<DataSource> sources = shippedSources();
    // Without this an empty search result would pass, the loop below having nothing to check.
    ASSERT_FALSE(sources.empty()) << "the cube sounds are in the templates";
    for (const DataSource& d : sources) {
        SCOPED_TRACE(d.file + ": clip '" + d.clip + "'");
        if (d.clip.empty()) continue;  // plays nothing, by design
        const engine::synth::ClipInfo* info = engine::synth::findClip(d.clip);
        ASSERT_NE(info, nullptr) << "no such synthesised clip; add it to Synth.cpp and docs/audio.md";
        // A looping source may give any length. For the rest, a component without a length counts
        // as 1.0 s, so its clip must last between 0.995 and 1.005 s.
        if (!d.loop) {
            EXPECT_NEAR(d.length, info->seconds, 0.005) << "the sound would be cut or outlast its voice";
        }
    }
}

}  // namespace
