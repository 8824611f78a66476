/*
 * Creates a hidden window and GL context through SDL, clears it, reads its pixels back and can
 * save them as a picture. GL functions are looked up by name at each use, so clearing and reading
 * need a successful open first. Opening records each piece as soon as it exists, which lets close
 * undo an open that stopped halfway.
 */
#include "support/OffscreenGl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <SDL2/SDL.h>

namespace testsupport {
namespace {

// Spelled out because no GL header is included; desktop GL and GL ES share these values.
constexpr unsigned kColorBufferBit = 0x00004000;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);
using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
using FinishFn = void (*)();
using ViewportFn = void (*)(int, int, int, int);

template <class Fn>
Fn entry(const char* name) {
    return reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
}

}  // namespace

std::string OffscreenGl::open(const char* title, int width, int height, Api api) {
    const bool gles = api == Api::Es30;
    // Must come before the video start, which is when SDL picks its driver. It replaces any value
    // already set and stays in force for the rest of the process.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("no SDL video: ") + SDL_GetError();
    videoUp_ = true;
    // Attributes outlast a window, so an earlier ES open would otherwise leak settings into a core
    // one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_Window* w = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return std::string("no GL window: ") + SDL_GetError();
    window_ = w;
    // SDL also makes the new context current on the calling thread.
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return std::string(gles ? "no GL ES 3.0 context: " : "no GL 3.3 core context: ") + SDL_GetError();
    context_ = c;
    width_ = width;
    height_ = height;
    return {};
}

void OffscreenGl::close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    // With the members cleared, a second close, such as the destructor's after an explicit one,
    // does nothing.
    context_ = window_ = nullptr;
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
}

void OffscreenGl::drawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
}

bool OffscreenGl::clear(float red, float green, float blue) {
    auto viewport = entry<ViewportFn>("glViewport");
    auto clearColor = entry<ClearColorFn>("glClearColor");
    auto clearBuffer = entry<ClearFn>("glClear");
    if (!context_ || !viewport || !clearColor || !clearBuffer) return false;
    viewport(0, 0, width_, height_);
    clearColor(red, green, blue, 1);
    clearBuffer(kColorBufferBit);
    return true;
}

std::vector<uint8_t> OffscreenGl::read() {
    auto finish = entry<FinishFn>("glFinish");
    auto readPixels = entry<ReadPixelsFn>("glReadPixels");
    if (!context_ || !finish || !readPixels) return {};
    finish();
    // Four bytes per pixel makes each row a multiple of 4, so GL's default row alignment adds no
    // padding: 3 pixels take exactly 12 bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    readPixels(0, 0, width_, height_, kRgba, kUnsignedByte, rgba.data());
    return rgba;
}

void keepShot(const char* folderVariable, int& n, int width, int height, const std::vector<uint8_t>& rgba) {
    const char* dir = std::getenv(folderVariable);
    // The size check also drops the empty result of a failed read, and the counter does not
    // advance then.
    if (!dir || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(n++);
    // Parameterised tests have slashes in their names, which would read as folders:
    // "Sizes/Draw.Clear/0" becomes "Sizes_Draw.Clear_0".
    for (char& ch : name)
        if (ch == '/') ch = '_';
    std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
    out << "P6 " << width << " " << height << " 255\n";
    // The pixels arrive bottom row first and PPM wants the top row first, so rows are written from
    // the last to the first.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            // For width 4, the pixel at x 1, y 2 starts at byte (2 * 4 + 1) * 4 = 36. Its fourth
            // byte, alpha, is left out as P6 holds only three.
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            out.put(static_cast<char>(p[0])).put(static_cast<char>(p[1])).put(static_cast<char>(p[2]));
        }
}

}  // namespace testsupport
