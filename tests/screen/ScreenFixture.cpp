#include "ScreenFixture.h"

#include <cstdlib>
#include <fstream>

#include <SDL2/SDL.h>

#include "core/Gf.h"
#include "flow/DeathController.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"

namespace screentest {
namespace {

constexpr unsigned kColorBufferBit = 0x00004000;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
using FinishFn = void (*)();
using ViewportFn = void (*)(int, int, int, int);

}  // namespace

void Shot::save(const std::string& file) const {
    std::ofstream out(file, std::ios::binary);
    out << "P6 " << width << " " << height << " 255\n";
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const Rgba p = atPixel(x, y);
            out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
        }
}

void ScreenFixture::SetUp() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* w = SDL_CreateWindow("screen", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    window_ = w;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) GTEST_SKIP() << "no GL 3.3 core context: " << SDL_GetError();
    context_ = c;
    input().setScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
}

void ScreenFixture::TearDown() {
    ui_.shutdown();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    context_ = window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void ScreenFixture::load(int buildIndex) {
    ASSERT_TRUE(loadScene(buildIndex));
    runFrames(2);
    if (!uiReady_) {
        ASSERT_TRUE(ui_.init(false, TA_SOURCE_DIR "/assets"));
        uiReady_ = true;
    }
}

Shot ScreenFixture::draw() {
    auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
    auto readPixels = reinterpret_cast<ReadPixelsFn>(SDL_GL_GetProcAddress("glReadPixels"));
    auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
    auto viewport = reinterpret_cast<ViewportFn>(SDL_GL_GetProcAddress("glViewport"));
    Shot shot;
    if (!clearColor || !clear || !readPixels || !finish || !viewport || !uiReady_) {
        ADD_FAILURE() << "no GL read-back or no renderer";
        return shot;
    }
    viewport(0, 0, kWidth, kHeight);
    clearColor(0, 0, 0, 1);
    clear(kColorBufferBit);
    ui_.draw(scene(), {static_cast<float>(kWidth), static_cast<float>(kHeight)});
    finish();
    shot.width = kWidth;
    shot.height = kHeight;
    shot.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    readPixels(0, 0, kWidth, kHeight, kRgba, kUnsignedByte, shot.rgba.data());
    if (const char* dir = std::getenv("TA_SCREEN_SHOTS")) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(shots_++);
        for (char& ch : name)
            if (ch == '/') ch = '_';
        shot.save(std::string(dir) + "/" + name + ".ppm");
    }
    return shot;
}

void ScreenFixture::tapUi(std::string_view path) {
    engine::GameObject* o = object(path);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is not on screen";
    auto* rect = o->getComponent<engine::UiRect>();
    ASSERT_NE(rect, nullptr) << path;
    const engine::Vec2 window = engine::referenceToWindow(rect->rect().center(), input().screenSize());
    input().fingerDown(1, window);
    runFrames(1);
    input().fingerUp(1, window);
    runFrames(1);
}

bool ScreenFixture::runUntilDeath(double seconds) {
    for (double t = 0; t < seconds; t += testsupport::kFrameSeconds) {
        runFrames(1);
        game::DeathController* death = game::Gf::master ? game::Gf::master->deathController.get() : nullptr;
        if (death && death->Canvas && death->Canvas->activeInHierarchy()) return true;
    }
    return false;
}

engine::PixelRect ScreenFixture::rectOf(std::string_view path) {
    engine::GameObject* o = object(path);
    auto* r = o ? o->getComponent<engine::UiRect>() : nullptr;
    if (!r) {
        ADD_FAILURE() << path << " has no UiRect";
        return {};
    }
    return r->rect();
}

}  // namespace screentest
