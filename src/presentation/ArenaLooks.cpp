/*
 * Both components poll game state each frame and copy it into a visual: one swaps a mesh's
 * material by ring level, the other scales a disc by charge. Missing references leave the visual
 * as it is, except that a missing charger shows as empty.
 */
#include "presentation/ArenaLooks.h"

#include <algorithm>

#include "core/Gf2.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "torus/TorusCharger.h"
#include "torus/TorusDamage.h"

namespace game {

TA_REGISTER_COMPONENT(RingStrength);
TA_REGISTER_COMPONENT(PadCharge);

void RingStrength::describe(engine::FieldVisitor& v) {
    v.field("Ring", Ring);
    v.field("Mesh", Mesh);
    v.field("Levels", Levels);
}

void RingStrength::onFrame() {
    const TorusDamage* ring = Ring.get();
    engine::Renderer* mesh = Mesh.get();
    if (!ring || !mesh || Levels.empty() || ring->isSpowner) return;
    // Keeps the index in range: with three entries, level 0 uses the first and level 5 the third.
    const size_t level = std::clamp<size_t>(ring->TorusLevel, 1, Levels.size());
    if (Levels[level - 1]) mesh->material = Levels[level - 1];
}

void PadCharge::describe(engine::FieldVisitor& v) {
    v.field("Fill", Fill);
    v.field("FullRadius", FullRadius);
}

void PadCharge::onFrame() {
    engine::GameObject* fill = Fill.get();
    const TorusCharger* charger = Gf2::charger();
    if (!fill) return;
    const float fraction =
        charger && charger->MaxChargeValue > 0 ? std::clamp(charger->ChargeValue / charger->MaxChargeValue, 0.0f, 1.0f) : 0.0f;
    // The remembered value starts at -1, outside the 0 to 1 range, so the first frame always sets
    // the scale.
    if (fraction == shown_) return;
    shown_ = fraction;
    const engine::Vec3 s = fill->transform().localScale();
    // Never quite zero: a zero scale would fold the disc's normals.
    const float r = std::max(fraction * FullRadius, 0.001f);
    fill->transform().setLocalScale({r, s.y, r});
}

}  // namespace game
