#include "presentation/AlphaText.h"

#include <cmath>

#include "platform/EngineCalls.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

TA_REGISTER_COMPONENT(AlphaText);

namespace {
// The peak opacity; the negative half of the wave draws as fully transparent.
constexpr float kPeakAlpha = 0.9f;
}  // namespace

void AlphaText::describe(engine::FieldVisitor& v) {
    v.field("speedFade", speedFade);
    v.field("count", count);
    v.field("text", text);
    v.field("image", image);
    v.field("color", color);
}

void AlphaText::onFrame() {
    // The phase runs on game time, so the pulse stands still while the game is paused.
    count += speedFade * engine::deltaTime();
    engine::Color pulsed{color.r, color.g, color.b, std::sin(count) * kPeakAlpha};
    if (text) {
        text->color = pulsed;
    } else if (image) {
        image->color = pulsed;
    }
}

}  // namespace game
