// High quality's glow on the shipped arenas: the same frame drawn with the glow and without it (game
// time stopped between the two, so only the glow differs; the interface is the same in both) brightens
// the floor by no more than a trace and turns no floor pixel near white that was not; what glows (the
// rim's line, pads, lamps) still does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShippedPicture.h"
#include "core/Gf2.h"
#include "platform/Engine.h"
#include "platform/scene/GameObject.h"

namespace {

class Glow : public rendertest::ShippedPicture {
protected:
    void TearDown() override {
        engine::setTimeScale(1);
        ShippedPicture::TearDown();
    }
    std::vector<uint8_t> draw() { return frame().rgba; }
};

TEST_F(Glow, TheGlowNeverWashesTheFloorOutOnAnyArena) {
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "scene " << index);
        ASSERT_TRUE(loadScene(index));
        runFrames(2);
        // The first arena opens on its start screen; the others start their run at once.
        if (engine::GameObject* start = scene().find("Hud/Start/StartButton"); start && start->activeInHierarchy())
            tapUi("Hud/Start/StartButton");
        runSeconds(3.0);  // the first cubes are out
        engine::GameObject* bloom = gf2().BloomEffect.get();
        ASSERT_NE(bloom, nullptr);
        engine::setTimeScale(0);  // the same picture twice, but for the glow
        bloom->setActive(false);
        draw();
        const std::vector<uint8_t> plain = draw();
        EXPECT_FALSE(renderer.bloomUsed());
        bloom->setActive(true);
        draw();
        const std::vector<uint8_t> glowing = draw();
        ASSERT_TRUE(renderer.bloomUsed());
        engine::setTimeScale(1);
        ASSERT_EQ(plain.size(), glowing.size());

        // The floor fills the middle of the view; a light floor is where a glow would wash out.
        long brighter = 0, samples = 0;
        int newlyWhite = 0;
        for (int y = kHeight / 5; y < kHeight * 4 / 5; ++y)
            for (int x = kWidth / 5; x < kWidth * 4 / 5; ++x) {
                const uint8_t* a = &plain[static_cast<size_t>((y * kWidth + x) * 4)];
                const uint8_t* b = &glowing[static_cast<size_t>((y * kWidth + x) * 4)];
                int d = 0;
                for (int c = 0; c < 3; ++c) d += b[c] - a[c];
                brighter += d;
                ++samples;
                const bool whiteBefore = std::min({a[0], a[1], a[2]}) >= 235, whiteAfter = std::min({b[0], b[1], b[2]}) >= 235;
                newlyWhite += whiteAfter && !whiteBefore ? 1 : 0;
            }
        const double mean = static_cast<double>(brighter) / (3.0 * static_cast<double>(samples));
        // Measured: 0.34, 0.64 and 0.52 levels; when the floors' own light glowed, 0.36, 1.42 and 1.70.
        EXPECT_LT(mean, 0.8) << "the glow lifts the whole floor";
        EXPECT_LT(newlyWhite, samples / 2000) << "the glow turns floor near white";
        // The glow is still there: round the pads, the lamps and the rim the picture lights up.
        long wholeGlow = 0;
        for (size_t i = 0; i < plain.size(); i += 4)
            for (int c = 0; c < 3; ++c) wholeGlow += std::max(0, glowing[i + c] - plain[i + c]);
        EXPECT_GT(wholeGlow, static_cast<long>(kWidth) * kHeight / 10) << "high quality glows somewhere";
    }
}

}  // namespace
