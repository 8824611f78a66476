#include "presentation/CubeFeedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Gf.h"
#include "enemies/EnemyController.h"
#include "flow/DeathController.h"
#include "platform/EngineCalls.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldLabel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "presentation/ActionFeedback.h"

namespace game {

TA_REGISTER_COMPONENT(CubeFeedback);
TA_REGISTER_COMPONENT(FloatingLabel);

namespace {

// Every number in the air, of all cubes: a new one is lifted clear of those near it (a bomb breaks many
// cubes side by side in one frame).
std::vector<engine::Ref<engine::GameObject>> airborne;

// [m] half the width of a number's text: digits are about 0.6 of a line wide.
float halfWidth(const std::string& text, float size) { return 0.3f * size * static_cast<float>(text.size()); }

engine::Vec3 clearOfOthers(engine::Vec3 at, const std::string& text, float size) {
    airborne.erase(std::remove_if(airborne.begin(), airborne.end(), [](const auto& r) { return !r; }), airborne.end());
    const float half = halfWidth(text, size);
    for (int tries = 0; tries < 8; ++tries) {
        bool clear = true;
        for (const auto& ref : airborne) {
            const auto* label = ref->isDestroyed() ? nullptr : ref->getComponent<engine::WorldLabel>();
            if (!label) continue;
            const engine::Vec3 p = ref->transform().position();
            // Near in depth (so near on the screen), and the two boxes overlap: go above that one.
            const bool overlap = std::fabs(p.z - at.z) < 1.2f && std::fabs(p.x - at.x) < half + halfWidth(label->text, label->size) &&
                                 std::fabs(p.y - at.y) < (size + label->size) * 0.5f;
            if (overlap) {
                at.y = p.y + (size + label->size) * 0.5f + 0.05f;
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
    // Beside the health number, a little apart per hit so quick taps do not stack on one spot.
    const float side = score ? 0.0f : static_cast<float>(hits_ % 3) * 0.35f - 0.35f;
    const float above = score ? 1.9f + (kDamageSize + size) * 0.5f + 0.15f : 1.9f;
    o->transform().setPosition(clearOfOthers(transform().position() + engine::Vec3{side, above, 0}, text, size));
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

void FloatingLabel::onFirstFrame() {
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
    // Quick out, slow settle: the number jumps up and then hangs while it fades.
    const float ease = 1.0f - (1.0f - t) * (1.0f - t);
    transform().setPosition(from_ + engine::Vec3{0, Rise * ease, 0});
    if (auto* label = gameObject().getComponent<engine::WorldLabel>()) label->color.a = alpha_ * (1.0f - t * t);
}

}  // namespace game
