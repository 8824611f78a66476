/*
 * Holds the GLSL text for each drawing pass and joins it to the version line its context needs.
 * The sources carry no version line of their own, so each has to pass through withVersion before
 * it is compiled. The lit and sprite shaders write the picture to output 0 and the light that
 * should bleed to output 1; the blur and composite shaders turn a glow texture into bloom over the
 * picture. The two lit stages must be built with the same LOOK, since it decides which values pass
 * between them.
 */
#include "platform/render/Shader.h"

namespace engine::shaders {

// Builds one complete source in the order GLSL demands: the version directive must precede
// everything but blanks and comments, so neither defines nor body may bring their own.
std::string withVersion(bool gles, std::string_view body, std::string_view defines) {
    // GLSL ES gives fragment shaders no default float precision, so without these lines their
    // float variables would not compile. High precision also keeps world positions and the growing
    // game time exact enough for thin lines and animation.
    std::string s = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n"
                         : "#version 330 core\n";
    // Defines go ahead of the body because the preprocessor settles each #if as it reaches it.
    // Every body here opens with a line break, so a last define without one is still ended
    // properly.
    s += defines;
    s += body;
    return s;
}

// Locations 0 to 2 follow the eight-float vertex of MeshData; 3 to 8 hold per-instance values. The
// rotate function expects a unit quaternion: (0, 0.707, 0, 0.707) turns (1, 0, 0) into (0, 0, -1).
// Normals are divided by the scale to stay perpendicular: under scale (2, 1, 1), normal (1, 1, 0)
// becomes (0.5, 1, 0), still square to the stretched edge (2, -1, 0). Their length changes, so the
// fragment stage normalises them. vLocal stays unscaled, so patterns grow with the object.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 iPosition;
layout(location = 4) in vec3 iScale;
layout(location = 5) in vec4 iRotation;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
layout(location = 8) in vec2 iLook;  // the material's pattern and shine
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vEmission;
// Only what the look (LOOK, as in the fragment shader) reads: every output is interpolated per pixel.
#if LOOK == 1
out vec2 vUv;
out vec2 vScale;
#else
flat out vec2 vLook;
#endif
#if LOOK >= 2 && LOOK <= 4
out vec3 vLocal;
#endif
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vWorld = iPosition + rotate(iRotation, aPosition * iScale);
    // Scaling stretches positions and squeezes normals; a zero scale keeps the unscaled normal.
    vec3 s = vec3(iScale.x != 0.0 ? iScale.x : 1.0, iScale.y != 0.0 ? iScale.y : 1.0, iScale.z != 0.0 ? iScale.z : 1.0);
    vNormal = rotate(iRotation, aNormal / s);
    vColor = iColor;
    vEmission = iEmission.rgb;
#if LOOK == 1
    vUv = aUv;
    vScale = abs(iScale.xz);
#else
    vLook = iLook;
#endif
#if LOOK >= 2 && LOOK <= 4
    vLocal = aPosition;
#endif
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// Each LOOK block adjusts albedo and emission first, then the shared lighting uses them. Pattern
// tests run from the highest bound down in the cube look: 20 and up must be caught before 7 and
// up. Ring patterns 11 to 14 give 1 to 4 arcs. Glow is taken before the colour is clamped, so it
// can exceed 1. With a threshold of 1, a channel lit to 1.2 is 0.2 over and adds 0.2 * 0.5 = 0.1;
// from 0.4 over, the excess counts in full. Fog removes glow too, or distant scenery would bloom
// through the sky colour.
const char* const kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vEmission;
#if LOOK == 1
in vec2 vUv;
in vec2 vScale;
#else
flat in vec2 vLook;
#endif
#if LOOK >= 2 && LOOK <= 4
in vec3 vLocal;
#endif
uniform vec3 uLightDirection;  // where the light travels
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uEye;             // the camera, for highlights and rims
uniform float uTime;           // [s] of game time
uniform float uGlowThreshold;
uniform vec3 uSkyHorizon;      // the sky's colours at the bottom and the top of the screen (the sky
uniform vec3 uSkyZenith;       // pass's gradient), which far scenery fades into where it is drawn
uniform float uInvHeight;      // 1 / the viewport's height in pixels
// LOOK, defined before this source, picks the surface: 1 floor, 2 cube, 3 ring, 4 pad, 5 the far ground
// under the arena (matt: no highlight, no rim, as it covers much of the screen), 0 plain. Each
// is its own program: a software rasteriser runs both sides of a branch, so unused looks would cost.
layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oGlow;
const float kTau = 6.2831853;
#if LOOK == 2
// The cubes' face marks, one tile per pattern side by side (see the renderer's mark atlas): 1 on the mark.
uniform sampler2D uMarks;
uniform float uMarkTiles;
float faceMark(int kind, vec2 f) {
    vec2 t = clamp(f + 0.5, vec2(0.02), vec2(0.98));
    return texture(uMarks, vec2((clamp(float(kind), 0.0, uMarkTiles - 1.0) + t.x) / uMarkTiles, t.y)).r;
}
#endif
void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = vColor.rgb;
    vec3 emission = vEmission;
#if LOOK != 1
    int pattern = int(vLook.x + 0.5);
    float shine = vLook.y;
    float rimAmount = 0.22;
#endif
#if LOOK == 1
    {
        // One-metre lines, a pixel or so wide at any distance, faded out where they would shimmer.
        vec2 w = max(fwidth(vWorld.xz), vec2(1e-4));
        vec2 g = abs(fract(vWorld.xz - 0.5) - 0.5) / w;
        float line = (1.0 - min(min(g.x, g.y), 1.0)) * clamp(1.5 - max(w.x, w.y) * 4.0, 0.0, 1.0);
        albedo *= 1.0 - 0.14 * line;
        // The arena's rim: a darker band and a glowing line along the floor's edges.
        vec2 e = min(vUv, 1.0 - vUv) * vScale;
        float edge = min(e.x, e.y);
        albedo *= 1.0 - 0.4 * (1.0 - smoothstep(0.0, 0.9, edge));
        float glowLine = 1.0 - smoothstep(0.08, 0.22, abs(edge - 0.3));
        emission += mix(vec3(0.3, 0.85, 1.0), albedo * 1.6, 0.3) * glowLine;
    }
#elif LOOK == 2
    {
        // Bevelled cubes: a bright lip along every edge, a groove inset from it, and the type's mark.
        vec3 q = abs(vLocal);
        vec2 f = q.x >= q.y && q.x >= q.z ? vLocal.yz : (q.y >= q.z ? vLocal.xz : vLocal.xy);
        float d = 0.5 - max(abs(f.x), abs(f.y));
        float lip = 1.0 - smoothstep(0.0, 0.05, d);
        float groove = 1.0 - smoothstep(0.0, 0.018, abs(d - 0.1));
        float mark = faceMark(pattern, f);
        if (pattern >= 20) {
            // Scenery blocks: plain faces, as a bevel sized to the block would be metres wide.
            lip = 0.0;
        } else if (pattern >= 7) {
            // The dark types: black glass lit from inside, their cracks pulsing like a heartbeat.
            float beat = 0.65 + 0.35 * sin(uTime * 4.0 + vWorld.x);
            emission += vEmission * (2.2 * mark * beat + 0.9 * groove);
            rimAmount = 0.6;
        } else {
            albedo *= (1.0 - 0.42 * mark) * (1.0 - 0.45 * groove);
        }
        albedo = mix(albedo, albedo * 1.3 + 0.1, lip);
    }
#elif LOOK == 3
    {
        // Rings glow on the run: the long ring in three slow bands, the short ring in quick dashes the
        // other way, a hostile ring in as many bright arcs as its level.
        float turn = atan(vLocal.z, vLocal.x) / kTau;
        float glow = 1.0;
        if (pattern == 9) {
            float b = 0.5 + 0.5 * sin((turn * 3.0 - uTime * 0.7) * kTau);
            glow = 0.55 + 1.1 * b * b;
        } else if (pattern == 10) {
            float dash = step(0.5, fract(turn * 8.0 + uTime * 1.6));
            glow = (0.45 + 1.1 * dash) * (0.85 + 0.15 * sin(uTime * 14.0));
        } else if (pattern >= 11 && pattern <= 14) {
            float level = float(pattern - 10);
            float seg = fract(turn * level + uTime * 0.15);
            glow = 0.3 + 1.3 * smoothstep(0.0, 0.04, seg) * (1.0 - smoothstep(0.5, 0.56, seg));
        }
        // The body stays dim so the glow carries the picture; the brightest part burns white.
        emission *= glow;
        albedo *= 0.2 + 0.35 * min(glow, 1.0);
        emission += vec3(0.5) * max(glow - 1.0, 0.0);
    }
#elif LOOK == 4
    if (pattern == 16) {
        // Pads: a glowing lip and ripples running out over the top.
        float r = length(vLocal.xz) * 2.0;
        float top = step(0.45, vLocal.y);
        float lip = smoothstep(0.82, 0.95, r);
        float ripple = smoothstep(0.8, 0.95, fract(r * 2.5 - uTime * 0.6)) * (1.0 - lip);
        emission *= 1.0 + top * (1.8 * lip + 1.2 * ripple);
        albedo *= 1.0 - top * 0.45 * (1.0 - max(lip, ripple));
    }
#endif
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    // A sky-and-ground ambient keeps faces turned away from the sun readable.
    vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
#if LOOK == 1 || LOOK == 5
    vec3 lit = albedo * (ambient + uLightColor * diffuse) + emission;
#else
    vec3 v = normalize(uEye - vWorld);
    vec3 h = normalize(v - uLightDirection);
    // Powers by multiplication: cheaper than pow() on a software rasteriser.
    float c = max(dot(n, h), 0.0), c2 = c * c, c4 = c2 * c2, c8 = c4 * c4, c32 = c8 * c8 * c8 * c8;
    float spec = c32 * c8 * shine;
    float f = 1.0 - max(dot(n, v), 0.0);
    float rim = f * f * f * rimAmount;
    vec3 lit = albedo * (ambient + uLightColor * diffuse) + uLightColor * spec + emission +
               rim * (vec3(0.22, 0.26, 0.34) + vEmission * 1.5);
#endif
    // Light past the threshold glows with a soft knee (squared), so a broadly lit surface just over it
    // adds almost nothing and only highlights and truly bright parts bleed; a floor glows only where it
    // emits (its rim line): its diffuse light spread over half the screen would wash it out.
    vec3 over = max(lit - vec3(uGlowThreshold), vec3(0.0));
#if LOOK == 1
    vec3 glow = emission;
#else
    vec3 glow = emission + over * min(over * 2.5, vec3(1.0));
    // Far scenery fades into the sky; nothing of the game stands that far from the camera.
    float fog = smoothstep(45.0, 130.0, length(uEye - vWorld));
    lit = mix(lit, mix(uSkyHorizon, uSkyZenith, gl_FragCoord.y * uInvHeight), fog);
    glow *= 1.0 - fog;
#endif
    oColor = vec4(min(lit, vec3(1.0)), 1.0);
    oGlow = vec4(glow, 1.0);
}
)";

// Positions arrive in world space, already turned to the camera, so only the view-projection is
// applied. The kind is interpolated like the coordinates, so all corners of a quad must carry the
// same one.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aUvKind;  // texture coordinate, then 0 glyph / 1 soft disc / 2 glowing disc
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vUvKind;
out vec4 vColor;
void main() {
    vUvKind = aUvKind;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Discs need no texture: the squared falloff is 1 at the centre, 0.75 * 0.75 = 0.5625 halfway out
// and 0 from the rim to the quad's corners. Kinds are told apart at 0.5 and 1.5 to tolerate
// interpolation error. Pixels under about one 8-bit step of alpha are dropped.
const char* const kSpriteFragment = R"(
in vec3 vUvKind;
in vec4 vColor;
uniform sampler2D uAtlas;
layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oGlow;
void main() {
    float a;
    if (vUvKind.z < 0.5) {
        a = texture(uAtlas, vUvKind.xy).r;
    } else {
        vec2 d = vUvKind.xy * 2.0 - 1.0;
        a = clamp(1.0 - dot(d, d), 0.0, 1.0);
        a *= a;
    }
    a *= vColor.a;
    if (a < 0.004) discard;
    oColor = vec4(vColor.rgb, a);
    oGlow = vec4(vUvKind.z > 1.5 ? vColor.rgb : vec3(0.0), a);
}
)";

// Draw three vertices without attributes: ids 0, 1 and 2 give p = (0, 0), (2, 0) and (0, 2), a
// triangle reaching past the screen whose visible part has vUv from 0 to 1.
const char* const kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Blurs along one axis, so a full blur takes two passes with uStep turned between them. The source
// needs linear filtering: offset 1.3846 reads texels 1 and 2 together, weighted about 0.615 to
// 0.385. The weights, 0.2270 + 2 * (0.3162 + 0.0703), sum to 1, which preserves brightness.
const char* const kBlurFragment = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;  // one texel along the blur direction
out vec4 oColor;
void main() {
    // Nine Gaussian taps folded into five bilinear reads.
    vec3 c = texture(uSource, vUv).rgb * 0.2270270270;
    c += (texture(uSource, vUv + uStep * 1.3846153846).rgb + texture(uSource, vUv - uStep * 1.3846153846).rgb) * 0.3162162162;
    c += (texture(uSource, vUv + uStep * 3.2307692308).rgb + texture(uSource, vUv - uStep * 3.2307692308).rgb) * 0.0702702703;
    oColor = vec4(c, 1.0);
}
)";

// The caller's blend state does the screen: bloom 0.35 over a picture value of 0.6 gives 0.35 +
// 0.6 * 0.65 = 0.74. The cap at 1 keeps the picture's factor, one minus bloom, from turning
// negative.
const char* const kCompositeFragment = R"(
in vec2 vUv;
uniform sampler2D uBloom;
uniform float uIntensity;
out vec4 oColor;
void main() {
    // Blended over the picture as a screen: the picture itself is never read here, and where there
    // is no glow nothing is written.
    vec3 bloom = min(texture(uBloom, vUv).rgb * (1.4 * uIntensity), vec3(1.0));
    if (max(bloom.r, max(bloom.g, bloom.b)) < 0.004) discard;
    oColor = vec4(bloom, 1.0);
}
)";

// Depth lands exactly on 1, so against a buffer cleared to 1 the depth test must accept equal
// values. The upper corner has p.y = 2 and overshoots the zenith colour on purpose, making the
// screen's top edge, p.y = 1, exactly uZenith.
const char* const kSkyVertex = R"(
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec3 vColor;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    // The gradient runs from the horizon colour at the bottom of the screen to the zenith colour at its
    // top; worked out at the corners of the triangle, so the pixels only interpolate it.
    vColor = mix(uHorizon, uZenith, p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// Clamping waits until here because the overshooting corner may leave 0 to 1: horizon 0.8 and
// zenith 0.2 give -0.4 there. Clamped in the vertex stage, it would bend the whole gradient.
const char* const kSkyFragment = R"(
in vec3 vColor;
out vec4 oColor;
void main() {
    oColor = vec4(clamp(vColor, 0.0, 1.0), 1.0);
}
)";

}  // namespace engine::shaders
