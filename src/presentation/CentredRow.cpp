/*
 * Lays the row out in two passes: the first sums the widths of the shown objects, the second
 * places them from the left edge. Both must skip the same objects, or the row would sit off
 * centre.
 */
#include "presentation/CentredRow.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/UiRect.h"

namespace game {

TA_REGISTER_COMPONENT(CentredRow);

void CentredRow::describe(engine::FieldVisitor& v) {
    v.field("Objects", Objects);
    v.field("Spacing", Spacing);
    v.field("Middle", Middle);
}

void CentredRow::onFrame() {
    float total = 0;
    int shown = 0;
    for (const auto& object : Objects) {
        const engine::UiRect* ui = object && object->activeSelf() ? object->getComponent<engine::UiRect>() : nullptr;
        if (!ui) continue;
        total += ui->size.x;
        ++shown;
    }
    if (shown == 0) return;
    total += Spacing * static_cast<float>(shown - 1);
    // Widths 200 and 100 with a gap of 60 make 360, so left starts at -180 around 0.
    float left = Middle - total * 0.5f;
    for (const auto& object : Objects) {
        engine::UiRect* ui = object && object->activeSelf() ? object->getComponent<engine::UiRect>() : nullptr;
        if (!ui) continue;
        // The anchored x is where the pivot sits.
        ui->anchoredPosition.x = left + ui->size.x * ui->pivot.x;
        left += ui->size.x + Spacing;
    }
}

}  // namespace game
