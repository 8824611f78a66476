/*
 * Draws a scene with OpenGL: instanced lit meshes, a sky, blended sprites (blob shadows,
 * particles, label letters) and an optional glow laid over the picture. init loads the GL
 * functions and builds programs, meshes and the two lookup textures; nothing is drawn until it has
 * succeeded. Each render call first gathers the scene into CPU arrays, then turns shadows, bursts
 * and labels into quads, then draws. The window pass and the quarter-size glow pass share those
 * arrays, and whichever runs first uploads them. The overlay callback runs last, on top of the
 * finished picture. The GL calls need the renderer's context to be current.
 */
#include "platform/render/GlRenderer.h"

// With prototypes off, gl3.h gives just the types and constants, which leaves the function names
// free for the pointers declared below.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/file/TextFile.h"
#include "platform/log/Log.h"
#include "platform/render/BloomVolume.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Projection.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/WorldLabel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace engine {

namespace {

// GL entry points, looked up from the context at init. Internal linkage keeps them apart from any
// library that exports the same names.
#define TA_GL_FUNCTIONS(X)                                                                              \
    X(PFNGLGETSTRINGPROC, glGetString) X(PFNGLGETERRORPROC, glGetError) X(PFNGLVIEWPORTPROC, glViewport) \
    X(PFNGLCLEARPROC, glClear) X(PFNGLCLEARCOLORPROC, glClearColor) X(PFNGLCLEARBUFFERFVPROC, glClearBufferfv) X(PFNGLENABLEPROC, glEnable)   \
    X(PFNGLDISABLEPROC, glDisable) X(PFNGLDEPTHMASKPROC, glDepthMask) X(PFNGLDEPTHFUNCPROC, glDepthFunc)  \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate) X(PFNGLCULLFACEPROC, glCullFace)                  \
    X(PFNGLFRONTFACEPROC, glFrontFace) X(PFNGLCOLORMASKPROC, glColorMask)                                \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)       \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays) X(PFNGLGENBUFFERSPROC, glGenBuffers)            \
    X(PFNGLBINDBUFFERPROC, glBindBuffer) X(PFNGLBUFFERDATAPROC, glBufferData)                            \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData) X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                      \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer) X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor) \
    X(PFNGLCREATESHADERPROC, glCreateShader) X(PFNGLSHADERSOURCEPROC, glShaderSource)                    \
    X(PFNGLCOMPILESHADERPROC, glCompileShader) X(PFNGLGETSHADERIVPROC, glGetShaderiv)                    \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) X(PFNGLDELETESHADERPROC, glDeleteShader)            \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram) X(PFNGLATTACHSHADERPROC, glAttachShader)                  \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram) X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                      \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)        \
    X(PFNGLUSEPROGRAMPROC, glUseProgram) X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)            \
    X(PFNGLUNIFORM1IPROC, glUniform1i) X(PFNGLUNIFORM1FPROC, glUniform1f) X(PFNGLUNIFORM2FPROC, glUniform2f) \
    X(PFNGLUNIFORM3FPROC, glUniform3f) X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                  \
    X(PFNGLGENTEXTURESPROC, glGenTextures) X(PFNGLBINDTEXTUREPROC, glBindTexture)                        \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D) X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                      \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures) X(PFNGLACTIVETEXTUREPROC, glActiveTexture)              \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei) X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D) \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                      \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                        \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers) X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers) \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer) X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage) \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers) X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)        \
    X(PFNGLREADBUFFERPROC, glReadBuffer) X(PFNGLREADPIXELSPROC, glReadPixels)                            \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays) X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)

// One list both declares and loads the pointers, so a function added to TA_GL_FUNCTIONS gets both.
// The pointers belong to the whole program, not to one renderer: a later init overwrites them for
// every GlRenderer.
#define TA_GL_DECLARE(type, name) type name = nullptr;
TA_GL_FUNCTIONS(TA_GL_DECLARE)
#undef TA_GL_DECLARE

bool loadFunctions(GlRenderer::ProcLoader loader, std::string& missing) {
#define TA_GL_LOAD(type, name)                                      \
    name = reinterpret_cast<type>(loader(#name));                   \
    if (!name) {                                                    \
        missing = #name;                                            \
        return false;                                               \
    }
    // Stops at the first name the loader cannot find and reports it in missing; the pointers after
    // that one keep their old values.
    TA_GL_FUNCTIONS(TA_GL_LOAD)
#undef TA_GL_LOAD
    return true;
}

// Sizes the arrays that are indexed by PrimitiveMesh value, so each value a Renderer can return
// must be below it.
constexpr int kMeshCount = 7;
// Must agree with three places: the row gather appends, the attribute sizes in makeMeshes and the
// instance count in drawMeshes.
constexpr int kInstanceFloats = 20;  // position 3, scale 3, rotation 4, colour 4, emission 4, pattern + shine 2
constexpr int kSpriteFloats = 10;    // position 3, uv + kind 3, colour 4
// The sprite shader gets one of these with each vertex, so letters, shadows and sparks can share
// one buffer and one draw call.
constexpr float kKindGlyph = 0, kKindDisc = 1, kKindGlowDisc = 2;
constexpr float kGlowThreshold = 0.8f;  // lit colour above this glows when no volume says otherwise
constexpr float kAmbient = 0.32f;
// The sky's colour at the top of the screen: a deeper shade of the camera's clear colour (the horizon).
Color zenithOf(Color clear) { return {clear.r * 0.4f, clear.g * 0.5f, clear.b * 0.75f + 0.02f, 1}; }
// Letters are rasterised at kGlyphPixels and packed in rows; makeAtlas stops when the rows reach
// the bottom, and letters that found no room are skipped in labels.
constexpr int kAtlasWidth = 512, kAtlasHeight = 256, kGlyphPixels = 40;
constexpr int kMarkTiles = 9, kMarkPixels = 64;  // face-mark patterns 0 (none) to 8, each a square tile

using Mat4 = std::array<float, 16>;  // column-major

// Gives a·b, so the result applies b first and then a. The element at column c, row r sits at
// index c * 4 + r.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[static_cast<size_t>(k * 4 + row)] * b[static_cast<size_t>(c * 4 + k)];
            r[static_cast<size_t>(c * 4 + row)] = s;
        }
    return r;
}

// The camera of Projection.h as a matrix: it looks along its +z, x right and y up on screen, so the
// world is left-handed as seen through it and outward faces come out clockwise.
Mat4 viewProjection(const Camera& camera, float aspect) {
    const Transform& t = camera.gameObject().transform();
    // The view matrix undoes the camera's pose: its columns are the world axes turned by the
    // inverse rotation, and its translation is the negated, turned position. An unrotated camera
    // at (0, 0, -10) gives a translation of (0, 0, 10), so the world's origin lies 10 m ahead of
    // it.
    Quat inv = t.rotation().inverse();
    Vec3 cx = inv * Vec3{1, 0, 0}, cy = inv * Vec3{0, 1, 0}, cz = inv * Vec3{0, 0, 1};
    Vec3 tr = -(inv * t.position());
    Mat4 view{cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, tr.x, tr.y, tr.z, 1};
    // Keeps n above zero and f above n; equal planes would divide by zero in the depth terms
    // below.
    float n = std::max(camera.nearPlane, 1e-4f), f = std::max(camera.farPlane, n * 1.001f);
    // The angle is clamped short of 0 and 180 degrees, where the tangent of its half is zero or
    // unbounded, then turned into radians. At 60 degrees tanHalf is about 0.577, which makes
    // proj[5] about 1.73.
    float tanHalf = std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * 0.017453292519943295f);
    Mat4 proj{};
    proj[0] = 1 / (tanHalf * aspect);
    proj[5] = 1 / tanHalf;
    // Depth runs from -1 at the near plane to 1 at the far plane. At z = n the clip z comes to -n
    // and w is n, giving -1; at z = f both are f, giving 1.
    proj[10] = (f + n) / (f - n);
    // Copies view z into w. It is positive because the camera looks along +z.
    proj[11] = 1;
    proj[14] = -2 * f * n / (f - n);
    return multiply(proj, view);
}

// A small integer hash for particle directions: bursts look the same every run without touching the
// game's seeded random source.
float hashUnit(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // Keeps 24 bits, which a float holds exactly, so the result covers 0 to 1 with both ends
    // possible.
    return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

// Where one letter lies in the atlas and how to place it, in atlas pixels. An entry with present
// false was never loaded, and buildSprites passes over it without moving the pen.
struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;  // in the atlas
    int left = 0, top = 0;           // bearing from the pen position, y up
    float advance = 0;
    bool present = false;
};

// Returns 0 on failure with the compiler's log in error and the shader object already deleted, so
// the caller has nothing to release.
GLuint compile(GLenum stage, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> buf{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
        error = std::string("shader: ") + buf.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The defines go into both stages, which is how one source pair yields a program for each LOOK.
// Returns 0 with error set when either stage or the link fails.
GLuint link(bool gles, const char* vertex, const char* fragment, std::string& error, const std::string& defines = "") {
    GLuint vs = compile(GL_VERTEX_SHADER, shaders::withVersion(gles, vertex, defines), error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, shaders::withVersion(gles, fragment, defines), error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are merely marked for deletion here and go away together with the program,
    // so the program is the one name left to track.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> buf{};
        glGetProgramInfoLog(p, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
        error = std::string("program: ") + buf.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A 2D texture clamped at its edges, bound on return: filled from tightly packed rows of bytes, or left
// undefined (texels nullptr) for a render target to draw into.
GLuint makeTexture(int w, int h, GLint internalFormat, GLenum format, GLint filter, const void* texels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are tightly packed single bytes in the atlas and mark textures. GL's default alignment
    // of 4 would expect padding after any row whose length is not a multiple of 4; the default is
    // put back after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The minifying filter has to be set: GL's default one reads mipmaps, and with none made the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// A colour texture for render targets: RGBA8, which GL ES 3.0 can render to without extensions.
GLuint makeTarget(int w, int h) { return makeTexture(w, h, GL_RGBA8, GL_RGBA, GL_LINEAR, nullptr); }

// A colour texture with a framebuffer that draws into it. There is no destructor: free() must run
// before make() is called again, or the old names are lost.
struct Target {
    GLuint fbo = 0, texture = 0;
    int w = 0, h = 0;
    // Leaves the new framebuffer bound. On false the objects exist all the same, so free() is
    // still needed.
    bool make(int width, int height) {
        w = width, h = height;
        texture = makeTarget(w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Zeroes the names, so a second call does nothing.
    void free() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (texture) glDeleteTextures(1, &texture);
        fbo = texture = 0;
    }
};

}  // namespace

// Holds the GL objects, this frame's gathered scene data and the counters. A GL name of 0 means
// that the object does not exist.
struct GlRenderer::Impl {
    ProcLoader loader = nullptr;
    bool gles = false;
    bool ready = false;
    bool glowFirst = false;  // see setGlowBeforeScene()
    Vec2 framebuffer{1280, 720};
    Overlay overlay;

    // One primitive's buffers. The full and the coarse shape have their own vertices and indices
    // but read the same instance buffer, so one upload serves both.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
        GLsizei indexCount = 0;
        // The size allocated for the instance buffer, not the bytes in use; drawMeshes grows it
        // when a frame needs more.
        GLsizeiptr instanceBytes = 0;
        // The bloom's quarter-size pass draws the same instances with fewer triangles (0: no coarser shape).
        GLuint coarseVao = 0, coarseVbo = 0, coarseIbo = 0;
        GLsizei coarseIndexCount = 0;
    };
    std::array<GpuMesh, kMeshCount> meshes{};
    // Rows of kInstanceFloats, one vector for each mesh. gather empties and refills them, and both
    // mesh passes read them.
    std::array<std::vector<float>, kMeshCount> instanceData;
    std::vector<float> sprites;
    // emptyVao has no attributes; it is bound for the sky and full-screen draws because a
    // core-profile context refuses to draw without a vertex array.
    GLuint spriteVao = 0, spriteVbo = 0, emptyVao = 0;
    GLsizeiptr spriteBytes = 0;

    // The lit meshes, one program per surface look (the LOOK numbers of the lit shader).
    struct LitProgram {
        GLuint id = 0;
        // GL returns -1 for a uniform that a program does not use and ignores writes to that
        // location, so looks may leave out any of these.
        GLint viewProj = -1, lightDir = -1, lightColor = -1, ambient = -1, threshold = -1, eye = -1, time = -1;
        GLint skyHorizon = -1, skyZenith = -1, invHeight = -1;
        GLint marks = -1, markTiles = -1;
    };
    static constexpr int kLooks = 6;
    std::array<LitProgram, kLooks> lits{};
    // lit repeats lits[0].id and owns nothing. shutdown tests it to learn whether the programs
    // were made, and deletes the program through lits.
    GLuint lit = 0, sprite = 0, blur = 0, composite = 0, sky = 0;
    GLuint marks = 0;  // the cubes' face marks, one tile per pattern
    GLint skyHorizon = -1, skyZenith = -1;
    Vec3 eye{0, 0, 0};
    Color clear{0, 0, 0, 1};  // the camera's clear colour: the sky's horizon, which far scenery fades into
    // drawMeshes passes on its inverse, so it has to be set before each pass: the window's height
    // for one, a quarter of it for the other.
    float viewportHeight = 1;  // [px] of the pass being drawn
    float time = 0;  // [s] of game time, for the rings' running glow
    GLint spriteViewProj = -1, spriteAtlas = -1;
    GLint blurSource = -1, blurStep = -1;
    GLint compBloom = -1, compIntensity = -1;

    GLuint atlas = 0;
    std::array<Glyph, 128> glyphs{};
    float lineHeight = kGlyphPixels, ascender = kGlyphPixels * 0.8f;
    bool haveFont = false;

    // Bloom: the scene's glow drawn a second time at quarter size (into quarterA through glowFbo,
    // with its own depth), blurred there, then laid over the window. On a software rasteriser the
    // cost is in full-size pixels and in passes (each waits for the one before): a full-size glow
    // target and a full-size composite reading the scene back cost more than the scene itself.
    GLuint glowFbo = 0, glowDepth = 0;
    int targetW = 0, targetH = 0;
    Target quarterA, quarterB;

    // A floor that can receive blob shadows, as a rectangle along world x and z at height y.
    // gather takes it from the plane's position and scale alone.
    struct PlaneArea {
        float x, z, halfX, halfZ, y;
    };
    std::vector<PlaneArea> planes;
    struct Caster {
        Vec3 position, scale;
    };
    std::vector<Caster> casters;
    // Borrowed pointers into the scene, refilled by gather at each render and not to be used after
    // that call, since objects may be destroyed between frames.
    std::vector<const ParticleEffect*> bursts;
    std::vector<const WorldLabel*> labels;

    int drawCalls = 0, sceneDrawCalls = 0, instances = 0, glyphQuads = 0, particles = 0;
    bool bloomUsed = false;

    bool makeMeshes();
    bool makePrograms(std::string& error);
    void makeAtlas();
    void makeMarks();
    bool ensureTargets(int w, int h);
    void freeTargets();
    void gather(Scene& scene, const Light*& light, const BloomVolume*& bloom);
    void buildSprites(const Camera& camera, double gameTime);
    void addQuad(Vec3 centre, Vec3 right, Vec3 up, float u0, float v0, float u1, float v1, float kind, Color c);
    // Uploads the instances once a frame (upload); the glow pass draws the same data again, coarse.
    void drawMeshes(const Mat4& vp, const Light* light, float threshold, bool upload = true, bool coarse = false);
    // The sky behind everything: drawn after the meshes at the far plane, so only uncovered pixels pay for it.
    void drawSky(Color horizon);
    void drawSprites(const Mat4& vp, bool upload = true);
    void fullscreen(const Target& into);
    // upload: this frame's instances and sprites go to GL here (not yet uploaded by the window's pass).
    void glowPasses(const Mat4& vp, const Light* light, const BloomVolume& bloom, bool upload);
    void compositeGlow(const BloomVolume& bloom);
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;  // the context may already be gone: GL objects die with it

bool GlRenderer::ready() const { return impl_->ready; }
void GlRenderer::setFramebufferSize(Vec2 pixels) { impl_->framebuffer = pixels; }
void GlRenderer::setOverlay(Overlay overlay) { impl_->overlay = std::move(overlay); }
void GlRenderer::setGlowBeforeScene(bool first) { impl_->glowFirst = first; }
bool GlRenderer::glowBeforeScene() const { return impl_->glowFirst; }
int GlRenderer::drawCalls() const { return impl_->drawCalls; }
int GlRenderer::sceneDrawCalls() const { return impl_->sceneDrawCalls; }
int GlRenderer::instancesDrawn() const { return impl_->instances; }
bool GlRenderer::bloomUsed() const { return impl_->bloomUsed; }
int GlRenderer::labelGlyphs() const { return impl_->glyphQuads; }
int GlRenderer::particlesDrawn() const { return impl_->particles; }

bool GlRenderer::init(bool gles, ProcLoader loader, std::string& error) {
    // Lets init run again on a live renderer without leaking its objects. On the first call it
    // returns before touching any GL pointer, as those are still null.
    shutdown();
    Impl& m = *impl_;
    m.loader = loader;
    m.gles = gles;
    // Sets the default pass order for the kind of context, so a call to setGlowBeforeScene takes
    // effect only when it comes after init.
    m.glowFirst = gles;
    std::string missing;
    if (!loader || !loadFunctions(loader, missing)) {
        error = "GL function " + (missing.empty() ? std::string("loader") : missing) + " is missing";
        return false;
    }
    // The pointers can load without a current context; asking for the version shows whether there
    // really is one.
    if (!glGetString(GL_VERSION)) {
        error = "no current GL context";
        return false;
    }
    if (!m.makePrograms(error) || !m.makeMeshes()) {
        // makePrograms fills error itself, while makeMeshes just returns false, so an empty error
        // here means that the buffers failed.
        if (error.empty()) error = "cannot make the mesh buffers";
        return false;
    }
    m.makeAtlas();
    m.makeMarks();
    glGenVertexArrays(1, &m.emptyVao);
    // GL keeps errors until asked, so this one check covers the two textures and the vertex array
    // made above. makeMeshes has already asked about the steps before them.
    m.ready = glGetError() == GL_NO_ERROR;
    if (!m.ready) error = "GL reported an error while setting up";
    return m.ready;
}

void GlRenderer::shutdown() {
    Impl& m = *impl_;
    // With neither flag set there is nothing to delete, and the GL pointers may never have been
    // loaded. Testing lit as well catches an init that made its programs and failed later.
    if (!m.ready && !m.lit) return;
    for (auto& g : m.meshes) {
        GLuint arrays[] = {g.vao, g.coarseVao};
        // GL ignores the name 0 in a delete, so meshes without a coarse shape need no test here.
        glDeleteVertexArrays(2, arrays);
        GLuint buffers[] = {g.vbo, g.ibo, g.instances, g.coarseVbo, g.coarseIbo};
        glDeleteBuffers(5, buffers);
        g = {};
    }
    glDeleteVertexArrays(1, &m.spriteVao);
    glDeleteVertexArrays(1, &m.emptyVao);
    glDeleteBuffers(1, &m.spriteVbo);
    for (GLuint p : {m.sprite, m.blur, m.composite, m.sky})
        if (p) glDeleteProgram(p);
    for (auto& l : m.lits) {
        if (l.id) glDeleteProgram(l.id);
        l = {};
    }
    if (m.marks) glDeleteTextures(1, &m.marks);
    m.marks = 0;
    if (m.atlas) glDeleteTextures(1, &m.atlas);
    m.freeTargets();
    // Clearing the names and the sprite buffer's size makes a second shutdown harmless and has the
    // next frame after an init allocate fresh storage.
    m.lit = m.sprite = m.blur = m.composite = m.sky = m.atlas = m.spriteVao = m.spriteVbo = m.emptyVao = 0;
    m.spriteBytes = 0;
    m.ready = false;
}

bool GlRenderer::contextReplaced(std::string& error) {
    Impl& m = *impl_;
    const bool glowFirst = m.glowFirst;
    // Forgets the old names without deleting them. They died with their context, and the new one
    // may hand out the same numbers for its own objects.
    for (auto& g : m.meshes) g = {};
    m.spriteVao = m.spriteVbo = m.emptyVao = 0;
    m.spriteBytes = 0;
    m.lit = m.sprite = m.blur = m.composite = m.atlas = 0;
    m.glowFbo = m.glowDepth = 0;
    m.quarterA = {};
    m.quarterB = {};
    // A target size of 0 makes ensureTargets build the bloom targets anew at the next frame that
    // needs them.
    m.targetW = m.targetH = 0;
    // With ready and lit both cleared, the shutdown inside init returns at once and deletes
    // nothing.
    m.ready = false;
    const bool ok = init(m.gles, m.loader, error);
    m.glowFirst = glowFirst;  // a choice of the owner's, not of the context
    return ok;
}

bool GlRenderer::Impl::makePrograms(std::string& error) {
    for (int look = 0; look < kLooks; ++look) {
        LitProgram& l = lits[static_cast<size_t>(look)];
        // Compiles the same sources once per look with LOOK set to 0 up to 5, so the choice of
        // surface is settled at compile time.
        l.id = link(gles, shaders::kLitVertex, shaders::kLitFragment, error, "#define LOOK " + std::to_string(look) + "\n");
        if (!l.id) return false;
        l.viewProj = glGetUniformLocation(l.id, "uViewProjection");
        l.lightDir = glGetUniformLocation(l.id, "uLightDirection");
        l.lightColor = glGetUniformLocation(l.id, "uLightColor");
        l.ambient = glGetUniformLocation(l.id, "uAmbient");
        l.threshold = glGetUniformLocation(l.id, "uGlowThreshold");
        l.skyHorizon = glGetUniformLocation(l.id, "uSkyHorizon");
        l.skyZenith = glGetUniformLocation(l.id, "uSkyZenith");
        l.invHeight = glGetUniformLocation(l.id, "uInvHeight");
        l.eye = glGetUniformLocation(l.id, "uEye");
        l.time = glGetUniformLocation(l.id, "uTime");
        l.marks = glGetUniformLocation(l.id, "uMarks");
        l.markTiles = glGetUniformLocation(l.id, "uMarkTiles");
    }
    lit = lits[0].id;
    // Each link runs only if the one before it succeeded, so error keeps the first failure and the
    // test of sky answers for the whole chain.
    sprite = lit ? link(gles, shaders::kSpriteVertex, shaders::kSpriteFragment, error) : 0;
    blur = sprite ? link(gles, shaders::kFullscreenVertex, shaders::kBlurFragment, error) : 0;
    composite = blur ? link(gles, shaders::kFullscreenVertex, shaders::kCompositeFragment, error) : 0;
    sky = composite ? link(gles, shaders::kSkyVertex, shaders::kSkyFragment, error) : 0;
    if (!sky) return false;
    skyHorizon = glGetUniformLocation(sky, "uHorizon");
    skyZenith = glGetUniformLocation(sky, "uZenith");
    spriteViewProj = glGetUniformLocation(sprite, "uViewProjection");
    spriteAtlas = glGetUniformLocation(sprite, "uAtlas");
    blurSource = glGetUniformLocation(blur, "uSource");
    blurStep = glGetUniformLocation(blur, "uStep");
    compBloom = glGetUniformLocation(composite, "uBloom");
    compIntensity = glGetUniformLocation(composite, "uIntensity");
    return true;
}

bool GlRenderer::Impl::makeMeshes() {
    // Vertices and indices of one shape into a VAO that also reads the mesh's per-instance buffer.
    auto shape = [](const MeshData& data, GLuint instanceBuffer, GLuint& vao, GLuint& vbo, GLuint& ibo, GLsizei& indexCount) {
        glGenVertexArrays(1, &vao);
        // The vertex array records the index buffer when that is bound and an attribute's buffer
        // when glVertexAttribPointer is called. It must therefore be bound first, and the instance
        // buffer must be bound before the per-instance attributes are set.
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)), data.vertices.data(),
                     GL_STATIC_DRAW);
        constexpr GLsizei stride = kMeshVertexFloats * sizeof(float);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        indexCount = static_cast<GLsizei>(data.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        constexpr GLsizei istride = kInstanceFloats * sizeof(float);
        // The attributes at locations 3 to 8, in the order gather writes them. Their float offsets
        // come out as 0, 3, 6, 10, 14 and 18, and the sizes add up to kInstanceFloats, 20.
        const int sizes[] = {3, 3, 4, 4, 4, 2};
        size_t offset = 0;
        for (GLuint a = 0; a < 6; ++a) {
            glEnableVertexAttribArray(3 + a);
            glVertexAttribPointer(3 + a, sizes[a], GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(offset * sizeof(float)));
            // A divisor of 1 moves these attributes on once per instance rather than once per
            // vertex.
            glVertexAttribDivisor(3 + a, 1);
            offset += static_cast<size_t>(sizes[a]);
        }
    };
    for (int i = 0; i < kMeshCount; ++i) {
        const auto kind = static_cast<PrimitiveMesh>(i);
        GpuMesh& g = meshes[static_cast<size_t>(i)];
        // The name is made before the shapes because their vertex arrays refer to it. Storage
        // comes later, in drawMeshes; allocating it anew keeps the name, so the arrays stay valid.
        glGenBuffers(1, &g.instances);
        shape(buildPrimitive(kind), g.instances, g.vao, g.vbo, g.ibo, g.indexCount);
        MeshData coarse = buildCoarsePrimitive(kind);
        // A coarse shape that saves no triangles is not uploaded. coarseVao then stays 0, and
        // drawMeshes falls back to the full shape.
        if (coarse.indices.size() < static_cast<size_t>(g.indexCount))
            shape(coarse, g.instances, g.coarseVao, g.coarseVbo, g.coarseIbo, g.coarseIndexCount);
    }
    glGenVertexArrays(1, &spriteVao);
    glBindVertexArray(spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    // Position, then uv with the kind as a third value, then colour: 3 + 3 + 4 floats, laid out as
    // addQuad writes them.
    constexpr GLsizei sstride = kSpriteFloats * sizeof(float);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sstride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sstride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sstride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbinds the array so that later buffer bindings cannot alter it.
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR;
}

// Labels show numbers and short words: printable ASCII from a bold face is all they need.
void GlRenderer::Impl::makeAtlas() {
    // Starts at zero, so the gaps between letters read as no coverage.
    std::vector<uint8_t> texels(static_cast<size_t>(kAtlasWidth * kAtlasHeight), 0);
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    // Through the file layer, the bold face the UI draws with, else its regular one. The bytes stay
    // mapped until the face is done with, below.
    const Engine* engine = Engine::current();
    const std::string assets = engine ? engine->config().assetsDir : std::string();
    DataFileView bytes;
    if (FT_Init_FreeType(&ft) == 0) {
        // Tries the bold face first and ends at the first one FreeType accepts. Opening the next
        // face replaces bytes, which is fine because the face before it failed to load.
        for (const FontFace& font : {kFontBold, kFontRegular}) {
            std::string from;
            bytes = openFontFace(assets, font, from);
            if (!bytes.empty() && FT_New_Memory_Face(ft, static_cast<const FT_Byte*>(bytes.data()),
                                                     static_cast<FT_Long>(bytes.size()), 0, &face) == 0)
                break;
            face = nullptr;
        }
    }
    if (face && FT_Set_Pixel_Sizes(face, 0, kGlyphPixels) == 0) {
        // FreeType gives these sizes in 64ths of a pixel; the shift turns them into whole pixels.
        lineHeight = static_cast<float>(face->size->metrics.height >> 6);
        ascender = static_cast<float>(face->size->metrics.ascender >> 6);
        // The pen starts one texel in, and each letter leaves one free texel after it, so linear
        // filtering does not pick up a neighbour's edge.
        int penX = 1, penY = 1, rowH = 0;
        for (int c = 32; c < 127; ++c) {
            // A character that fails to load keeps present false and is left out of labels.
            if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = face->glyph;
            int w = static_cast<int>(g->bitmap.width), h = static_cast<int>(g->bitmap.rows);
            // Starts a new row below the tallest letter of this one. With penX 490 and a letter 25
            // wide, 490 + 25 + 1 = 516 exceeds 512, so the letter goes to the left edge of the
            // next row.
            if (penX + w + 1 > kAtlasWidth) penX = 1, penY += rowH + 1, rowH = 0;
            if (penY + h + 1 > kAtlasHeight) break;
            // Copies row by row because FreeType's rows are pitch bytes apart, which may be more
            // than the letter's width.
            for (int y = 0; y < h; ++y)
                std::memcpy(&texels[static_cast<size_t>((penY + y) * kAtlasWidth + penX)], g->bitmap.buffer + y * g->bitmap.pitch,
                            static_cast<size_t>(w));
            // The advance is in 64ths of a pixel too, but keeps its fraction here: 1632 becomes
            // 25.5 pixels.
            glyphs[static_cast<size_t>(c)] = {penX, penY, w, h, g->bitmap_left, g->bitmap_top,
                                              static_cast<float>(g->advance.x) / 64.0f, true};
            penX += w + 1;
            rowH = std::max(rowH, h);
        }
        haveFont = true;
    } else {
        log::warning("renderer: no DejaVu font found; world labels are not drawn");
    }
    // The face goes before the library that owns it, since FT_Done_FreeType would destroy the face
    // as well.
    if (face) FT_Done_Face(face);
    if (ft) FT_Done_FreeType(ft);
    // Made even when no font was found, because drawSprites binds this texture for shadows and
    // particles too.
    atlas = makeTexture(kAtlasWidth, kAtlasHeight, GL_R8, GL_RED, GL_LINEAR, texels.data());
}

namespace {

// The cubes' face marks, drawn once into a texture so the cube shader pays one read for any of them.
// Coordinates f run over a face from -0.5 to 0.5; each returns how much of the mark covers the point.
float faceMark(int kind, float fx, float fy) {
    // Gives 1 when x has reached edge. Called as step(box, 0.34f), with the distance as the edge,
    // it turns into an inside test: 1 while box is at most 0.34.
    auto step = [](float edge, float x) { return x < edge ? 0.0f : 1.0f; };
    // Rises smoothly from 0 at e0 to 1 at e1, which softens a mark's edge; one minus it keeps the
    // near side filled.
    auto smooth = [](float e0, float e1, float x) {
        float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    };
    auto fract = [](float x) { return x - std::floor(x); };
    // box is the distance from the face's centre measured so that equal values form squares; it
    // reaches 0.5 at the face's border.
    const float ax = std::fabs(fx), ay = std::fabs(fy), box = std::max(ax, ay);
    switch (kind) {
        // The sine has a period of 0.4, so each band is 0.2 high. Cut off at 0.34, two remain: one
        // from 0 to 0.2 and one from -0.34 to -0.2.
        case 1: return step(0.0f, std::sin(fy * 6.2831853f * 2.5f)) * step(box, 0.34f);  // bands
        case 2: {                                                                      // nine studs
            // Splits the face into three cells each way and measures from the middle of the cell.
            // The middles lie at -1/3, 0 and 1/3, and a radius of 0.10 in cell units is about
            // 0.033 of the face.
            float gx = fract(fx * 3 + 0.5f) - 0.5f, gy = fract(fy * 3 + 0.5f) - 0.5f;
            return 1.0f - smooth(0.10f, 0.13f, std::sqrt(gx * gx + gy * gy));
        }
        // The product is positive where both coordinates have the same sign, which picks two
        // opposite quarters.
        case 3: return step(0.0f, fx * fy) * step(box, 0.34f);                      // two squares
        // ax equals ay on both diagonals, so a small difference marks a strip along each of them.
        case 4: return (1.0f - smooth(0.05f, 0.07f, std::fabs(ax - ay))) * step(box, 0.36f);  // a cross
        // A square ring from 0.18 to 0.28 and a square of 0.07 at the centre. They do not overlap,
        // so their sum stays within 1.
        case 5: return step(0.18f, box) * step(box, 0.28f) + step(box, 0.07f);       // a target
        case 6: return 1.0f - smooth(0.28f, 0.3f, ax + ay);                          // a diamond
        case 7: {                                                                    // cracks
            // u is the distance to the nearest upright line and v to the nearest level one, each
            // bent by a sine of the other coordinate. The smaller of the two draws both sets of
            // lines.
            float u = std::fabs(fract(fx * 2.2f + std::sin(fy * 9.0f) * 0.2f + 0.5f) - 0.5f);
            float v = std::fabs(fract(fy * 1.6f + std::sin(fx * 7.0f) * 0.25f) - 0.5f);
            return 1.0f - smooth(0.015f, 0.05f, std::min(u, v));
        }
        case 8: {                                                                    // a rune
            // A circle of radius 0.27 joined with a strip along one diagonal; taking the larger
            // value merges them without exceeding 1.
            float ring = 1.0f - smooth(0.015f, 0.045f, std::fabs(std::sqrt(fx * fx + fy * fy) - 0.27f));
            float slash = (1.0f - smooth(0.02f, 0.05f, std::fabs(fx + fy))) * step(box, 0.38f);
            return std::max(ring, slash);
        }
        default: return 0.0f;
    }
}

}  // namespace

void GlRenderer::Impl::makeMarks() {
    // The tiles stand side by side in one row, 9 x 64 = 576 texels wide, with tile t starting at
    // column t * 64.
    const int w = kMarkTiles * kMarkPixels, h = kMarkPixels;
    std::vector<uint8_t> texels(static_cast<size_t>(w * h));
    for (int t = 0; t < kMarkTiles; ++t)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < kMarkPixels; ++x) {
                // Samples at texel centres: x = 0 gives about -0.492 and x = 63 about 0.492, so
                // the marks stay symmetric.
                float fx = (static_cast<float>(x) + 0.5f) / kMarkPixels - 0.5f, fy = (static_cast<float>(y) + 0.5f) / kMarkPixels - 0.5f;
                float v = std::clamp(faceMark(t, fx, fy), 0.0f, 1.0f);
                // Rounds to the nearest byte, so half coverage becomes 128 and full coverage 255.
                texels[static_cast<size_t>(y * w + t * kMarkPixels + x)] = static_cast<uint8_t>(std::lround(v * 255));
            }
    // Nearest reads: a cube face is about a tile's size on screen, and one read costs a quarter of four.
    marks = makeTexture(w, h, GL_R8, GL_RED, GL_NEAREST, texels.data());
}

void GlRenderer::Impl::freeTargets() {
    if (glowFbo) glDeleteFramebuffers(1, &glowFbo);
    if (glowDepth) glDeleteRenderbuffers(1, &glowDepth);
    glowFbo = glowDepth = 0;
    for (Target* t : {&quarterA, &quarterB}) t->free();
    // A size of 0 tells ensureTargets that nothing is there, so it builds the targets again.
    targetW = targetH = 0;
}

bool GlRenderer::Impl::ensureTargets(int w, int h) {
    // Keeps the targets while the window's size stays the same; any change frees and remakes them
    // all.
    if (w == targetW && h == targetH && glowFbo) return true;
    freeTargets();
    targetW = w, targetH = h;
    // A window of 1280 x 720 gets targets of 320 x 180. The lower bound of 1 covers windows under
    // 4 pixels, as GL gives a texture of size 0 no storage to draw into.
    bool ok = quarterA.make(std::max(1, w / 4), std::max(1, h / 4));
    // make comes before ok in the test, so the second target is built even if the first failed.
    ok = quarterB.make(quarterA.w, quarterA.h) && ok;
    // The shaders write glow to their second output, and GL ES only routes output i to attachment i.
    glGenRenderbuffers(1, &glowDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, glowDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, quarterA.w, quarterA.h);
    glGenFramebuffers(1, &glowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, glowFbo);
    // The glow pass draws into quarterA's texture as attachment 1, while quarterA.fbo has the same
    // texture as attachment 0 for the blur. Two framebuffers thus share one picture.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, quarterA.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, glowDepth);
    // Output 0, the lit colour, is dropped and output 1 is kept. The choice is stored in the
    // framebuffer, so it need not be made again each frame.
    const GLenum glowOnly[] = {GL_NONE, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, glowOnly);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && ok;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        log::warning("renderer: bloom targets are incomplete; drawing without bloom");
        // Freeing also resets the size, so the next frame that wants bloom tries again.
        freeTargets();
    }
    return ok;
}

// One walk over the scene: instances by mesh, shadow casters, floors, bursts and labels.
void GlRenderer::Impl::gather(Scene& scene, const Light*& light, const BloomVolume*& bloom) {
    // Looked up once and then compared by address, which makes the test for each component cheap
    // and the casts below valid.
    static const ComponentType* rendererType = componentTypeOf<Renderer>();
    static const ComponentType* lightType = componentTypeOf<Light>();
    static const ComponentType* bloomType = componentTypeOf<BloomVolume>();
    static const ComponentType* particleType = componentTypeOf<ParticleEffect>();
    static const ComponentType* labelType = componentTypeOf<WorldLabel>();
    for (auto& v : instanceData) v.clear();
    planes.clear();
    casters.clear();
    bursts.clear();
    labels.clear();
    for (const auto& object : scene.objects()) {
        // Destroyed objects can still be in the list, so they are passed over together with
        // inactive ones.
        if (object->isDestroyed() || !object->activeInHierarchy()) continue;
        for (Component* c : object->components()) {
            if (!c->enabled()) continue;
            const ComponentType* type = &c->type();
            if (type == rendererType) {
                auto* r = static_cast<Renderer*>(c);
                const Transform& t = object->transform();
                Vec3 p = t.position(), s = t.lossyScale();
                Quat q = t.rotation();
                // A Renderer without a material is drawn white, with no emission and no pattern.
                Color col{1, 1, 1, 1}, em{0, 0, 0, 1};
                float pattern = 0, shine = 0.25f;
                if (const Material* mat = r->material.target)
                    col = mat->color, em = mat->emission, pattern = static_cast<float>(mat->pattern), shine = mat->shine;
                PrimitiveMesh mesh = r->primitive();
                std::vector<float>& out = instanceData[static_cast<size_t>(mesh)];
                // This order is the layout makeMeshes describes to GL; a value moved here has to
                // move there and in the lit shader too.
                out.insert(out.end(), {p.x, p.y, p.z, s.x, s.y, s.z, q.x, q.y, q.z, q.w, col.r, col.g, col.b, col.a, em.r,
                                       em.g, em.b, em.a, pattern, shine});
                // A plane receives shadows and casts none, whatever its castsShadow says. The
                // halves assume a mesh one unit wide, so a scale of 10 reaches 5 m to each side.
                if (mesh == PrimitiveMesh::Plane) planes.push_back({p.x, p.z, std::fabs(s.x) * 0.5f, std::fabs(s.z) * 0.5f, p.y});
                else if (r->castsShadow) casters.push_back({p, s});
            } else if (type == lightType) {
                // The first enabled light in scene order wins and later ones are ignored; bloom
                // volumes are chosen in the same way.
                if (!light) light = static_cast<Light*>(c);
            } else if (type == bloomType) {
                if (!bloom) bloom = static_cast<BloomVolume*>(c);
            } else if (type == particleType) {
                auto* e = static_cast<ParticleEffect*>(c);
                if (e->isPlaying()) bursts.push_back(e);
            } else if (type == labelType) {
                auto* l = static_cast<WorldLabel*>(c);
                if (!l->text.empty()) labels.push_back(l);
            }
        }
    }
}

// right and up are half extents, so the quad is twice as wide and high as they are long. (u0, v0)
// belongs to the corner at centre - right - up. It adds six vertices of kSpriteFloats each, as two
// triangles.
void GlRenderer::Impl::addQuad(Vec3 centre, Vec3 right, Vec3 up, float u0, float v0, float u1, float v1, float kind, Color c) {
    Vec3 corners[4] = {centre - right - up, centre + right - up, centre + right + up, centre - right + up};
    float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i : {0, 1, 2, 0, 2, 3})
        sprites.insert(sprites.end(), {corners[i].x, corners[i].y, corners[i].z, uv[i][0], uv[i][1], kind, c.r, c.g, c.b, c.a});
}

// Shadows first (they lie on the floor), then bursts, then labels on top.
void GlRenderer::Impl::buildSprites(const Camera& camera, double gameTime) {
    // The order of adding is the order of painting: drawSprites sends the whole list in one call
    // without depth writes, so later quads cover earlier ones.
    sprites.clear();
    glyphQuads = particles = 0;
    // Blob shadows: a dark disc on the floor under each caster, fainter and wider the higher it is.
    for (const Caster& c : casters) {
        // Finds the highest floor under the caster's centre that is not above it; the 0.01 m of
        // slack keeps a centre level with its floor. A caster over no floor gets no shadow.
        const PlaneArea* ground = nullptr;
        for (const PlaneArea& p : planes)
            if (std::fabs(c.position.x - p.x) <= p.halfX && std::fabs(c.position.z - p.z) <= p.halfZ && p.y <= c.position.y + 0.01f &&
                (!ground || p.y > ground->y))
                ground = &p;
        if (!ground) continue;
        // The gap between the caster's underside and the floor. A unit cube centred 3.5 m up has a
        // gap of 3 m: fade is 0.5, the disc's alpha 0.25 and its radius 0.62 x 1.45, about 0.9 m.
        // From 6 m up the shadow is gone.
        float height = std::max(0.0f, c.position.y - std::fabs(c.scale.y) * 0.5f - ground->y);
        float fade = std::clamp(1.0f - height / 6.0f, 0.0f, 1.0f);
        if (fade <= 0) continue;
        float radius = 0.62f * std::max(std::fabs(c.scale.x), std::fabs(c.scale.z)) * (1.0f + height * 0.15f);
        // Lies 0.012 m above the floor, as at equal depth the two surfaces would flicker through
        // each other.
        addQuad({c.position.x, ground->y + 0.012f, c.position.z}, {radius, 0, 0}, {0, 0, radius}, 0, 0, 1, 1, kKindDisc,
                {0, 0, 0, 0.5f * fade});
    }
    const Transform& ct = camera.gameObject().transform();
    // Particles and letters are spread along the camera's own axes, so they face the screen from
    // any angle.
    Vec3 right = ct.right(), up = ct.up();
    for (const ParticleEffect* e : bursts) {
        // The lower bound avoids a division by zero for an effect with no lifetime.
        float life = std::max(e->lifetime, 1e-3f);
        auto t = static_cast<float>(gameTime - e->lastPlayGameTime());
        // t is the age in seconds and f the same as a share of the lifetime. Particles are not
        // stored: each frame works out their places from the age, so a skipped frame changes
        // nothing.
        float f = std::clamp(t / life, 0.0f, 1.0f);
        Vec3 origin = e->transform().position();
        // Depends on the play count, so each burst of an effect scatters differently while the
        // same play looks the same in every frame.
        auto seed = static_cast<uint32_t>(e->playCount() * 7919);
        for (int i = 0; i < e->count; ++i) {
            // Steps by 3 because each particle draws three values, at k, k + 1 and k + 2.
            auto k = static_cast<uint32_t>(i) * 3u + seed;
            float yaw = hashUnit(k) * 6.2831853f, rise = hashUnit(k + 1) * 0.9f + 0.1f, pace = 0.5f + 0.5f * hashUnit(k + 2);
            // rise is at least 0.1, so sparks start upward. The level part is scaled by sqrt(1 -
            // rise²) to keep the direction at length 1: a rise of 0.6 leaves 0.8 sideways.
            Vec3 dir = Vec3{std::cos(yaw) * std::sqrt(1 - rise * rise), rise, std::sin(yaw) * std::sqrt(1 - rise * rise)};
            // Flying out and slowing down, with a little fall.
            Vec3 p = origin + dir * (e->speed * pace * t * (1.0f - 0.5f * f)) - Vec3{0, 1.5f * t * t, 0};
            // A half extent, shrinking from 0.12 m to 0.048 m at the end of the lifetime, while
            // the alpha below goes to 0.
            float size = 0.12f * (1.0f - 0.6f * f);
            Color c = e->color;
            c.a *= 1.0f - f;
            addQuad(p, right * size, up * size, 0, 0, 1, 1, kKindGlowDisc, c);
            ++particles;
        }
    }
    if (!haveFont) return;
    for (const WorldLabel* l : labels) {
        // Sizes the whole line rather than one letter: a size of 1 with a 50-pixel line gives 0.02
        // m per pixel.
        float scale = std::max(l->size, 1e-3f) / lineHeight;  // metres per atlas pixel
        // A first pass adds up the advances so that the text can be centred. It must skip the same
        // characters as the drawing loop, or the label would sit off centre.
        float width = 0;
        for (unsigned char ch : l->text)
            if (ch < 128 && glyphs[ch].present) width += glyphs[ch].advance;
        // Puts the pen at the left end of the baseline. With an ascender of 38 and a line of 50
        // pixels the baseline is 38 - 25 = 13 pixels below the label's position, which centres the
        // line on it.
        Vec3 pen = l->transform().position() - right * (width * 0.5f * scale) - up * ((ascender - lineHeight * 0.5f) * scale);
        for (unsigned char ch : l->text) {
            if (ch >= 128 || !glyphs[ch].present) continue;  // UTF-8 beyond ASCII is not in the label atlas
            const Glyph& g = glyphs[ch];
            // A space has no bitmap: it gets no quad but still moves the pen on.
            if (g.w > 0 && g.h > 0) {
                float hw = g.w * 0.5f * scale, hh = g.h * 0.5f * scale;
                // The bearings give the bitmap's left edge and its top above the baseline, so half
                // the width is added and half the height taken away to reach its centre.
                Vec3 centre = pen + right * ((g.left + g.w * 0.5f) * scale) + up * ((g.top - g.h * 0.5f) * scale);
                float u0 = static_cast<float>(g.x) / kAtlasWidth, u1 = static_cast<float>(g.x + g.w) / kAtlasWidth;
                // Atlas rows run downward, so vTop is the smaller value. addQuad wants the lower
                // corners first and therefore gets vBottom as v0.
                float vTop = static_cast<float>(g.y) / kAtlasHeight, vBottom = static_cast<float>(g.y + g.h) / kAtlasHeight;
                if (l->outline.a > 0 && l->color.a > 0) {
                    // The stroke: the glyph again in the outline colour, shifted round it, under the letter.
                    Color oc = l->outline;
                    // The outline fades along with the letter instead of staying behind as an
                    // empty shape.
                    oc.a *= l->color.a;
                    // outlineWidth is a share of the label's size, so the stroke scales with the
                    // text: 0.05 of a size of 2 is 0.1 m.
                    const float w = l->outlineWidth * l->size;
                    // The sine and cosine of 45 degrees; the slanted copies end up as far from the
                    // letter as the straight ones.
                    constexpr float kDiagonal = 0.7071f;
                    const float around[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal},
                                                {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}};
                    for (const auto& d : around)
                        addQuad(centre + right * (d[0] * w) + up * (d[1] * w), right * hw, up * hh, u0, vBottom, u1, vTop, kKindGlyph, oc);
                    glyphQuads += 8;
                }
                addQuad(centre, right * hw, up * hh, u0, vBottom, u1, vTop, kKindGlyph, l->color);
                ++glyphQuads;
            }
            pen += right * (g.advance * scale);
        }
    }
}

void GlRenderer::Impl::drawMeshes(const Mat4& vp, const Light* light, float threshold, bool upload, bool coarse) {
    // A scene without a light gets a white one from above at a slant, so its meshes keep their
    // shading.
    Vec3 dir = light ? light->direction().normalized() : Vec3{0.3f, -1, 0.4f}.normalized();
    Color lc = light ? light->color : Color{1, 1, 1, 1};
    float li = light ? std::max(light->intensity, 0.0f) : 1.0f;
    glActiveTexture(GL_TEXTURE0);
    // Bound once for the whole loop, on unit 0, which the uMarks sampler is pointed at below.
    glBindTexture(GL_TEXTURE_2D, marks);
    for (int i = 0; i < kMeshCount; ++i) {
        const std::vector<float>& data = instanceData[static_cast<size_t>(i)];
        if (data.empty()) continue;
        GpuMesh& g = meshes[static_cast<size_t>(i)];
        const bool useCoarse = coarse && g.coarseVao;
        glBindVertexArray(useCoarse ? g.coarseVao : g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.instances);
        auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(float));
        if (upload) {
            // Grows to at least double, so a slowly filling scene seldom reallocates: a buffer of
            // 1000 bytes asked for 1200 becomes 2000. It never shrinks while the context lives.
            if (bytes > g.instanceBytes) {
                g.instanceBytes = std::max(bytes, g.instanceBytes * 2);
                glBufferData(GL_ARRAY_BUFFER, g.instanceBytes, nullptr, GL_DYNAMIC_DRAW);
            }
            // GL takes its copy during this call, so the vector can be refilled next frame while
            // the drawing is still under way.
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
        }
        // Picks the index into lits, and with it the value LOOK was compiled with; meshes not
        // listed use look 0. A new look also needs kLooks raised.
        int look = 0;
        switch (static_cast<PrimitiveMesh>(i)) {
            case PrimitiveMesh::Plane: look = 1; break;
            case PrimitiveMesh::Box:
            case PrimitiveMesh::RoundedCube: look = 2; break;
            case PrimitiveMesh::Torus: look = 3; break;
            case PrimitiveMesh::Cylinder: look = 4; break;
            case PrimitiveMesh::Quad: look = 5; break;
            default: break;
        }
        const LitProgram& l = lits[static_cast<size_t>(look)];
        glUseProgram(l.id);
        glUniformMatrix4fv(l.viewProj, 1, GL_FALSE, vp.data());
        glUniform3f(l.lightDir, dir.x, dir.y, dir.z);
        glUniform3f(l.lightColor, lc.r * li, lc.g * li, lc.b * li);
        glUniform3f(l.ambient, kAmbient, kAmbient, kAmbient * 1.08f);
        glUniform1f(l.threshold, threshold);
        glUniform3f(l.eye, eye.x, eye.y, eye.z);
        glUniform1f(l.time, time);
        // Looks that do not use the sky skip this work. One location stands for all three, as they
        // are used together.
        if (l.skyHorizon >= 0) {
            const Color z = zenithOf(clear);
            glUniform3f(l.skyHorizon, clear.r, clear.g, clear.b);
            glUniform3f(l.skyZenith, z.r, z.g, z.b);
            glUniform1f(l.invHeight, 1.0f / std::max(viewportHeight, 1.0f));
        }
        if (l.marks >= 0) {
            glUniform1i(l.marks, 0);
            glUniform1f(l.markTiles, static_cast<float>(kMarkTiles));
        }
        // For example, 60 floats are 3 instances.
        auto count = static_cast<GLsizei>(data.size() / kInstanceFloats);
        glDrawElementsInstanced(GL_TRIANGLES, useCoarse ? g.coarseIndexCount : g.indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++sceneDrawCalls;
        // Counted in the uploading pass alone, so an object that is drawn again for the glow is
        // not counted twice; draw calls are counted in both.
        if (upload) instances += count;
    }
}

void GlRenderer::Impl::drawSky(Color horizon) {
    // Needs the depth test with GL_LEQUAL, which render sets: the sky's depth equals the cleared
    // depth, and a strict comparison would reject it everywhere.
    glUseProgram(sky);
    glDisable(GL_CULL_FACE);
    // The camera's clear colour at the horizon, a deeper shade of it overhead.
    const Color z = zenithOf(horizon);
    glUniform3f(skyHorizon, horizon.r, horizon.g, horizon.b);
    glUniform3f(skyZenith, z.r, z.g, z.b);
    // No vertex buffer is read, so the vertex shader has to place the three corners by itself.
    glBindVertexArray(emptyVao);
    // The sky need not record a depth, as it is behind everything. Writing is switched on again
    // below because clearing the depth buffer obeys this mask.
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++sceneDrawCalls;
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::drawSprites(const Mat4& vp, bool upload) {
    // Returns before any state is changed, so callers cannot count on culling being off
    // afterwards.
    if (sprites.empty()) return;
    glUseProgram(sprite);
    glUniformMatrix4fv(spriteViewProj, 1, GL_FALSE, vp.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glUniform1i(spriteAtlas, 0);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    auto bytes = static_cast<GLsizeiptr>(sprites.size() * sizeof(float));
    if (upload) {
        if (bytes > spriteBytes) {
            spriteBytes = std::max(bytes, spriteBytes * 2);
            glBufferData(GL_ARRAY_BUFFER, spriteBytes, nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, sprites.data());
    }
    // Shadow quads lie flat and the others face the camera, so the two need not wind the same way.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blends over; the glow target keeps its own alpha so the composite reads it unchanged.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // The depth test stays as the caller set it, so meshes hide sprites behind them, but sprites
    // do not block one another.
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size() / kSpriteFloats));
    ++sceneDrawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// The caller has already bound the program, the source texture and emptyVao. The source must not
// be into's own texture, as reading what is being drawn is undefined in GL.
void GlRenderer::Impl::fullscreen(const Target& into) {
    glBindFramebuffer(GL_FRAMEBUFFER, into.fbo);
    glViewport(0, 0, into.w, into.h);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++sceneDrawCalls;
}

// The glow of meshes and glowing sprites drawn at quarter size, blurred both ways there with widely
// spread taps (a soft halo of about 20 pixels for few reads). The first blur pass reads what the glow
// pass drew, so it waits for that pass to be rasterised: drawn after the window's scene, that wait
// overlaps the window's own rasterisation on a software renderer (llvmpipe's threads fill the window
// while the game thread sets up the glow), which costs less than the window's store and reload.
void GlRenderer::Impl::glowPasses(const Mat4& vp, const Light* light, const BloomVolume& bloom, bool upload) {
    glBindFramebuffer(GL_FRAMEBUFFER, glowFbo);
    glViewport(0, 0, quarterA.w, quarterA.h);
    viewportHeight = static_cast<float>(quarterA.h);
    const float black[] = {0, 0, 0, 1};
    // Clears draw buffer 1, the one this framebuffer writes. glClear would use the current clear
    // colour, which render sets to the camera's for the window.
    glClearBufferfv(GL_COLOR, 1, black);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    drawMeshes(vp, light, std::clamp(bloom.threshold, 0.0f, 1.0f), upload, true);
    drawSprites(vp, upload);

    // Set again because drawSprites may have returned early, leaving culling on from the mesh
    // pass.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glActiveTexture(GL_TEXTURE0);
    constexpr float kSpread = 1.5f;  // [quarter-size texels] between the blur's taps, 1 to 2
    glUseProgram(blur);
    glUniform1i(blurSource, 0);
    // The step is in texture coordinates: at a width of 320 it is 1.5 / 320, about 0.0047. The
    // other axis is 0, so this pass blurs sideways only.
    glUniform2f(blurStep, kSpread / static_cast<float>(quarterA.w), 0);
    glBindTexture(GL_TEXTURE_2D, quarterA.texture);
    fullscreen(quarterB);
    // The second pass blurs sideways-blurred glow up and down and puts it back in quarterA, where
    // compositeGlow reads it.
    glUniform2f(blurStep, 0, kSpread / static_cast<float>(quarterA.h));
    glBindTexture(GL_TEXTURE_2D, quarterB.texture);
    fullscreen(quarterA);
}

// The blurred glow laid over the finished picture of the window.
void GlRenderer::Impl::compositeGlow(const BloomVolume& bloom) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glActiveTexture(GL_TEXTURE0);
    // Screen blending (glow + picture x (1 - glow)) gives strong glows a soft shoulder instead of a
    // hard clip, without reading the picture back.
    glUseProgram(composite);
    glUniform1i(compBloom, 0);
    glUniform1f(compIntensity, std::clamp(bloom.intensity, 0.0f, 4.0f));
    glBindTexture(GL_TEXTURE_2D, quarterA.texture);
    glEnable(GL_BLEND);
    // For example, a glow of 0.5 over a picture of 0.8 gives 0.5 + 0.8 x 0.5 = 0.9, where plain
    // adding would clip at 1. The window's alpha is left as it was.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++sceneDrawCalls;
    glDisable(GL_BLEND);
}

void GlRenderer::render(Scene& scene) {
    Impl& m = *impl_;
    m.drawCalls = m.sceneDrawCalls = m.instances = 0;
    m.bloomUsed = false;
    if (!m.ready) return;
    int w = static_cast<int>(m.framebuffer.x), h = static_cast<int>(m.framebuffer.y);
    // A minimised window can have no area; stopping here also avoids dividing by a height of 0 for
    // the aspect.
    if (w <= 0 || h <= 0) return;

    const Light* light = nullptr;
    const BloomVolume* bloom = nullptr;
    m.gather(scene, light, bloom);
    const Camera* camera = mainCamera(scene);
    // ensureTargets comes last, so a scene without bloom or a camera allocates no targets. If they
    // cannot be made, the frame is drawn without the glow.
    bool useBloom = bloom && camera && m.ensureTargets(w, h);

    // --- the 3D pass into the window, with bloom's quarter-size passes before or after it ---
    Mat4 vp{};
    if (camera) {
        vp = viewProjection(*camera, static_cast<float>(w) / static_cast<float>(h));
        m.buildSprites(*camera, scene.engine().clock().gameTime);
        m.eye = camera->gameObject().transform().position();
        m.clear = camera->clearColor;
        // Wraps each hour because a float loses fine steps as it grows, which would make the
        // animation jerky in long sessions.
        m.time = static_cast<float>(std::fmod(scene.engine().clock().gameTime, 3600.0));
    }
    // The overlay of the last frame may have changed any of this state. Masks and the scissor test
    // matter most here, because they limit clears as well as drawing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    // viewProjection shows outward faces clockwise, the opposite of GL's default front.
    glFrontFace(GL_CW);
    const bool glowFirst = useBloom && m.glowFirst;
    if (glowFirst) m.glowPasses(vp, light, *bloom, true);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // Set once more for the window's own clear, whichever passes have run before it.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    Color clear = camera ? camera->clearColor : Color{0, 0, 0, 1};
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        m.viewportHeight = static_cast<float>(h);
        // A glow pass drawn first has uploaded this frame's instances and sprites already.
        m.drawMeshes(vp, light, bloom ? std::clamp(bloom->threshold, 0.0f, 1.0f) : kGlowThreshold, !glowFirst);
        // The sky has to come before the sprites: they write no depth, so a sky drawn later would
        // paint over those with no mesh behind them.
        m.drawSky(clear);
        m.drawSprites(vp, !glowFirst);
        if (useBloom) {
            if (!glowFirst) {
                // Passes false because the window's pass has just uploaded the data. The glow
                // leaves its own framebuffer and viewport set, so the window's are put back before
                // the composite.
                m.glowPasses(vp, light, *bloom, false);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, w, h);
            }
            m.compositeGlow(*bloom);
            m.bloomUsed = true;
        }
    }
    // Hands the overlay the window's framebuffer with depth test, culling and blending off.
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m.drawCalls = m.sceneDrawCalls;

    // --- the overlay (UI), straight into the window ---
    if (m.overlay) m.drawCalls += m.overlay(scene, m.framebuffer);
}

bool GlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    const Impl& m = *impl_;
    if (!m.ready) return false;
    width = static_cast<int>(m.framebuffer.x), height = static_cast<int>(m.framebuffer.y);
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Reads the back buffer, whose content is undefined after a swap, so the call belongs between
    // render and the swap.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // An error left over from an earlier GL call also ends up here. rgba has not been touched yet,
    // though width and height have been set.
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    // GL's first row is the bottom one and images start at the top, so rows are copied in reverse:
    // with a height of 720, output row 0 comes from raw row 719.
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
    return true;
}

bool GlRenderer::saveScreenshot(const std::string& path, std::string& error) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) {
        error = "no frame to read";
        return false;
    }
    // Starts at index 3 and steps by 4 to reach each pixel's alpha; a viewer would otherwise show
    // parts of the picture as see-through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no use for alpha
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
