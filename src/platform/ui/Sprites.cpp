#include "platform/ui/Sprites.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Sprite shapes are laid out on a unit square (0,0 bottom-left, 1,1 top-right) mapped onto the icon square.
struct Square {
    Vec2 origin;
    float side;
    Vec2 at(float u, float v) const { return {origin.x + u * side, origin.y + v * side}; }
    float len(float f) const { return f * side; }
    PixelRect rect(float u0, float v0, float u1, float v1) const {
        return {origin.x + u0 * side, origin.y + v0 * side, (u1 - u0) * side, (v1 - v0) * side};
    }
};

void coin(const Square& s, Color t, ShapeSink& out) {
    out.fillCircle(s.at(0.5f, 0.5f), s.len(0.48f), mul(t, {0.80f, 0.55f, 0.08f, 1}));
    out.fillCircle(s.at(0.5f, 0.5f), s.len(0.40f), mul(t, {1.00f, 0.82f, 0.20f, 1}));
    out.fillRing(s.at(0.5f, 0.5f), s.len(0.33f), s.len(0.29f), mul(t, {0.85f, 0.62f, 0.10f, 1}));
    // A raised bar in the middle, the way coin icons read at small sizes.
    out.fillRect(s.rect(0.45f, 0.30f, 0.55f, 0.70f), mul(t, {0.85f, 0.62f, 0.10f, 1}), s.len(0.03f));
    out.fillCircle(s.at(0.36f, 0.64f), s.len(0.06f), mul(t, {1, 0.95f, 0.70f, 1}));
}

void bomb(const Square& s, Color t, ShapeSink& out) {
    out.line(s.at(0.62f, 0.70f), s.at(0.74f, 0.84f), s.len(0.06f), mul(t, {0.55f, 0.38f, 0.20f, 1}));
    out.fillRect(s.rect(0.52f, 0.62f, 0.68f, 0.76f), mul(t, {0.30f, 0.30f, 0.34f, 1}), s.len(0.02f));
    out.fillCircle(s.at(0.45f, 0.40f), s.len(0.36f), mul(t, {0.14f, 0.14f, 0.17f, 1}));
    out.fillCircle(s.at(0.34f, 0.52f), s.len(0.08f), mul(t, {0.45f, 0.45f, 0.52f, 1}));
    // The spark.
    const Vec2 c = s.at(0.78f, 0.88f);
    for (int k = 0; k < 4; ++k) {
        const float a = static_cast<float>(k) * 0.785398f;
        const Vec2 d{std::cos(a) * s.len(0.10f), std::sin(a) * s.len(0.10f)};
        out.line(c - d, c + d, s.len(0.035f), mul(t, {1.0f, 0.62f, 0.10f, 1}));
    }
    out.fillCircle(c, s.len(0.045f), mul(t, {1.0f, 0.95f, 0.55f, 1}));
}

void torus(const Square& s, Color t, ShapeSink& out) {
    out.fillRing(s.at(0.5f, 0.5f), s.len(0.47f), s.len(0.22f), mul(t, {0.25f, 0.70f, 1.0f, 1}));
    out.fillRing(s.at(0.5f, 0.5f), s.len(0.40f), s.len(0.30f), mul(t, {0.55f, 0.88f, 1.0f, 1}));
}

void pause(const Square& s, Color t, ShapeSink& out) {
    out.fillRect(s.rect(0.20f, 0.12f, 0.40f, 0.88f), t, s.len(0.04f));
    out.fillRect(s.rect(0.60f, 0.12f, 0.80f, 0.88f), t, s.len(0.04f));
}

void play(const Square& s, Color t, ShapeSink& out) {
    const Vec2 tri[3] = {s.at(0.22f, 0.10f), s.at(0.88f, 0.50f), s.at(0.22f, 0.90f)};
    out.fillConvex(tri, 3, t);
}

void heart(const Square& s, Color t, ShapeSink& out) {
    const Color red = mul(t, {0.92f, 0.16f, 0.22f, 1});
    out.fillCircle(s.at(0.30f, 0.64f), s.len(0.22f), red);
    out.fillCircle(s.at(0.70f, 0.64f), s.len(0.22f), red);
    // The lower point: tangent to both lobes, so the outline has no notch.
    const Vec2 body[4] = {s.at(0.5f, 0.06f), s.at(0.092f, 0.55f), s.at(0.5f, 0.64f), s.at(0.908f, 0.55f)};
    out.fillConvex(body, 4, red);
    out.fillCircle(s.at(0.26f, 0.70f), s.len(0.06f), mul(t, {1, 0.65f, 0.65f, 1}));
}

void firstAid(const Square& s, Color t, ShapeSink& out) {
    out.fillRect(s.rect(0.04f, 0.10f, 0.96f, 0.90f), mul(t, {0.96f, 0.96f, 0.96f, 1}), s.len(0.12f));
    const Color red = mul(t, {0.88f, 0.12f, 0.16f, 1});
    out.fillRect(s.rect(0.40f, 0.24f, 0.60f, 0.76f), red);
    out.fillRect(s.rect(0.24f, 0.40f, 0.76f, 0.60f), red);
}

void circle(const Square& s, Color t, ShapeSink& out) { out.fillCircle(s.at(0.5f, 0.5f), s.len(0.5f), t); }

void star(const Square& s, Color t, ShapeSink& out) {
    const Color gold = mul(t, {1.0f, 0.80f, 0.15f, 1});
    const Vec2 c = s.at(0.5f, 0.47f);
    Vec2 inner[5];
    for (int k = 0; k < 5; ++k) {
        const float a = 1.5707963f + 3.1415926f + static_cast<float>(k) * 1.2566371f;
        inner[k] = {c.x + std::cos(a) * s.len(0.19f), c.y + std::sin(a) * s.len(0.19f)};
    }
    out.fillConvex(inner, 5, gold);
    for (int k = 0; k < 5; ++k) {
        const float a = 1.5707963f + static_cast<float>(k) * 1.2566371f;
        const Vec2 tip{c.x + std::cos(a) * s.len(0.48f), c.y + std::sin(a) * s.len(0.48f)};
        // The two inner corners next to this tip are the ones half a step either side of it.
        const Vec2 spike[3] = {tip, inner[(k + 2) % 5], inner[(k + 3) % 5]};
        out.fillConvex(spike, 3, gold);
    }
}

void cross(const Square& s, Color t, ShapeSink& out) {
    out.line(s.at(0.18f, 0.18f), s.at(0.82f, 0.82f), s.len(0.16f), t);
    out.line(s.at(0.18f, 0.82f), s.at(0.82f, 0.18f), s.len(0.16f), t);
}

// An arc of a circle as short strokes, from angle a0 to a1 [rad, counter-clockwise from +x].
void arc(ShapeSink& out, Vec2 c, float radius, float a0, float a1, float thickness, Color col) {
    constexpr int kSteps = 10;
    Vec2 prev{c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius};
    for (int k = 1; k <= kSteps; ++k) {
        const float a = a0 + (a1 - a0) * static_cast<float>(k) / kSteps;
        const Vec2 p{c.x + std::cos(a) * radius, c.y + std::sin(a) * radius};
        out.line(prev, p, thickness, col);
        prev = p;
    }
}

// A loudspeaker with two sound waves.
void sound(const Square& s, Color t, ShapeSink& out) {
    out.fillRect(s.rect(0.08f, 0.36f, 0.26f, 0.64f), t, s.len(0.03f));
    const Vec2 cone[4] = {s.at(0.24f, 0.36f), s.at(0.50f, 0.14f), s.at(0.50f, 0.86f), s.at(0.24f, 0.64f)};
    out.fillConvex(cone, 4, t);
    arc(out, s.at(0.50f, 0.50f), s.len(0.17f), -0.85f, 0.85f, s.len(0.07f), t);
    arc(out, s.at(0.50f, 0.50f), s.len(0.33f), -0.85f, 0.85f, s.len(0.07f), t);
}

// Two quavers joined by a beam.
void music(const Square& s, Color t, ShapeSink& out) {
    out.fillCircle(s.at(0.27f, 0.22f), s.len(0.13f), t);
    out.fillCircle(s.at(0.73f, 0.30f), s.len(0.13f), t);
    out.fillRect(s.rect(0.33f, 0.22f, 0.41f, 0.84f), t);
    out.fillRect(s.rect(0.79f, 0.30f, 0.87f, 0.92f), t);
    const Vec2 beam[4] = {s.at(0.33f, 0.74f), s.at(0.87f, 0.82f), s.at(0.87f, 0.96f), s.at(0.33f, 0.88f)};
    out.fillConvex(beam, 4, t);
}

// A podium of three steps with a star over the highest.
void leaderboard(const Square& s, Color t, ShapeSink& out) {
    out.fillRect(s.rect(0.06f, 0.06f, 0.34f, 0.46f), mul(t, {0.80f, 0.84f, 0.92f, 1}), s.len(0.04f));
    out.fillRect(s.rect(0.36f, 0.06f, 0.64f, 0.62f), mul(t, {1.0f, 0.82f, 0.25f, 1}), s.len(0.04f));
    out.fillRect(s.rect(0.66f, 0.06f, 0.94f, 0.36f), mul(t, {0.88f, 0.58f, 0.32f, 1}), s.len(0.04f));
    star(Square{s.at(0.34f, 0.64f), s.len(0.32f)}, t, out);
}

void arrow(const Square& s, Color t, ShapeSink& out, bool right) {
    const auto at = [&](float u, float v) { return s.at(right ? u : 1.0f - u, v); };
    const Vec2 head[3] = {at(0.92f, 0.50f), at(0.50f, 0.88f), at(0.50f, 0.12f)};
    out.fillConvex(head, 3, t);
    const Vec2 shaft[4] = {at(0.10f, 0.38f), at(0.54f, 0.38f), at(0.54f, 0.62f), at(0.10f, 0.62f)};
    out.fillConvex(shaft, 4, t);
}
void arrowLeft(const Square& s, Color t, ShapeSink& out) { arrow(s, t, out, false); }
void arrowRight(const Square& s, Color t, ShapeSink& out) { arrow(s, t, out, true); }

// A circling arrow: a new run.
void restart(const Square& s, Color t, ShapeSink& out) {
    arc(out, s.at(0.5f, 0.5f), s.len(0.32f), 0.9f, 5.9f, s.len(0.12f), t);
    const Vec2 tip{s.at(0.5f, 0.5f).x + std::cos(0.9f) * s.len(0.32f), s.at(0.5f, 0.5f).y + std::sin(0.9f) * s.len(0.32f)};
    const Vec2 head[3] = {{tip.x - s.len(0.22f), tip.y + s.len(0.06f)}, {tip.x + s.len(0.10f), tip.y + s.len(0.22f)},
                          {tip.x + s.len(0.04f), tip.y - s.len(0.16f)}};
    out.fillConvex(head, 3, t);
}

// A phone between shake marks: vibration.
void vibration(const Square& s, Color t, ShapeSink& out) {
    out.fillRect(s.rect(0.32f, 0.08f, 0.68f, 0.92f), t, s.len(0.08f));
    out.fillRect(s.rect(0.37f, 0.18f, 0.63f, 0.80f), mul(t, {0.25f, 0.3f, 0.45f, 1}), s.len(0.03f));
    for (float side : {-1.0f, 1.0f}) {
        const float x = 0.5f + side * 0.30f, x2 = 0.5f + side * 0.42f;
        out.line(s.at(x, 0.30f), s.at(x, 0.70f), s.len(0.06f), t);
        out.line(s.at(x2, 0.38f), s.at(x2, 0.62f), s.len(0.06f), t);
    }
}

// A shield with a keyhole: privacy.
void privacy(const Square& s, Color t, ShapeSink& out) {
    const Vec2 shield[6] = {s.at(0.5f, 0.94f), s.at(0.86f, 0.80f), s.at(0.82f, 0.40f),
                            s.at(0.5f, 0.06f), s.at(0.18f, 0.40f), s.at(0.14f, 0.80f)};
    out.fillConvex(shield, 6, t);
    const Color hole = mul(t, {0.16f, 0.2f, 0.32f, 1});
    out.fillCircle(s.at(0.5f, 0.58f), s.len(0.10f), hole);
    const Vec2 slot[3] = {s.at(0.5f, 0.60f), s.at(0.58f, 0.30f), s.at(0.42f, 0.30f)};
    out.fillConvex(slot, 3, hole);
}

// A cog: the settings.
void gear(const Square& s, Color t, ShapeSink& out) {
    const Vec2 c = s.at(0.5f, 0.5f);
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 0.785398f;
        const Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
        const float r0 = s.len(0.28f), r1 = s.len(0.46f), w = s.len(0.09f);
        const Vec2 tooth[4] = {c + d * r0 - n * w, c + d * r1 - n * w * 0.8f, c + d * r1 + n * w * 0.8f, c + d * r0 + n * w};
        out.fillConvex(tooth, 4, t);
    }
    out.fillRing(c, s.len(0.36f), s.len(0.14f), t);
}

// An arrow pointing up: an upgrade.
void upgrade(const Square& s, Color t, ShapeSink& out) {
    const Vec2 head[3] = {s.at(0.5f, 0.94f), s.at(0.10f, 0.50f), s.at(0.90f, 0.50f)};
    out.fillConvex(head, 3, t);
    out.fillRect(s.rect(0.34f, 0.08f, 0.66f, 0.54f), t, s.len(0.04f));
}

// A trophy cup.
void trophy(const Square& s, Color t, ShapeSink& out) {
    const Color gold = mul(t, {1.0f, 0.80f, 0.18f, 1});
    const Vec2 cup[4] = {s.at(0.24f, 0.92f), s.at(0.76f, 0.92f), s.at(0.64f, 0.46f), s.at(0.36f, 0.46f)};
    out.fillConvex(cup, 4, gold);
    out.fillCircle(s.at(0.5f, 0.50f), s.len(0.16f), gold);
    arc(out, s.at(0.24f, 0.74f), s.len(0.12f), 1.57f, 4.71f, s.len(0.05f), gold);
    arc(out, s.at(0.76f, 0.74f), s.len(0.12f), -1.57f, 1.57f, s.len(0.05f), gold);
    out.fillRect(s.rect(0.45f, 0.22f, 0.55f, 0.40f), gold);
    out.fillRect(s.rect(0.28f, 0.08f, 0.72f, 0.22f), gold, s.len(0.03f));
}

// The remove-ads offers. The first: an ad on a screen (a play mark) struck out.
void noAds(const Square& s, Color t, ShapeSink& out) {
    out.fillRect(s.rect(0.06f, 0.20f, 0.94f, 0.84f), mul(t, {0.16f, 0.17f, 0.24f, 1}), s.len(0.08f));
    out.fillRect(s.rect(0.12f, 0.27f, 0.88f, 0.77f), mul(t, {0.30f, 0.55f, 0.85f, 1}), s.len(0.04f));
    out.fillRect(s.rect(0.38f, 0.10f, 0.62f, 0.20f), mul(t, {0.16f, 0.17f, 0.24f, 1}));
    out.fillRect(s.rect(0.26f, 0.06f, 0.74f, 0.11f), mul(t, {0.16f, 0.17f, 0.24f, 1}), s.len(0.02f));
    const Vec2 tri[3] = {s.at(0.42f, 0.38f), s.at(0.64f, 0.52f), s.at(0.42f, 0.66f)};
    out.fillConvex(tri, 3, mul(t, {1, 1, 1, 1}));
    const Color red = mul(t, {0.92f, 0.18f, 0.20f, 1});
    out.fillRing(s.at(0.5f, 0.52f), s.len(0.44f), s.len(0.36f), red);
    out.line(s.at(0.22f, 0.80f), s.at(0.78f, 0.24f), s.len(0.08f), red);
}

// The second: free coins at once, without an ad in between: a stack of coins and a lightning bolt.
void coinsAtOnce(const Square& s, Color t, ShapeSink& out) {
    const Color rim = mul(t, {0.80f, 0.55f, 0.08f, 1}), face = mul(t, {1.00f, 0.82f, 0.20f, 1});
    for (int k = 0; k < 4; ++k) {
        const float y = 0.10f + 0.09f * static_cast<float>(k);
        out.fillRect(s.rect(0.08f, y, 0.56f, y + 0.10f), rim, s.len(0.05f));
        out.fillRect(s.rect(0.10f, y + 0.05f, 0.54f, y + 0.09f), face, s.len(0.02f));
    }
    coin(Square{s.at(0.14f, 0.46f), s.len(0.40f)}, t, out);
    const Color bolt = mul(t, {1.0f, 0.95f, 0.45f, 1});
    const Vec2 upper[4] = {s.at(0.78f, 0.94f), s.at(0.60f, 0.56f), s.at(0.74f, 0.56f), s.at(0.90f, 0.94f)};
    const Vec2 lower[4] = {s.at(0.66f, 0.60f), s.at(0.92f, 0.60f), s.at(0.70f, 0.14f), s.at(0.74f, 0.50f)};
    out.fillConvex(upper, 4, bolt);
    out.fillConvex(lower, 4, bolt);
}

// The dark-500 cube's faces: glowing eyes and a mouth on the black cube, from calm to furious. Each
// mood only moves the brows and the mouth, so the change reads at a glance on a small cube.
struct Mood {
    float browTilt;   // how far the inner ends of the brows drop, in units of the square
    float mouthOpen;  // 0 a thin line, larger an open mouth
    float smile;      // > 0 the corners go up, < 0 down
};

void face(const Square& s, Color t, ShapeSink& out, const Mood& m) {
    const Color glow = mul(t, {1.0f, 0.32f, 0.12f, 1});
    const Color core = mul(t, {1.0f, 0.85f, 0.55f, 1});
    for (float x : {0.32f, 0.68f}) {
        out.fillCircle(s.at(x, 0.58f), s.len(0.11f), glow);
        out.fillCircle(s.at(x, 0.58f), s.len(0.05f), core);
    }
    // Brows: outer end level, inner end dropped by the mood.
    out.line(s.at(0.18f, 0.78f), s.at(0.44f, 0.78f - m.browTilt), s.len(0.05f), glow);
    out.line(s.at(0.82f, 0.78f), s.at(0.56f, 0.78f - m.browTilt), s.len(0.05f), glow);
    const float y = 0.27f;
    if (m.mouthOpen > 0.0f) {
        const Vec2 mouth[4] = {s.at(0.30f, y + m.smile), s.at(0.50f, y - m.mouthOpen * 0.5f),
                               s.at(0.70f, y + m.smile), s.at(0.50f, y + m.mouthOpen * 0.5f)};
        out.fillConvex(mouth, 4, glow);
    } else {
        out.line(s.at(0.30f, y + m.smile), s.at(0.50f, y), s.len(0.04f), glow);
        out.line(s.at(0.50f, y), s.at(0.70f, y + m.smile), s.len(0.04f), glow);
    }
}

void faceCalm(const Square& s, Color t, ShapeSink& out) { face(s, t, out, {0.0f, 0.0f, 0.03f}); }
void faceWary(const Square& s, Color t, ShapeSink& out) { face(s, t, out, {-0.04f, 0.0f, -0.02f}); }
void faceCross(const Square& s, Color t, ShapeSink& out) { face(s, t, out, {0.08f, 0.06f, -0.05f}); }
void faceAngry(const Square& s, Color t, ShapeSink& out) { face(s, t, out, {0.12f, 0.12f, -0.07f}); }
void faceFurious(const Square& s, Color t, ShapeSink& out) { face(s, t, out, {0.16f, 0.20f, 0.02f}); }

using SpriteFn = void (*)(const Square&, Color, ShapeSink&);
struct Entry {
    std::string_view name;
    SpriteFn draw;
};
constexpr Entry kSprites[] = {
    {"coin", coin},         {"bomb", bomb},         {"torus", torus},      {"pause", pause},
    {"play", play},         {"heart", heart},       {"firstaid", firstAid}, {"first_aid", firstAid},
    {"medkit", firstAid},   {"circle", circle},     {"star", star},        {"close", cross},
    {"face_calm", faceCalm}, {"face_wary", faceWary}, {"face_cross", faceCross}, {"face_angry", faceAngry},
    {"face_furious", faceFurious}, {"no_ads", noAds}, {"coins_at_once", coinsAtOnce},
    {"sound", sound},       {"music", music},       {"leaderboard", leaderboard}, {"arrow_left", arrowLeft},
    {"arrow_right", arrowRight}, {"restart", restart}, {"gear", gear},    {"upgrade", upgrade}, {"trophy", trophy},
    {"vibration", vibration}, {"privacy", privacy},
};

const Entry* find(std::string_view name) {
    for (const Entry& e : kSprites)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

namespace {
// The screen-edge glow of a hurt ball: bands along all four edges whose opacity falls towards the middle,
// over the whole box (not an icon square), so it frames any screen shape.
void vignette(const PixelRect& box, Color tint, ShapeSink& out) {
    constexpr int kBands = 10;
    const float depth = std::min(box.width, box.height) * 0.28f;  // [px] how far the glow reaches in
    const float band = depth / kBands;
    for (int i = 0; i < kBands; ++i) {
        const float inset = band * static_cast<float>(i);
        const float fall = 1.0f - static_cast<float>(i) / kBands;
        const Color c{tint.r, tint.g, tint.b, tint.a * fall * fall * 0.35f};
        out.fillRect({box.x + inset, box.y + inset, band, box.height - 2 * inset}, c);
        out.fillRect({box.x + box.width - inset - band, box.y + inset, band, box.height - 2 * inset}, c);
        out.fillRect({box.x + inset + band, box.y + inset, box.width - 2 * inset - 2 * band, band}, c);
        out.fillRect({box.x + inset + band, box.y + box.height - inset - band, box.width - 2 * inset - 2 * band, band}, c);
    }
}

// An offer's card over the whole box: rounded, a lighter band along its top and a thin light rim.
void card(const PixelRect& box, Color tint, ShapeSink& out) {
    const float r = std::min(box.width, box.height) * 0.08f;
    out.fillRect(box, {tint.r * 1.5f + 0.1f, tint.g * 1.5f + 0.1f, tint.b * 1.5f + 0.1f, tint.a}, r);
    const PixelRect inner{box.x + 3, box.y + 3, box.width - 6, box.height - 6};
    out.fillRect(inner, tint, r);
    const float band = inner.height * 0.3f;
    out.fillRect({inner.x, inner.y + inner.height - band, inner.width, band},
                 {tint.r * 1.25f + 0.04f, tint.g * 1.25f + 0.04f, tint.b * 1.25f + 0.04f, tint.a}, r);
}

// The interface kit: every panel, button and badge of the game draws through these, so they share one
// corner rounding, one soft shadow and one light (from above).
Color shade(Color c, float f, float add = 0) {
    return {std::min(c.r * f + add, 1.0f), std::min(c.g * f + add, 1.0f), std::min(c.b * f + add, 1.0f), c.a};
}

// A soft shadow: rounded layers below the box, each a little wider and fainter.
void softShadow(const PixelRect& box, float rounding, float drop, float spread, int layers, float alpha, ShapeSink& out) {
    for (int i = layers; i >= 1; --i) {
        const float grow = spread * static_cast<float>(i) / static_cast<float>(layers);
        const float k = 1.0f - static_cast<float>(i - 1) / static_cast<float>(layers);
        out.fillRect({box.x - grow, box.y - drop - grow, box.width + 2 * grow, box.height + 2 * grow},
                     {0, 0, 0, alpha * k * k / static_cast<float>(layers) * 2.2f}, rounding + grow);
    }
}

// A panel or dialog: rounded, a soft shadow under it, a thin light rim and a faint lighter top.
void panel(const PixelRect& box, Color tint, ShapeSink& out) {
    const float r = std::min(28.0f, std::min(box.width, box.height) * 0.12f);
    softShadow(box, r, 8.0f, 22.0f, 6, 0.55f * tint.a, out);
    out.fillRect(box, shade(tint, 1.0f, 0.16f), r);
    const PixelRect inner{box.x + 2.5f, box.y + 2.5f, box.width - 5, box.height - 5};
    out.fillRect(inner, tint, r - 2);
    const float band = std::min(inner.height * 0.45f, 90.0f);
    out.fillRect({inner.x, inner.y + inner.height - band, inner.width, band}, shade(tint, 1.0f, 0.035f), r - 2);
}

// A button: a rounded face over a darker lip (it stands off the screen), a lighter upper half and a
// small shadow. The renderer presses it down (smaller, darker) under a finger.
void button(const PixelRect& box, Color tint, ShapeSink& out) {
    const float r = std::min(22.0f, box.height * 0.3f);
    const float lip = std::clamp(box.height * 0.07f, 3.0f, 7.0f);
    softShadow(box, r, 3.0f, 6.0f, 3, 0.45f * tint.a, out);
    out.fillRect(box, shade(tint, 0.58f), r);
    const PixelRect face{box.x, box.y + lip, box.width, box.height - lip};
    out.fillRect(face, tint, r);
    const PixelRect upper{face.x + 3, face.y + face.height * 0.5f, face.width - 6, face.height * 0.5f - 3};
    out.fillRect(upper, shade(tint, 1.12f, 0.06f), std::max(r - 3, 0.0f));
    out.line({face.x + r, face.y + face.height - 1.5f}, {face.x + face.width - r, face.y + face.height - 1.5f}, 2.0f,
             shade(tint, 1.3f, 0.2f));
}

// A small badge or chip: a flat pill with a light rim, no shadow.
void pill(const PixelRect& box, Color tint, ShapeSink& out) {
    const float r = box.height * 0.5f;
    out.fillRect(box, shade(tint, 1.0f, 0.14f), r);
    out.fillRect({box.x + 2, box.y + 2, box.width - 4, box.height - 4}, tint, r - 2);
}

// A soft halo around the box (its middle left clear), for a control that calls for a tap.
void halo(const PixelRect& box, Color tint, ShapeSink& out) {
    constexpr int kLayers = 7;
    const float depth = std::min(box.width, box.height) * 0.22f;
    for (int i = 0; i < kLayers; ++i) {
        const float inset = depth * static_cast<float>(i) / kLayers;
        const float k = static_cast<float>(i + 1) / kLayers;
        out.fillRect({box.x + inset, box.y + inset, box.width - 2 * inset, box.height - 2 * inset},
                     {tint.r, tint.g, tint.b, tint.a * 0.22f * k}, std::min(box.height * 0.5f - inset, 40.0f));
    }
}

// Sprites drawn over the whole box, whatever its shape.
struct BoxEntry {
    std::string_view name;
    void (*draw)(const PixelRect&, Color, ShapeSink&);
};
constexpr BoxEntry kBoxSprites[] = {{"vignette", vignette}, {"card", card},   {"panel", panel},
                                    {"button", button},     {"pill", pill},   {"halo", halo}};
const BoxEntry* findBox(std::string_view name) {
    for (const BoxEntry& e : kBoxSprites)
        if (e.name == name) return &e;
    return nullptr;
}
}  // namespace

bool isSprite(std::string_view name) {
    return name.empty() || find(name) != nullptr || findBox(name) != nullptr;
}

bool drawSprite(std::string_view name, const PixelRect& box, Color tint, ShapeSink& sink) {
    if (name.empty()) {
        sink.fillRect(box, tint);
        return true;
    }
    if (const BoxEntry* b = findBox(name)) {
        b->draw(box, tint, sink);
        return true;
    }
    const Entry* e = find(name);
    if (!e) return false;
    const float side = std::min(box.width, box.height);
    if (side <= 0) return true;
    const Square s{{box.x + (box.width - side) * 0.5f, box.y + (box.height - side) * 0.5f}, side};
    e->draw(s, tint, sink);
    return true;
}

}  // namespace engine
