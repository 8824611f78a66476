/*
 * Draws a frame of indexed UI triangles with GL. init() has to succeed in a current context before
 * uploadCoverage() can make the texture, and draw() returns 0 until both the program and the
 * texture exist. Each draw() sets the state it relies on, refills the two buffers and walks the
 * commands in order, giving each its scissor rect and at most one draw call. A non-zero program_
 * marks the object as initialised, for shutdown() too.
 */
#include "platform/ui/UiDrawGl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "platform/log/Log.h"

namespace engine {
namespace {

// The entry points UI drawing uses, all in the common subset of GL ES 3.0 and GL 3.3 core. They are looked
// up through SDL so that the same code runs on a desktop (GLX or EGL) and an ES context.
struct GlFunctions {
// The same list is expanded twice: here an entry becomes a function pointer member, in
// loadFunctions() the lookup that fills it.
#define TA_UI_GL(ret, name, args) ret(GL_APIENTRY* name) args = nullptr;
#include "platform/ui/UiDrawGlFunctions.inc"
#undef TA_UI_GL
};
// One table for the whole process: each init() that finds a current context fills it again.
GlFunctions gl;

bool loadFunctions() {
    // A missing function does not end the lookup, so a single run logs all the missing names.
    bool ok = true;
#define TA_UI_GL(ret, name, args)                                                             \
    gl.name = reinterpret_cast<ret(GL_APIENTRY*) args>(SDL_GL_GetProcAddress("gl" #name));   \
    if (!gl.name) {                                                                           \
        log::error("UI drawing: no GL function gl" #name);                                   \
        ok = false;                                                                           \
    }
#include "platform/ui/UiDrawGlFunctions.inc"
#undef TA_UI_GL
    return ok;
}

constexpr const char* kVertexSource = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The texture holds coverage only, so glyphs and the white texel tint the same way: colour times coverage.
constexpr const char* kFragmentSource = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uCoverage;
out vec4 fragColor;
void main() {
    fragColor = vColor * vec4(1.0, 1.0, 1.0, texture(uCoverage, vUv).r);
}
)";

// Returns 0 after logging the driver's message and deleting the shader; a non-zero result is the
// caller's to delete.
GLuint compile(GLenum stage, const std::string& source) {
    GLuint shader = gl.CreateShader(stage);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof info, nullptr, info);
        log::error(std::string("UI drawing: shader does not compile: ") + info);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

UiGl::~UiGl() { shutdown(); }

bool UiGl::init(bool gles) {
    // Drops the objects of an earlier init() and zeroes program_, so that each failure below
    // leaves ready() false.
    shutdown();
    gles_ = gles;
    if (!SDL_GL_GetCurrentContext()) {
        log::error("UI drawing: no current GL context");
        return false;
    }
    if (!loadFunctions()) return false;
    // GLSL wants #version ahead of all other code, hence a prefix. The ES one also sets a float
    // precision, for which ES fragment shaders have no default.
    const std::string header = gles ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
    GLuint vs = compile(GL_VERTEX_SHADER, header + kVertexSource);
    GLuint fs = compile(GL_FRAGMENT_SHADER, header + kFragmentSource);
    if (!vs || !fs) {
        // One stage may have compiled while the other failed, so the survivor is deleted here.
        if (vs) gl.DeleteShader(vs);
        if (fs) gl.DeleteShader(fs);
        return false;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // GL only marks attached shaders for deletion; they live on until the program itself is
    // deleted.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char info[1024] = {};
        gl.GetProgramInfoLog(program, sizeof info, nullptr, info);
        log::error(std::string("UI drawing: shader does not link: ") + info);
        gl.DeleteProgram(program);
        return false;
    }
    program_ = program;
    projectionLoc_ = gl.GetUniformLocation(program, "uProjection");
    textureLoc_ = gl.GetUniformLocation(program, "uCoverage");

    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vbo_);
    gl.GenBuffers(1, &ibo_);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The element buffer binding is stored in the bound vertex array, so draw() gets ibo_ back by
    // binding vao_. The GL_ARRAY_BUFFER binding is not, which is why draw() binds vbo_ itself.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    gl.BindVertexArray(0);
    // The buffers have no storage yet; a capacity of 0 makes the first draw() with data allocate
    // it.
    vboBytes_ = iboBytes_ = 0;
    return true;
}

bool UiGl::uploadCoverage(const uint8_t* texels, int width, int height) {
    if (!program_ || !texels || width <= 0 || height <= 0) return false;
    // The name is made once and reused, so a later upload may have another size.
    if (!texture_) gl.GenTextures(1, &texture_);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLint oldAlignment = 4;
    gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
    // Rows are packed without padding. With an alignment of 4, GL would step 8 bytes for a row of
    // 5 texels and skew the image.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    const GLenum err = gl.GetError();
    if (err != GL_NO_ERROR) {
        log::error("UI drawing: font texture upload failed (GL error " + std::to_string(err) + ")");
        return false;
    }
    return true;
}

int UiGl::draw(const UiDrawFrame& frame, Vec2 referenceSize, Vec2 framebufferSize) {
    if (!program_ || !texture_ || frame.commandCount <= 0 || framebufferSize.x <= 0 || framebufferSize.y <= 0)
        return 0;
    const int fbW = static_cast<int>(framebufferSize.x);
    const int fbH = static_cast<int>(framebufferSize.y);
    gl.Viewport(0, 0, fbW, fbH);
    gl.Enable(GL_BLEND);
    gl.BlendEquation(GL_FUNC_ADD);
    // Alpha has its own source factor so that drawing over an opaque pixel keeps it opaque: 0.5
    // over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0, where a source factor of alpha would give 0.75.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Enable(GL_SCISSOR_TEST);

    // Reference pixels (top-left origin) to clip space: the stretch lives here, so the draw lists never
    // need to know the window.
    const float w = referenceSize.x, h = referenceSize.y;
    // Column by column, this is x' = 2x/w - 1 and y' = 1 - 2y/h. On a 1920x1080 canvas (0, 0)
    // lands at (-1, 1), the top left, and (1920, 1080) at (1, -1).
    const float projection[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    gl.UseProgram(program_);
    gl.UniformMatrix4fv(projectionLoc_, 1, GL_FALSE, projection);
    gl.Uniform1i(textureLoc_, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    gl.BindVertexArray(vao_);

    const long vBytes = static_cast<long>(frame.vertexCount) * static_cast<long>(sizeof(UiVertex));
    const long iBytes = static_cast<long>(frame.indexCount) * static_cast<long>(sizeof(uint16_t));
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Grown by doubling, then refilled in place: no reallocation in the steady state.
    if (vBytes > vboBytes_) {
        // The larger of the two covers a sudden jump: with 100 bytes held, a need of 150 allocates
        // 200 and a need of 500 allocates 500.
        vboBytes_ = std::max(vBytes, vboBytes_ * 2);
        gl.BufferData(GL_ARRAY_BUFFER, vboBytes_, nullptr, GL_STREAM_DRAW);
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, vBytes, frame.vertices);
    if (iBytes > iboBytes_) {
        iboBytes_ = std::max(iBytes, iboBytes_ * 2);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, iboBytes_, nullptr, GL_STREAM_DRAW);
    }
    gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, iBytes, frame.indices);

    const float sx = framebufferSize.x / w, sy = framebufferSize.y / h;
    int calls = 0;
    // No unsigned vertex offset equals -1, so the first command drawn always sets the attribute
    // pointers.
    int64_t boundOffset = -1;
    for (int k = 0; k < frame.commandCount; ++k) {
        const UiDrawCommand& c = frame.commands[k];
        if (c.indexCount == 0) continue;
        // Clip edges are rounded outwards to keep partly covered pixels, then clamped to the
        // framebuffer: 10.5 at a scale of 1.5 is 15.75 and starts at pixel 15.
        const int x0 = std::max(0, static_cast<int>(std::floor(c.clipMinX * sx)));
        const int x1 = std::min(fbW, static_cast<int>(std::ceil(c.clipMaxX * sx)));
        const int y0 = std::max(0, static_cast<int>(std::floor(c.clipMinY * sy)));
        const int y1 = std::min(fbH, static_cast<int>(std::ceil(c.clipMaxY * sy)));
        // Skips clips that are empty or off screen; glScissor would reject a negative size.
        if (x1 <= x0 || y1 <= y0) continue;
        // GL counts scissor rows from the bottom, the clip rect from the top: in a framebuffer
        // 1080 high, rows 100 to 300 start at 1080 - 300 = 780.
        gl.Scissor(x0, fbH - y1, x1 - x0, y1 - y0);
        // ES 3.0 has no base-vertex draws: a command past the 16-bit index range moves the attribute
        // pointers instead.
        if (boundOffset != c.vertexOffset) {
            // A byte offset into vbo_, which must still be bound to GL_ARRAY_BUFFER here. A vertex
            // takes 20 bytes, so vertex offset 1000 becomes 20000.
            const size_t base = static_cast<size_t>(c.vertexOffset) * sizeof(UiVertex);
            const auto at = [&](size_t field) { return reinterpret_cast<const void*>(base + field); };
            gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, x)));
            gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, u)));
            gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), at(offsetof(UiVertex, rgba)));
            boundOffset = c.vertexOffset;
        }
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_SHORT,
                        reinterpret_cast<const void*>(static_cast<size_t>(c.indexOffset) * sizeof(uint16_t)));
        ++calls;
    }
    // With the vertex array unbound, later element buffer bindings cannot change it. The scissor
    // test goes off below because it would also confine a later clear; the blend, cull, depth and
    // stencil settings stay as set above.
    gl.BindVertexArray(0);
    gl.UseProgram(0);
    gl.Disable(GL_SCISSOR_TEST);
    return calls;
}

// Makes no GL call, unlike shutdown(): a new context may use the same numbers for its own objects.
void UiGl::forgetContext() {
    program_ = vao_ = vbo_ = ibo_ = texture_ = 0;
    vboBytes_ = iboBytes_ = 0;
}

void UiGl::shutdown() {
    if (!program_) return;
    // Without a current context nothing can be deleted, and the names are only zeroed. A texture_
    // of 0, when nothing was uploaded, is ignored by GL.
    if (SDL_GL_GetCurrentContext()) {
        gl.DeleteTextures(1, &texture_);
        gl.DeleteBuffers(1, &vbo_);
        gl.DeleteBuffers(1, &ibo_);
        gl.DeleteVertexArrays(1, &vao_);
        gl.DeleteProgram(program_);
    }
    program_ = vao_ = vbo_ = ibo_ = texture_ = 0;
    vboBytes_ = iboBytes_ = 0;
}

}  // namespace engine
