// The 3D picture as a player sees it: small scenes drawn offscreen through the real window, context and
// renderer, then probed pixel by pixel at the screen positions the camera maths gives; and the real
// binary writing a screenshot of the shipped arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <stb/stb_image.h>

#include "app/program/GameSystems.h"
#include "platform/Engine.h"
#include "platform/render/BloomVolume.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Projection.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"
#include "platform/render/WorldLabel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using engine::Vec2;
using engine::Vec3;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The camera stands 6 m behind the origin looking along +z; the sun shines down and forward.
const char* kSceneHead = R"({"objects": [
  {"id": 1, "name": "Camera", "position": [0, 0, -6],
   "components": [{"type": "Camera", "fields": {"clearColor": [0.1, 0.1, 0.3, 1], "fieldOfView": 60}}]},
  {"id": 2, "name": "Sun", "rotation": [40, 20, 0], "components": [{"type": "Light", "fields": {"intensity": 1.0}}]},
  {"id": 3, "name": "Bloom", "active": false, "components": [{"type": "BloomVolume"}]})";

const char* kMaterials = R"({
  "red": {"color": [1, 0, 0, 1]},
  "black": {"color": [0, 0, 0, 1]},
  "glowGreen": {"color": [0, 0, 0, 1], "emission": [0, 1, 0, 1]},
  "white": {"color": [1, 1, 1, 1]}
})";

std::string cube(int id, const std::string& name, Vec3 p, const std::string& material, float size = 1) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  R"(,{"id": %d, "name": "%s", "position": [%g, %g, %g], "scale": [%g, %g, %g],
   "components": [{"type": "Renderer", "fields": {"mesh": "box", "material": "material:%s"}}]})",
                  id, name.c_str(), p.x, p.y, p.z, size, size, size, material.c_str());
    return buf;
}

class RenderScene : public ::testing::TestWithParam<bool> {
protected:
    static constexpr int kWidth = 320, kHeight = 240;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::WindowConfig config;
        config.width = kWidth, config.height = kHeight, config.gles = GetParam(), config.vsync = false;
        std::string error;
        if (!window_.open(config, error)) GTEST_SKIP() << "no " << (config.gles ? "GL ES 3.0" : "GL 3.3 core") << " context: " << error;
        ASSERT_TRUE(renderer_.init(config.gles, &engine::Window::glProcAddress, error)) << error;
        renderer_.setFramebufferSize(window_.framebufferSize());
    }
    void TearDown() override {
        if (engine_) engine_->removeSystem(&renderer_);
        if (window_.isOpen()) renderer_.shutdown();
        engine_.reset();
        systems_.reset();
        window_.close();
    }

    // Loads a scene made of the head above and these objects, with the renderer in the engine.
    void load(const std::string& objects, const std::string& materials = kMaterials) {
        assets_.write("scenes/build.json", R"({"scenes": ["test"]})");
        assets_.write("scenes/test.json", std::string(kSceneHead) + objects + "]}");
        assets_.write("materials.json", materials);
        engine::EngineConfig config;
        config.assetsDir = assets_.path();
        systems_ = std::make_unique<app::GameSystems>();
        engine_ = std::make_unique<engine::Engine>(config);
        systems_->attach(*engine_);
        engine_->addSystem(&renderer_);
        std::string error;
        ASSERT_TRUE(engine_->loadSceneNow(0, error)) << error;
    }
    engine::Scene& scene() { return *engine_->scene(); }
    void frame() { engine_->frame(1.0f / 60.0f); }

    void capture() {
        ASSERT_TRUE(renderer_.readPixels(pixels_, w_, h_));
        ASSERT_EQ(w_, static_cast<int>(window_.framebufferSize().x));
    }
    // A pixel at a screen point (bottom-left origin, as Projection gives it).
    Rgb at(Vec2 screen) const {
        int x = std::clamp(static_cast<int>(screen.x), 0, w_ - 1);
        int y = std::clamp(h_ - 1 - static_cast<int>(screen.y), 0, h_ - 1);
        const uint8_t* p = &pixels_[static_cast<size_t>((y * w_ + x) * 4)];
        return {p[0], p[1], p[2]};
    }
    Vec2 screenOf(Vec3 world) {
        Vec2 s;
        EXPECT_TRUE(engine::worldToScreenPoint(*engine::mainCamera(scene()), world, window_.framebufferSize(), s));
        return s;
    }
    // Adds `count` red cubes in rows in front of the camera, made at run time as spawned cubes are.
    void addCubes(int count) {
        std::string error;
        const engine::Material* red = engine_->assets().findMaterial("red", error);
        for (int i = 0; i < count; ++i) {
            engine::GameObject* o = scene().createObject("Cube" + std::to_string(i));
            o->transform().setLocalPosition({static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) * 0.4f - 2, 8});
            o->transform().setLocalScale({0.3f, 0.3f, 0.3f});
            o->addComponent<engine::Renderer>()->material.target = red;
            scene().activate(*o);
        }
    }

    engine::Window window_;
    engine::GlRenderer renderer_;
    testing_support::TempDir assets_;
    std::unique_ptr<app::GameSystems> systems_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<uint8_t> pixels_;
    int w_ = 0, h_ = 0;
};

TEST_P(RenderScene, ARedCubeShowsRedWhereTheCameraSeesIt) {
    load(cube(10, "Red", {1.2f, 0.4f, 0}, "red"));
    frame();
    capture();
    Rgb c = at(screenOf({1.2f, 0.4f, 0}));
    EXPECT_GT(c.r, 120) << "the lit face of a red cube";
    EXPECT_LT(c.g, 30);
    EXPECT_LT(c.b, 30);
    // Around it the sky: the camera's clear colour at the bottom of the picture, deeper towards the top.
    Rgb low = at({static_cast<float>(w_) / 2, 2});
    Rgb high = at({static_cast<float>(w_) / 2, static_cast<float>(h_) - 3});
    EXPECT_NEAR(low.r, 26, 3);
    EXPECT_NEAR(low.b, 77, 3);
    EXPECT_LT(high.r + high.g + high.b + 15, low.r + low.g + low.b) << "no gradient overhead";
    EXPECT_GT(high.b, high.r + 10) << "the sky keeps its hue overhead";
    EXPECT_EQ(renderer_.instancesDrawn(), 1);
}


// Closing the last window unloads the GL library; a window opened after it (a benchmark's next case, a
// game that falls back and comes back) must look its entry points up again instead of calling the old ones.
TEST_P(RenderScene, AWindowOpenedAfterAnotherClosedHasItsSizeAndDraws) {
    renderer_.shutdown();
    window_.close();
    engine::WindowConfig config;
    config.width = 200, config.height = 150, config.gles = GetParam(), config.vsync = false;
    std::string error;
    ASSERT_TRUE(window_.open(config, error)) << error;
    ASSERT_TRUE(renderer_.init(config.gles, &engine::Window::glProcAddress, error)) << error;
    EXPECT_EQ(window_.framebufferSize(), (Vec2{200, 150}));
    renderer_.setFramebufferSize(window_.framebufferSize());
    window_.pollEvents(nullptr);
    load(cube(10, "Red", {1.2f, 0.4f, 0}, "red"));
    frame();
    capture();
    EXPECT_EQ(h_, 150);
    EXPECT_GT(at(screenOf({1.2f, 0.4f, 0})).r, 120) << "the red cube drawn in the second window";
}
TEST_P(RenderScene, ABlackMaterialWithEmissionGlowsInItsEmissionColour) {
    load(cube(10, "Glow", {-1.2f, 0, 0}, "glowGreen") + cube(11, "Dark", {1.2f, 0, 0}, "black"));
    frame();
    capture();
    Rgb glow = at(screenOf({-1.2f, 0, 0}));
    Rgb dark = at(screenOf({1.2f, 0, 0}));
    EXPECT_GT(glow.g, 230);
    EXPECT_LT(glow.r, 30);
    EXPECT_LT(dark.r + dark.g + dark.b, 30) << "black without emission stays dark";
}

// The shipped looks of the weakest and the darkest cube type read apart at a glance: type 0 a bright
// red, type 19 near-black with a red glow of its own.
TEST_P(RenderScene, TheFirstAndTheLastCubeTypesShowTheirShippedColours) {
    const std::string shipped = testing_support::readText(TA_SOURCE_DIR "/assets/materials.json");
    load(cube(10, "Type0", {-1.2f, 0.4f, 0}, "enemy00") + cube(11, "Type19", {1.2f, 0.4f, 0}, "enemy19"), shipped);
    frame();
    capture();
    Rgb first = at(screenOf({-1.2f, 0.4f, 0}));
    Rgb last = at(screenOf({1.2f, 0.4f, 0}));
    EXPECT_GT(first.r, 150) << "type 0 is a bright red";
    EXPECT_LT(first.g, first.r / 2);
    EXPECT_LT(first.b, first.r / 2);
    EXPECT_GT(last.r, last.g + 40) << "type 19 glows red";
    EXPECT_LT(last.r + last.g + last.b, first.r + first.g + first.b - 100) << "type 19 is far darker than type 0";
}

TEST_P(RenderScene, BloomExistsExactlyWhileTheBloomObjectIsActive) {
    load(cube(10, "Glow", {0, 0, 0}, "glowGreen", 0.8f));
    Vec2 centre = screenOf({0, 0, -0.4f});
    float half = screenOf({0.4f, 0, -0.4f}).x - centre.x;  // the front face's half width in pixels
    // Green summed over a band a few pixels outside the cube's outline: background unless light bleeds.
    auto halo = [&] {
        capture();
        long sum = 0;
        for (float dy = -half - 12; dy <= half + 12; dy += 1)
            for (float dx = -half - 12; dx <= half + 12; dx += 1)
                if (std::max(std::abs(dx), std::abs(dy)) >= half + 4) sum += at({centre.x + dx, centre.y + dy}).g;
        return sum;
    };
    frame();
    EXPECT_FALSE(renderer_.bloomUsed());
    long plain = halo();

    scene().findByName("Bloom")->setActive(true);
    frame();
    EXPECT_TRUE(renderer_.bloomUsed());
    long bloomed = halo();
    EXPECT_GT(bloomed, plain * 13 / 10) << "green light bleeds past the cube's edge";
    EXPECT_GT(at(centre).g, 230) << "the cube itself still shows";
    // The bloom's passes go before the scene on GL ES and after it on desktop GL: the same picture.
    EXPECT_EQ(renderer_.glowBeforeScene(), GetParam());
    const std::vector<uint8_t> ordered = pixels_;
    renderer_.setGlowBeforeScene(!GetParam());
    frame();
    capture();
    EXPECT_TRUE(pixels_ == ordered) << "the order of the passes changed the picture";
    renderer_.setGlowBeforeScene(GetParam());

    scene().findByName("Bloom")->getComponent<engine::BloomVolume>()->setEnabled(false);
    frame();
    EXPECT_FALSE(renderer_.bloomUsed());
    EXPECT_EQ(halo(), plain);
}

TEST_P(RenderScene, DrawCallsStayFlatFromTenToAHundredCubes) {
    load(cube(10, "Glow", {0, 2, 4}, "glowGreen"));
    scene().findByName("Bloom")->setActive(true);  // the costliest frame: every pass runs
    addCubes(10);
    frame();
    int ten = renderer_.drawCalls();
    EXPECT_EQ(renderer_.instancesDrawn(), 11);
    addCubes(90);
    frame();
    EXPECT_EQ(renderer_.instancesDrawn(), 101);
    EXPECT_EQ(renderer_.drawCalls(), ten);
    EXPECT_LE(renderer_.drawCalls(), 30);
    capture();
    Rgb c = at(screenOf({-4.5f, -2, 8}));
    EXPECT_GT(c.r, 100) << "the first spawned cube is drawn";
}

TEST_P(RenderScene, LabelsAndBurstsAreDrawnFacingTheCamera) {
    load(R"(,{"id": 10, "name": "Label", "position": [0, 0, 0],
        "components": [{"type": "WorldLabel", "fields": {"text": "88", "size": 2.0, "color": [1, 1, 0, 1]}}]},
      {"id": 11, "name": "Burst", "position": [0, -2, 2],
        "components": [{"type": "ParticleEffect", "fields": {"count": 12, "lifetime": 1.0, "speed": 1.0}}]})");
    scene().findByName("Burst")->getComponent<engine::ParticleEffect>()->play();
    frame();
    capture();
    EXPECT_EQ(renderer_.labelGlyphs(), 2);
    EXPECT_EQ(renderer_.particlesDrawn(), 12);
    // Somewhere across the label's line a pixel is yellow text.
    int yellow = 0;
    Vec2 left = screenOf({-1.2f, 0, 0}), right = screenOf({1.2f, 0, 0});
    for (float x = left.x; x <= right.x; x += 1)
        for (float dy = -10; dy <= 10; dy += 2) {
            Rgb c = at({x, left.y + dy});
            if (c.r > 200 && c.g > 200 && c.b < 80) ++yellow;
        }
    EXPECT_GT(yellow, 20);
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderScene, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "GlEs3" : "Gl33Core"; });

TEST(Screenshot, TheBinaryWritesAPngOfTheArenaUnderTheOffscreenDriver) {
    testing_support::TempDir dir;
    std::string out = dir.file("shot.png");
    const testsupport::BinaryRun run = testsupport::runBinary(
        "--scene 0 --frames 30 --pref 'isOnStart Quality Int Data=int:0' --screenshot " + out + " --data-dir " + dir.file("data"),
        testsupport::Streams::OutAndErr, "SDL_VIDEODRIVER=offscreen");
    const std::string& log = run.out;
    if (log.find("needs a window") != std::string::npos) GTEST_SKIP() << "no offscreen GL here: " << log;
    ASSERT_EQ(run.status, 0) << log;
    int w = 0, h = 0, channels = 0;
    unsigned char* img = stbi_load(out.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(img, nullptr) << log;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The sky above the arena is the camera's blue clear colour; the floor under the HUD is grey. (The
    // menu overlay may dim both, so the probes compare hues, not levels.)
    const unsigned char* sky = img + 3 * (10 * w + 10);
    const unsigned char* floor = img + 3 * ((h - 10) * w + w / 2);
    EXPECT_GT(sky[2] * 2, sky[0] * 3) << "blue sky";  // blue well above red at any dimming
    EXPECT_GT(sky[2], sky[1]) << "blue sky";
    EXPECT_GT(floor[0], 40);
    EXPECT_LT(std::abs(floor[0] - floor[2]), 30) << "a grey floor, not the sky";
    stbi_image_free(img);
}

}  // namespace
