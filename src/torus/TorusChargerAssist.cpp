#include "torus/TorusChargerAssist.h"

#include <cstdio>

#include "core/Gf2.h"
#include "platform/EngineCalls.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/render/WorldLabel.h"
#include "platform/scene/GameObject.h"
#include "torus/PefectTorus.h"
#include "torus/TorusCharger.h"

namespace game {

TA_REGISTER_COMPONENT(TorusChargerAssist);

namespace {

constexpr const char* kPlayerTag = "Player";
constexpr float kRemoveAfterLastLevel = 2.0f;  // [s] of game time until a spent pad goes
constexpr float kGlideSeconds = 7.0f;          // [s] a glide lasts, arrived or not

bool torusIsActive() {
    PefectTorus* torus = Gf2::perfectTorus();
    return torus && torus->isActive;
}

}  // namespace

void TorusChargerAssist::describe(engine::FieldVisitor& v) {
    v.field("TorusLevel", TorusLevel);
    v.field("text", text);
    v.field("Pos", Pos);
    v.field("SmoothTime", SmoothTime);
    v.field("move", move);
    v.field("time", time);
    v.field("RandomValue", RandomValue);
    v.op("UpdateTexts", [this] { UpdateTexts(); });
}

void TorusChargerAssist::onContactStay(engine::GameObject& other) {
    if (!other.compareTag(kPlayerTag)) return;
    TorusCharger* charger = Gf2::charger();
    if (!charger) return;
    if (charger->ChargeValue < charger->MaxChargeValue) {
        if (torusIsActive()) return;
        // Stays come once per fixed physics step, so the step is this report's share of standing time.
        charger->ChargeValue += charger->ChargeSpeed * engine::physicsStepSeconds();
        UpdateTexts();
        return;
    }
    if (charger->ChargeLevel == charger->MaxChargeLevel) {
        // The charge stays full; every later step would ask again, and the first request already decides.
        if (!removing_) {
            removing_ = true;
            engine::destroy(&gameObject(), kRemoveAfterLastLevel);
        }
        return;
    }
    charger->ChargeLevel += 1;
    charger->ChargeValue = 0.0f;
    UpdateTexts();
    charger->Activte(TorusLevel);
    RandomValue = engine::random().range(0, static_cast<int32_t>(Pos.size()));
    if (Pos.empty()) engine::log::warning("charging pad '" + gameObject().name() + "' has no glide spots; it stays put");
    move = true;
}

void TorusChargerAssist::onFrame() {
    if (!move) return;
    const float dt = engine::deltaTime();
    time += dt;
    // A pad without glide spots stays put; it still ends its glide on time.
    if (RandomValue >= 0 && static_cast<size_t>(RandomValue) < Pos.size()) {
        engine::Transform& t = transform();
        t.setPosition(engine::Vec3::lerp(t.position(), Pos[static_cast<size_t>(RandomValue)], SmoothTime * dt));
    }
    if (time >= kGlideSeconds) {
        time = 0.0f;
        move = false;
    }
}

void TorusChargerAssist::UpdateTexts() {
    TorusCharger* charger = Gf2::charger();
    if (!charger) return;
    // General format: up to seven significant digits, as a float prints by default.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(charger->ChargeValue));
    for (const auto& label : text)
        if (label) label->text = buffer;
}

}  // namespace game
