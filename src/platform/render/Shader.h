// The GLSL sources of the 3D renderer (lit meshes, sprites, bloom passes) written once in the subset
// that GLSL 3.30 core and GLSL ES 3.00 share, and the version line that makes them one or the other.
// The GL renderer compiles them at start; tests read them without a context.
#pragma once

#include <string>
#include <string_view>

namespace engine::shaders {

// "#version 330 core" for desktop GL, "#version 300 es" plus default precisions for GL ES, then the
// defines (whole "#define" lines), then body.
std::string withVersion(bool gles, std::string_view body, std::string_view defines = "");

extern const char* const kLitVertex;       // instanced meshes: one instance per Renderer
extern const char* const kLitFragment;     // colour and glow targets; floor grid and edges, bevelled patterned cubes, running ring glow
extern const char* const kSpriteVertex;    // camera-facing quads built on the CPU
extern const char* const kSpriteFragment;  // glyphs (atlas alpha) and soft discs (shadows, particles)
extern const char* const kFullscreenVertex;
extern const char* const kBlurFragment;
extern const char* const kCompositeFragment;
extern const char* const kSkyVertex;       // a full-screen triangle on the far plane
extern const char* const kSkyFragment;     // the gradient behind the arena

}  // namespace engine::shaders
