#include "presentation/CubeFeedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Gf.h"
#include "enemies/EnemyController.h"
#include "flow/DeathController.h"
#include "platform/EngineCalls.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Projection.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldLabel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "presentation/ActionFeedback.h"

namespace game {

TA_REGISTER_COMPONENT(CubeFeedback);
TA_REGISTER_COMPONENT(FloatingLabel);

namespace {

// Every number in the air, of all cubes: a new one is lifted clear of those near it on the screen (a
// bomb breaks many cubes side by side in one frame, a ring hurts every cube in it at once).
std::vector<engine::Ref<engine::GameObject>> airborne;

// [m] half the width of a number's text: digits are about 0.6 of a line wide.
float halfWidth(const std::string& text, float size) { return 0.3f * size * static_cast<float>(text.size()); }

// Numbers are billboards facing the camera, and the arena's camera looks down at a slant: a number a
// line higher in the world is less than a line higher on the screen, and cubes side by side on the
// screen may stand one behind the other in the world. So numbers are placed and kept apart in the
// camera's view: offsets go along the camera's right and up, and two numbers are compared where the
// perspective puts them (x right and y up, per metre of depth; sizes shrink with depth the same way).
struct View {
    engine::Vec3 eye{};
    engine::Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    bool camera = false;

    // Where p appears, and its depth [m] in front of the camera (not above 0: behind it).
    engine::Vec2 plane(engine::Vec3 p, float& depth) const {
        const engine::Vec3 d = p - eye;
        depth = camera ? engine::Vec3::dot(d, forward) : 1.0f;
        const float k = depth > 0 ? 1.0f / depth : 0.0f;
        return {engine::Vec3::dot(d, right) * k, engine::Vec3::dot(d, up) * k};
    }
};

View viewOf(const engine::Scene& scene) {
    View v;
    const engine::Camera* cam = engine::mainCamera(scene);
    if (!cam) return v;  // no camera (a headless tool's scene): the world's own axes
    const engine::Transform& t = cam->gameObject().transform();
    v.eye = t.position();
    v.right = t.right();
    v.up = t.up();
    v.forward = t.forward();
    v.camera = true;
    return v;
}

constexpr float kGapLines = 0.12f;  // kept free between two numbers, in lines of the smaller one
constexpr int kLookAhead = 8;       // moments of an older number's remaining life the paths are compared at

// How far a number made now at depth `depth` can climb into an older one at `otherDepth` over the rest
// of the older one's life, seen in the view plane: below (the new one gains on it) and above (it gains
// on the new one). Each jumps up and then hangs, so a new one rises faster than an older one for a
// while, and a nearer one always looks faster.
struct Reach {
    float below = 0, above = 0;
};
Reach reachOf(const FloatingLabel& older, float depth, float otherDepth, float climb) {
    Reach r;
    const float a = older.lifeShare();
    for (int k = 1; k <= kLookAhead; ++k) {
        const float ahead = (1.0f - a) * static_cast<float>(k) / kLookAhead;  // of the older one's life
        const float mine = FloatingLabel::kDefaultRise * FloatingLabel::ease(ahead * older.Seconds / FloatingLabel::kDefaultSeconds);
        const float its = older.Rise * (FloatingLabel::ease(a + ahead) - FloatingLabel::ease(a));
        const float gain = (mine / depth - its / otherDepth) * climb;
        r.below = std::max(r.below, gain);
        r.above = std::max(r.above, -gain);
    }
    return r;
}

// Lifts a new number at `at` along the camera's up until its box is clear of every number in the air,
// now and over the rest of their lives (each box counts as long as the other can still climb into it).
engine::Vec3 clearOfOthers(const View& view, engine::Vec3 at, const std::string& text, float size) {
    airborne.erase(std::remove_if(airborne.begin(), airborne.end(), [](const auto& r) { return !r || r->isDestroyed(); }),
                   airborne.end());
    float depth = 0;
    engine::Vec2 c = view.plane(at, depth);
    if (depth <= 0) return at;
    const float half = halfWidth(text, size) / depth, halfHeight = 0.5f * size / depth;
    const float climb = std::max(0.0f, engine::Vec3::dot(engine::Vec3{0, 1, 0}, view.up));  // of a rise, seen upwards
    for (int tries = 0; tries < 24; ++tries) {
        bool clear = true;
        for (const auto& ref : airborne) {
            const auto* label = ref->getComponent<engine::WorldLabel>();
            if (!label) continue;
            float otherDepth = 0;
            const engine::Vec2 o = view.plane(ref->transform().position(), otherDepth);
            if (otherDepth <= 0) continue;
            const float otherHalf = halfWidth(label->text, label->size) / otherDepth;
            const float otherHalfHeight = 0.5f * label->size / otherDepth;
            const float gap = kGapLines * std::min(size / depth, label->size / otherDepth);
            Reach reach;
            if (const auto* rising = ref->getComponent<FloatingLabel>()) reach = reachOf(*rising, depth, otherDepth, climb);
            const bool across = std::fabs(c.x - o.x) < half + otherHalf + gap;
            const bool along = c.y - halfHeight < o.y + otherHalfHeight + reach.above + gap &&
                               c.y + halfHeight > o.y - otherHalfHeight - reach.below - gap;
            if (across && along) {
                const float lift = o.y + otherHalfHeight + reach.above + gap + halfHeight - c.y;
                at = at + view.up * (lift * depth);
                c.y += lift;
                clear = false;
            }
        }
        if (clear) break;
    }
    return at;
}

}  // namespace

void CubeFeedback::describe(engine::FieldVisitor& v) {
    v.field("enemyController", enemyController);
    v.field("Body", Body);
    v.field("Burst", Burst);
    v.field("FlashMaterial", FlashMaterial);
    v.field("FlashSeconds", FlashSeconds);
    v.field("DamageColor", DamageColor);
    v.field("ScoreColor", ScoreColor);
    v.field("DarkOutline", DarkOutline);
    v.field("LightOutline", LightOutline);
}

void CubeFeedback::onFirstFrame() {
    // The controller takes its type's health on its own first frame, which may come after this one:
    // the first frame call starts the watch.
    seen_ = false;
}

void CubeFeedback::onTapped() { tapped_ = true; }

void CubeFeedback::onFrame() {
    EnemyController* cube = enemyController.get();
    if (!cube) return;
    const double now = engine::gameTime();
    const float health = cube->Health;
    if (!seen_) {
        lastHealth_ = health;
        dead_ = health <= 0;
        seen_ = true;
        // The health number gets a stroke that stands out from its own colour, so it reads on every
        // cube: dark round light digits, light round the dark cubes' black ones.
        for (const auto& label : cube->HealthText) {
            if (!label) continue;
            const engine::Color c = label->color;
            const float light = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            label->outline = light < 0.45f ? LightOutline : DarkOutline;
        }
    }
    if (health < lastHealth_ && !dead_) {
        ++hits_;
        const float lost = lastHealth_ - std::max(health, 0.0f);
        floatUp("-" + std::to_string(static_cast<int>(std::lround(lost))), DamageColor, kDamageSize, false);
        if (Body && FlashMaterial) {
            if (flashUntil_ < now) rest_ = Body->material;
            Body->material = FlashMaterial;
            flashUntil_ = now + FlashSeconds;
        }
        if (tapped_ && ActionFeedback::current) ActionFeedback::current->cubeTapped();
        if (health <= 0) {
            dead_ = true;
            if (Burst) Burst->play();
            // A broken cube shows no health: its "0" would only hang over the pieces.
            for (const auto& label : cube->HealthText)
                if (label) label->color.a = 0;
            const int32_t points = cube->DestroyPoint;
            if (points > 0) floatUp("+" + std::to_string(points), ScoreColor, 0.8f, true);
        }
    }
    lastHealth_ = health;
    tapped_ = false;
    if (flashUntil_ >= 0 && now >= flashUntil_) {
        if (Body && Body->material == FlashMaterial) Body->material = rest_;
        flashUntil_ = -1;
    }
}

void CubeFeedback::floatUp(const std::string& text, engine::Color color, float size, bool score) {
    engine::Scene& s = scene();
    // The score of a kill takes the place of this cube's damage numbers still in the air (they would
    // run into it: "+-10"), and floats above the kill's own damage, a line and a gap higher.
    if (score)
        for (auto& earlier : floats_)
            if (earlier && earlier.get() != lastFloat_.get()) engine::destroy(earlier.get());
    engine::GameObject* o = s.createObject("FloatingNumber");
    // Just over the health number as the player sees it (not on it: "1-1"), a little apart sideways per
    // hit so quick taps do not stack on one spot, the score a line and a gap higher.
    const View view = viewOf(s);
    engine::Vec3 base = transform().position() + engine::Vec3{0, kAboveCube, 0};
    float below = 0;  // [m] half the line of what the number starts over
    if (const EnemyController* cube = enemyController.get())
        for (const auto& health : cube->HealthText)
            if (health) {
                base = health->transform().position();
                below = 0.5f * health->size;
                break;
            }
    const float side = score ? 0.0f : static_cast<float>(hits_ % 3) * 0.35f - 0.35f;
    float above = below + 0.5f * kDamageSize + kGapLines * kDamageSize;
    if (score) above += (kDamageSize + size) * 0.5f + 0.15f;
    const engine::Vec3 from = base + view.right * side + view.up * above;
    o->transform().setPosition(clearOfOthers(view, from, text, size));
    auto* label = o->addComponent<engine::WorldLabel>();
    label->text = text;
    label->color = color;
    label->size = size;
    label->outline = DarkOutline;
    o->addComponent<FloatingLabel>();
    s.activate(*o);
    airborne.emplace_back(o);
    if (score) {
        floats_.clear();
        return;
    }
    // The numbers of this cube that may still be in the air (at most as many as live at once).
    floats_.erase(std::remove_if(floats_.begin(), floats_.end(), [](const auto& f) { return !f; }), floats_.end());
    floats_.emplace_back(o);
    lastFloat_ = engine::Ref<engine::GameObject>(o);
}

void FloatingLabel::describe(engine::FieldVisitor& v) {
    v.field("Seconds", Seconds);
    v.field("Rise", Rise);
}

float FloatingLabel::ease(float t) {
    const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
    return 1.0f - u * u;
}

float FloatingLabel::lifeShare() const {
    if (!begun_) return 0;  // made this frame: it starts rising with the next, as a new one does
    return std::clamp(static_cast<float>(engine::realTime() - bornAt_) / Seconds, 0.0f, 1.0f);
}

void FloatingLabel::onFirstFrame() {
    begun_ = true;
    bornAt_ = engine::realTime();
    from_ = transform().position();
    if (auto* label = gameObject().getComponent<engine::WorldLabel>()) alpha_ = label->color.a;
}

void FloatingLabel::onFrame() {
    const float t = static_cast<float>(engine::realTime() - bornAt_) / Seconds;
    if (t >= 1) {
        engine::destroy(&gameObject());
        return;
    }
    transform().setPosition(from_ + engine::Vec3{0, Rise * ease(t), 0});
    if (auto* label = gameObject().getComponent<engine::WorldLabel>()) label->color.a = alpha_ * (1.0f - t * t);
}

}  // namespace game
