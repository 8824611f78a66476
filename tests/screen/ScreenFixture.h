// The shipped arenas as a player sees their interface: the real engine with its physics, navigation and
// input on the shipped assets, fingers put down where controls are drawn, and the interface drawn by the
// real UI renderer into an offscreen GL framebuffer that the test reads back pixel by pixel.
// The screen tests derive from it; a machine without any GL context skips them with the reason.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/UiRect.h"
#include "platform/ui/UiRenderer.h"
#include "support/GameFixture.h"
#include "support/OffscreenGl.h"

namespace screentest {

struct Rgba {
    int r = 0, g = 0, b = 0;
};

// The framebuffer as drawn, addressed in reference pixels (bottom-left origin) so probes read like the
// scene data.
struct Shot {
    int width = 0, height = 0;
    float unitsPerPixel = 2.0f;  // UI units per framebuffer pixel as the shot was laid out (a banner shrinks the UI)
    std::vector<uint8_t> rgba;  // GL order: bottom row first
    Rgba atPixel(int x, int y) const {
        const size_t k = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[k], rgba[k + 1], rgba[k + 2]};
    }
    // Pixels inside a reference rect for which the predicate holds.
    template <class Pred>
    int count(const engine::PixelRect& r, Pred pred) const {
        const int x0 = std::max(0, px(r.x)), x1 = std::min(width, px(r.x + r.width));
        const int y0 = std::max(0, py(r.y)), y1 = std::min(height, py(r.y + r.height));
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pred(atPixel(x, y)) ? 1 : 0;
        return n;
    }
    // The leftmost and rightmost pixel columns inside a reference rect where the predicate holds for some
    // pixel ({-1, -1} when it holds nowhere): where a text's ink starts and ends.
    template <class Pred>
    std::pair<int, int> inkColumns(const engine::PixelRect& r, Pred pred) const {
        const int x0 = std::max(0, px(r.x)), x1 = std::min(width, px(r.x + r.width));
        const int y0 = std::max(0, py(r.y)), y1 = std::min(height, py(r.y + r.height));
        std::pair<int, int> span{-1, -1};
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (pred(atPixel(x, y))) {
                    if (span.first < 0) span.first = x;
                    span.second = x;
                    break;
                }
        return span;
    }
    int px(float refX) const { return static_cast<int>(refX / unitsPerPixel); }
    int py(float refY) const { return static_cast<int>(refY / unitsPerPixel); }
};

class ScreenFixture : public testsupport::GameFixture {
protected:
    static constexpr int kWidth = 960;   // 16:9, half the reference screen
    static constexpr int kHeight = 540;

    void SetUp() override;
    void TearDown() override;

    // Loads a shipped arena and runs its first frames; the renderer starts on the first call.
    void load(int buildIndex);
    // Clears to black (or to a grey of that level, 0..1: what a see-through cover lets through shows
    // against it), draws the interface of the current scene, reads it back. TA_SCREEN_SHOTS=<folder>
    // keeps each shot as a PPM.
    Shot draw(float background = 0);

    // Frames until the death panel shows (false after `seconds` of game without a death).
    bool runUntilDeath(double seconds);
    engine::PixelRect rectOf(std::string_view path);
    engine::UiRenderer& ui() { return ui_; }

private:
    testsupport::OffscreenGl gl_;
    bool uiReady_ = false;
    int shots_ = 0;
    engine::UiRenderer ui_;
};

// Colour tests for probes.
inline bool nearColour(Rgba p, float r, float g, float b, int tolerance = 40) {
    return std::abs(p.r - static_cast<int>(r * 255)) <= tolerance && std::abs(p.g - static_cast<int>(g * 255)) <= tolerance &&
           std::abs(p.b - static_cast<int>(b * 255)) <= tolerance;
}

}  // namespace screentest
