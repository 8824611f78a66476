/*
 * Mirrors a row of UI objects about its own middle whenever the stored language and the row's
 * current side disagree. Each frame onFrame derives the wanted side from the stored language and
 * compares it with mirrored_, so mirror runs once per change.
 */
#include "presentation/RightToLeftRow.h"

#include <algorithm>

#include "core/PrefKeys.h"
#include "platform/EngineCalls.h"
#include "platform/scene/GameObject.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace game {

TA_REGISTER_COMPONENT(RightToLeftRow);

void RightToLeftRow::describe(engine::FieldVisitor& v) {
    v.field("Objects", Objects);
    v.field("Languages", Languages);
}

void RightToLeftRow::onFrame() {
    const std::string language = engine::prefs().getString(prefkeys::kSelectedLanguageType);
    const bool wanted = std::find(Languages.begin(), Languages.end(), language) != Languages.end();
    if (wanted != mirrored_) mirror();
}

// Each object's centre goes to the other side of the row's middle; the row keeps its span.
void RightToLeftRow::mirror() {
    float left = 0, right = 0;
    bool any = false;
    for (const auto& object : Objects) {
        const engine::UiRect* ui = object ? object->getComponent<engine::UiRect>() : nullptr;
        if (!ui) continue;
        const engine::PixelRect r = ui->rect();
        // The first rect seeds the span: starting from 0, a row at 200 to 300 would get middle
        // 150, not 250.
        left = any ? std::min(left, r.x) : r.x;
        right = any ? std::max(right, r.x + r.width) : r.x + r.width;
        any = true;
    }
    // Flipped even when no rect was found, or onFrame would call again every frame.
    mirrored_ = !mirrored_;
    if (!any) return;
    const float middle = (left + right) * 0.5f;
    for (const auto& object : Objects) {
        engine::UiRect* ui = object ? object->getComponent<engine::UiRect>() : nullptr;
        if (!ui) continue;
        // Rects 0-60 and 70-100 have middle 50: centre 30 moves by 40 to 70, centre 85 by -70 to
        // 15.
        ui->anchoredPosition.x += 2.0f * (middle - ui->rect().center().x);
        if (engine::Text* text = object->getComponent<engine::Text>()) {
            if (text->alignment == "left") text->alignment = "right";
            else if (text->alignment == "right") text->alignment = "left";
        }
    }
}

}  // namespace game
