// Draws the scene's retained UI (canvases, images, texts, buttons, shadows) over the 3D view with the
// GL context that is current, on desktop GL 3.3 core or GL ES 3.0, from a font atlas of the glyphs the game uses.
// The desktop renderer owns one, calls init() once its context exists, draw() after the 3D pass each frame
// and shutdown() before the context goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

class Scene;
class Text;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs a current context: gles picks the "#version 300 es" shaders, otherwise "#version 330 core".
    // The atlas starts with ASCII plus every character of every Text in the scenes and templates under
    // assetsDir ("" or a missing folder: ASCII only). False, with a logged reason, when the fonts or GL
    // objects cannot be made; draw() then does nothing.
    bool init(bool gles, const std::string& assetsDir = "assets");
    // Starts what init() does without a context (the shipped texts, reading the fonts, rasterising the
    // atlas) on a thread of its own and returns at once, so that it runs while the window opens; the
    // next init() with the same assetsDir waits for it and takes it. Call it before any ImGui context
    // exists (the atlas allocates through ImGui, which counts into the current context).
    void prepare(const std::string& assetsDir);
    // Draws every active Canvas of the scene (lower sortOrder first) into a framebuffer of this size in
    // pixels, laid out for uiScreen() (whose window has the framebuffer's shape) and scaled to it. Leaves blending on, depth test and culling
    // off, and the viewport at the full framebuffer.
    void draw(Scene& scene, Vec2 framebufferSize);
    // Frees the GL objects; needs the same context current. Safe to call twice or without init().
    void shutdown();
    // The context init() ran in is gone and a new one is current (a phone took it away in the
    // background): the shader, buffers and glyph atlas are made again in it (the atlas rasterised
    // anew from the fonts in memory, with every character it had). False, with a logged reason, when
    // that fails; draw() then does nothing.
    bool contextReplaced();

    bool ready() const;
    // GL draw calls issued by the last draw().
    int drawCalls() const;
    // Glyphs baked into the font atlas (regular and bold together, one per character each face can
    // draw), and its size in texels.
    int atlasGlyphCount() const;
    int atlasWidth() const;
    int atlasHeight() const;
    // How often the atlas was rebuilt because a text showed a character it lacked (not counting init).
    int atlasRebuilds() const;
    // The lines a text is drawn in, inside its own rect at its own size (zero-width spaces left out).
    // Empty before init().
    std::vector<std::string> linesOf(const Text& text) const;
    // Whether the atlas can draw this character in the regular or the bold face.
    bool hasGlyph(uint32_t codepoint, bool bold = false) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
