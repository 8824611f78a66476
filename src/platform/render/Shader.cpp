#include "platform/render/Shader.h"

namespace engine::shaders {

std::string withVersion(bool gles, std::string_view body) {
    std::string s = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n"
                         : "#version 330 core\n";
    s += body;
    return s;
}

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 iPosition;
layout(location = 4) in vec3 iScale;
layout(location = 5) in vec4 iRotation;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vEmission;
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
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

const char* const kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uLightDirection;  // where the light travels
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbient;
uniform float uGlowThreshold;
uniform int uGrid;
layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oGlow;
void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = vColor.rgb;
    if (uGrid == 1) {
        // One-metre lines, a pixel or so wide at any distance, faded out where they would shimmer.
        vec2 w = max(fwidth(vWorld.xz), vec2(1e-4));
        vec2 g = abs(fract(vWorld.xz - 0.5) - 0.5) / w;
        float line = (1.0 - min(min(g.x, g.y), 1.0)) * clamp(1.5 - max(w.x, w.y) * 4.0, 0.0, 1.0);
        albedo *= 1.0 - 0.14 * line;
    }
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    // A sky-and-ground ambient keeps faces turned away from the sun readable.
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    vec3 lit = albedo * (ambient + uLightColor * diffuse) + vEmission;
    oColor = vec4(min(lit, vec3(1.0)), 1.0);
    oGlow = vec4(vEmission + max(lit - vec3(uGlowThreshold), vec3(0.0)), 1.0);
}
)";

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

const char* const kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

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

}  // namespace engine::shaders
