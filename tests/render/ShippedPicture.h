// The shipped arenas drawn as a player sees them: the real window (SDL's offscreen driver), renderer and
// interface around the engine of GameFixture, one frame of the window loop at a time, with the
// picture each frame drew. The fixtures of this folder that look at the game's pixels derive from it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/render/GlRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiRenderer.h"
#include "platform/window/Window.h"
#include "support/GameFixture.h"

namespace rendertest {

class ShippedPicture : public testsupport::GameFixture {
protected:
    static constexpr int kWidth = 640, kHeight = 360;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::WindowConfig config;
        config.width = kWidth, config.height = kHeight, config.vsync = false;
        std::string error;
        if (!window.open(config, error)) GTEST_SKIP() << "no GL 3.3 core context: " << error;
        ASSERT_TRUE(renderer.init(false, &engine::Window::glProcAddress, error)) << error;
        ASSERT_TRUE(ui.init(false, TA_SOURCE_DIR "/assets"));
        renderer.setFramebufferSize(window.framebufferSize());
        renderer.setOverlay([this](engine::Scene& scene, engine::Vec2 size) {
            ui.draw(scene, size);
            return ui.drawCalls();
        });
        input().setScreenSize(window.size());
        engine().addSystem(&renderer);
    }
    void TearDown() override {
        engine().removeSystem(&renderer);
        if (window.isOpen()) {
            ui.shutdown();
            renderer.shutdown();
        }
        window.close();
    }

    struct Shot {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        // Pixels in a box around a screen point (bottom-left origin) that are close to white.
        int whiteNear(engine::Vec2 p, int half) const {
            int n = 0;
            for (int y = static_cast<int>(p.y) - half; y <= static_cast<int>(p.y) + half; ++y)
                for (int x = static_cast<int>(p.x) - half; x <= static_cast<int>(p.x) + half; ++x) {
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    const uint8_t* c = &rgba[static_cast<size_t>(((h - 1 - y) * w + x) * 4)];
                    n += c[0] > 225 && c[1] > 215 && c[2] > 200 ? 1 : 0;
                }
            return n;
        }
        // A fingerprint of the pixels of a box, rows from the top: equal pictures, equal prints.
        uint64_t print(int x0, int y0, int x1, int y1) const {
            uint64_t hash = 1469598103934665603ull;
            for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
                for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                    for (int c = 0; c < 3; ++c)
                        hash = (hash ^ rgba[static_cast<size_t>((y * w + x) * 4 + c)]) * 1099511628211ull;
            return hash;
        }
    };

    // A frame of the window loop, and the picture it drew.
    Shot frame() {
        window.pollEvents(nullptr);
        engine().frame(testsupport::kFrameSeconds);
        Shot s;
        EXPECT_TRUE(renderer.readPixels(s.rgba, s.w, s.h));
        window.swap();
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    engine::Vec2 windowPoint(engine::Vec2 screen) const { return {screen.x, static_cast<float>(kHeight) - screen.y}; }

    engine::Window window;
    engine::GlRenderer renderer;
    engine::UiRenderer ui;
};

}  // namespace rendertest
