#include "UiDrawFixture.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <SDL2/SDL.h>

#include "platform/log/Log.h"

namespace uidraw_test {
namespace {

constexpr unsigned kColorBufferBit = 0x00004000;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;

using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
using FinishFn = void (*)();

}  // namespace

void UiDrawTest::SetUp() {
    engine::log::setConsoleLevel(engine::log::Level::Error);
    engine::log::clearHistory();
    // No display here: the offscreen driver gives an EGL context on Mesa's software rasteriser.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles() ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles() ? 0 : 3);
    SDL_Window* w = SDL_CreateWindow("uidraw", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    window_ = w;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) GTEST_SKIP() << (gles() ? "no GL ES 3.0 context: " : "no GL 3.3 core context: ") << SDL_GetError();
    context_ = c;
    int fw = 0, fh = 0;
    SDL_GL_GetDrawableSize(w, &fw, &fh);
    ASSERT_EQ(fw, kWidth);
    ASSERT_EQ(fh, kHeight);
    assets.write("materials.json", "{}");
    assets.write("scenes/build.json", R"({"scenes": ["s"]})");
}

void UiDrawTest::TearDown() {
    ui.shutdown();
    eng.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    context_ = window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void UiDrawTest::load(const std::string& objects) {
    assets.write("scenes/s.json", "{\"objects\": [" + objects + "]}");
    engine::EngineConfig config;
    config.assetsDir = assets.path();
    eng = std::make_unique<engine::Engine>(config);
    // The screen the UI is laid out for, as the program's input system keeps it.
    engine::uiScreen() = engine::UiScreen{{static_cast<float>(kWidth), static_cast<float>(kHeight)}, {}};
    std::string error;
    ASSERT_TRUE(eng->loadSceneNow(0, error)) << error;
    ASSERT_TRUE(ui.init(gles(), assets.path()));
}

Shot UiDrawTest::draw() {
    auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
    auto readPixels = reinterpret_cast<ReadPixelsFn>(SDL_GL_GetProcAddress("glReadPixels"));
    auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
    Shot shot;
    if (!clearColor || !clear || !readPixels || !finish || !eng || !eng->scene()) {
        ADD_FAILURE() << "no GL read-back or no scene";
        return shot;
    }
    clearColor(0, 0, 0, 1);
    clear(kColorBufferBit);
    ui.draw(*eng->scene(), {static_cast<float>(kWidth), static_cast<float>(kHeight)});
    finish();
    shot.width = kWidth;
    shot.height = kHeight;
    shot.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    readPixels(0, 0, kWidth, kHeight, kRgba, kUnsignedByte, shot.rgba.data());
    // For looking at what a test saw: TA_UIDRAW_SHOTS=<folder> keeps every frame as a binary PPM.
    if (const char* dir = std::getenv("TA_UIDRAW_SHOTS")) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(shots_++);
        for (char& ch : name) if (ch == '/') ch = '_';
        std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
        out << "P6 " << kWidth << " " << kHeight << " 255\n";
        for (int y = kHeight - 1; y >= 0; --y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgba p = shot.at(x, y);
                out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
            }
    }
    return shot;
}

engine::GameObject& UiDrawTest::object(const std::string& path) {
    engine::GameObject* o = eng->scene()->find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

std::string element(int id, const std::string& name, float x, float y, float w, float h,
                    const std::string& moreComponents, const std::string& children) {
    std::string rect = R"({"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], )"
                       R"("anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
                       R"(], "size": [)" + std::to_string(w) + ", " + std::to_string(h) + "]}}";
    std::string out = "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name + "\", \"components\": [" + rect;
    if (!moreComponents.empty()) out += ", " + moreComponents;
    out += "]";
    if (!children.empty()) out += ", \"children\": [" + children + "]";
    return out + "}";
}

std::string canvas(int id, const std::string& name, int sortOrder, const std::string& children) {
    return "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name +
           R"(", "components": [{"type": "Canvas", "fields": {"sortOrder": )" + std::to_string(sortOrder) +
           "}}], \"children\": [" + children + "]}";
}

}  // namespace uidraw_test
