// The 3D renderer: draws the scene's Renderers as lit, instanced primitive meshes through the main
// camera, with blob shadows, a floor grid, particle bursts, camera-facing world labels and, while a
// BloomVolume is active, a bloom post-effect; then hands the frame to an overlay (the UI).
// The desktop loop (and render tests) own one on the window's GL context and add it to the Engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/math/Math.h"

namespace engine {

class GlRenderer : public EngineSystem {
public:
    using ProcLoader = void* (*)(const char* name);
    // Draws over the finished 3D frame into a framebuffer of this size; returns the GL draw calls made.
    using Overlay = std::function<int(Scene& scene, Vec2 framebufferSize)>;

    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs the context current. gles picks the "#version 300 es" shaders. False, with the reason, when
    // GL functions, shaders or buffers cannot be made; render() then only clears (or does nothing).
    bool init(bool gles, ProcLoader loader, std::string& error);
    // Frees the GL objects; needs the same context current. Safe twice or without init().
    void shutdown();
    // The context init() ran in is gone and a new one is current (a phone took it away in the
    // background): every GL object (shaders, buffers, vertex arrays, the label atlas, the bloom's
    // targets) is made again in the new one, with the loader and API init() had; the old names are
    // dropped unfreed, since they belong to no context now. The next frame is the same picture.
    bool contextReplaced(std::string& error);
    bool ready() const;

    void setFramebufferSize(Vec2 pixels);
    void setOverlay(Overlay overlay);
    // Where the bloom's quarter-size passes go in the frame; the picture is the same either way. GL ES
    // (tile-based phone GPUs) draws them first, so the window is drawn in one go and never stored and
    // reloaded mid-frame; desktop GL draws them after the scene, where a software rasteriser works on
    // them while its threads still fill the window, instead of waiting for the glow before the scene.
    void setGlowBeforeScene(bool first);
    bool glowBeforeScene() const;

    void render(Scene& scene) override;

    // --- the last frame, counted from what was drawn ---
    int drawCalls() const;       // GL draw calls, 3D passes and overlay together
    int sceneDrawCalls() const;  // GL draw calls of the 3D passes alone
    int instancesDrawn() const;  // mesh instances (one per visible Renderer)
    bool bloomUsed() const;
    int labelGlyphs() const;     // glyph quads of world labels
    int particlesDrawn() const;

    // The last frame from the window's framebuffer: RGBA, rows from the top. False without a frame.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool saveScreenshot(const std::string& path, std::string& error) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
