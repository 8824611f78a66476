// The GL side of UI drawing: one shader (coverage texture times vertex colour, straight alpha), one
// vertex array with its vertex and index buffers, one coverage texture, and a scissor rect per command.
// Works on GL 3.3 core and GL ES 3.0. The UiRenderer owns one and feeds it each frame's triangles.
#pragma once

#include <cstdint>

#include "platform/math/Math.h"

namespace engine {

// Laid out as the draw-list vertices of the UI library, so they are uploaded without a copy.
struct UiVertex {
    float x, y;      // reference pixels, top-left origin, y down
    float u, v;      // into the coverage texture
    uint32_t rgba;   // straight alpha, red in the lowest byte
};

struct UiDrawCommand {
    float clipMinX, clipMinY, clipMaxX, clipMaxY;  // reference pixels, top-left origin
    uint32_t indexOffset;   // first index in the frame's index array
    uint32_t indexCount;
    uint32_t vertexOffset;  // added to every index of the command
};

struct UiDrawFrame {
    const UiVertex* vertices = nullptr;
    int vertexCount = 0;
    const uint16_t* indices = nullptr;
    int indexCount = 0;
    const UiDrawCommand* commands = nullptr;
    int commandCount = 0;
};

class UiGl {
public:
    UiGl() = default;
    ~UiGl();
    UiGl(const UiGl&) = delete;
    UiGl& operator=(const UiGl&) = delete;

    // Loads the GL entry points from the current context and makes the shader and buffers. False with a
    // logged reason (no context, compile error).
    bool init(bool gles);
    bool ready() const { return program_ != 0; }
    // Replaces the texture with one coverage byte per texel (glyphs and the solid white texel).
    bool uploadCoverage(const uint8_t* texels, int width, int height);
    // Draws the frame with the reference screen stretched over the framebuffer. Returns the GL draw calls made.
    int draw(const UiDrawFrame& frame, Vec2 referenceSize, Vec2 framebufferSize);
    void shutdown();
    // The context it was made in is gone: its names are dropped unfreed (they belong to no context
    // now), so that init() makes everything anew in the current one.
    void forgetContext();
    bool gles() const { return gles_; }

private:
    bool gles_ = false;
    uint32_t program_ = 0;
    uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
    int projectionLoc_ = -1, textureLoc_ = -1;
    long vboBytes_ = 0, iboBytes_ = 0;
};

}  // namespace engine
