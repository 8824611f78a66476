// A GL context with no display: a hidden window of SDL's offscreen driver (EGL on Mesa's software
// rasteriser) with a GL 3.3 core or GL ES 3.0 context current on it, cleared and read back by the tests
// that look at drawn pixels. Owned by such a fixture, opened in its SetUp and closed in its TearDown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class OffscreenGl {
public:
    enum class Api { Core33, Es30 };

    OffscreenGl() = default;
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;
    ~OffscreenGl() { close(); }

    // Opens the window and makes its context current; empty when it did, else why not (a fixture skips
    // with it: a machine without GL cannot run these tests).
    std::string open(const char* title, int width, int height, Api api);
    // Drops the context and the window; whatever drew through the context is shut down first.
    void close();

    int width() const { return width_; }
    int height() const { return height_; }
    // The size of what GL draws into, as SDL reports it.
    void drawableSize(int& w, int& h) const;

    // Clears the whole window to an opaque colour (black unless told); false when GL gives no entry points.
    bool clear(float red = 0, float green = 0, float blue = 0);
    // Waits for the drawing and reads the window's pixels: RGBA, bottom row first (GL order); empty
    // when GL gives no read-back.
    std::vector<uint8_t> read();

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool videoUp_ = false;
    int width_ = 0, height_ = 0;
};

// Keeps a read-back as <folder>/<suite>.<test>.<n>.ppm (top row first) when the environment variable
// names a folder, for looking at what a test saw; `n` counts the shots of the test.
void keepShot(const char* folderVariable, int& n, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace testsupport
