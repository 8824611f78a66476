// A GL context of its own (offscreen SDL window, GL 3.3 core or GL ES 3.0), a scratch scene of UI
// objects, a UiRenderer on that context, and a read-back of the framebuffer it drew.
// Used by the UI drawing tests in this folder; a machine without any GL context skips them with the reason.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiRenderer.h"
#include "support/OffscreenGl.h"
#include "support/TempDir.h"

namespace uidraw_test {

enum class GlFlavour { Core33, Es30 };

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The framebuffer as drawn: bottom-left origin, like GL.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Rgba at(int x, int y) const {
        const size_t k = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[k], rgba[k + 1], rgba[k + 2], rgba[k + 3]};
    }
    // Pixels in [x0, x1) x [y0, y1) for which the predicate holds.
    template <class Pred>
    int count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += pred(at(x, y)) ? 1 : 0;
        return n;
    }
    template <class Pred>
    int countAll(Pred pred) const { return count(0, 0, width, height, pred); }
};

inline bool inked(Rgba p) { return p.r > 40 || p.g > 40 || p.b > 40; }

class UiDrawTest : public ::testing::TestWithParam<GlFlavour> {
protected:
    // 960x360 is not 16:9, so every test also sees the canvas scaler at work: the reference's height fits
    // (a third of a pixel per UI unit on both axes) and the canvas is 2880 units wide.
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 360;

    void SetUp() override;
    void TearDown() override;

    // Loads a scene of these objects (a JSON list's contents) and starts the renderer on its asset tree,
    // so the scene's texts are the "shipped" ones.
    void load(const std::string& objects);
    // Clears to opaque black, draws the UI, reads the framebuffer back.
    Shot draw();

    engine::GameObject& object(const std::string& path);
    template <class T>
    T& component(const std::string& path) {
        T* c = object(path).getComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    // A point in UI units (bottom-left origin) in framebuffer pixels.
    static float unitsPerPixel() { return engine::UiScreen{{kWidth, kHeight}, {}}.unitsPerPoint(); }
    static int fbX(float refX) { return static_cast<int>(refX / unitsPerPixel()); }
    static int fbY(float refY) { return static_cast<int>(refY / unitsPerPixel()); }
    bool gles() const { return GetParam() == GlFlavour::Es30; }
    void expectDistinctSpritesInside(const std::vector<const char*>& sprites, double minCover, double maxCover);

    testing_support::TempDir assets;
    std::unique_ptr<engine::Engine> eng;
    engine::UiRenderer ui;

private:
    testsupport::OffscreenGl gl_;
    int shots_ = 0;
};

// A UI object under a canvas: a rect from its bottom-left corner and size in reference pixels, and
// further components as JSON.
std::string element(int id, const std::string& name, float x, float y, float w, float h,
                    const std::string& moreComponents = "", const std::string& children = "");
std::string canvas(int id, const std::string& name, int sortOrder, const std::string& children);

}  // namespace uidraw_test
