// The start control as the player sees it over two pulses: its label readable on every frame, while
// something around it still pulses to draw the eye.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenFixture.h"

namespace screentest {
namespace {

class StartControl : public ScreenFixture {};

TEST_F(StartControl, ItsLabelIsReadableAtEveryMomentOfThePulse) {
    load(0);
    if (HasFatalFailure()) return;
    const engine::PixelRect button = rectOf("Hud/Start/StartButton");
    // The rim just outside the control, where a glow would show.
    const engine::PixelRect rim{button.x - 18, button.y + button.height * 0.25f, 16, button.height * 0.5f};
    int fewestLabelPixels = 1 << 30, mostLabelPixels = 0, dimmestRim = 1 << 30, brightestRim = 0;
    for (int sample = 0; sample < 24; ++sample) {  // 4 s, every 1/6 s: two pulses of 2 s
        runFrames(10);
        Shot shot = draw();
        const int label = shot.count(button, [](Rgba p) { return p.r > 200 && p.g > 200 && p.b > 200; });
        fewestLabelPixels = std::min(fewestLabelPixels, label);
        mostLabelPixels = std::max(mostLabelPixels, label);
        const int lit = shot.count(rim, [](Rgba p) { return p.r + p.g > 150; });
        dimmestRim = std::min(dimmestRim, lit);
        brightestRim = std::max(brightestRim, lit);
    }
    EXPECT_GT(fewestLabelPixels, 400) << "at some moment the start control has no readable label";
    EXPECT_GT(fewestLabelPixels, mostLabelPixels * 3 / 4) << "the label itself fades";
    EXPECT_GT(brightestRim, dimmestRim + 100) << "nothing pulses around the start control";
}

}  // namespace
}  // namespace screentest
