#include "presentation/RoundIndicator.h"

#include <algorithm>
#include <string>

#include "core/Gf.h"
#include "enemies/DifficultyController.h"
#include "platform/EngineCalls.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace game {

TA_REGISTER_COMPONENT(RoundIndicator);

void RoundIndicator::describe(engine::FieldVisitor& v) {
    v.field("Value", Value);
    v.field("PopSeconds", PopSeconds);
    v.field("PopScale", PopScale);
}

void RoundIndicator::onFirstFrame() {
    shown_ = -1;
    poppedAt_ = -1;
    onAfterUpdate();
}

// After the frame's updates, so the round a spawn tick just raised shows in the same frame.
void RoundIndicator::onAfterUpdate() {
    const DifficultyController* dc = Gf::difficulty();
    engine::Text* value = Value.get();
    if (!dc || !value) return;
    const double now = engine::realTime();
    if (dc->Round != shown_) {
        // The first number of a scene shows without a pop; every later one pops.
        if (shown_ >= 0) poppedAt_ = now;
        shown_ = dc->Round;
        value->text = std::to_string(shown_);
    }
    float scale = 1.0f;
    if (poppedAt_ >= 0) {
        const float t = static_cast<float>(now - poppedAt_) / std::max(PopSeconds, 1e-3f);
        if (t >= 1) poppedAt_ = -1;
        else scale = 1.0f + (PopScale - 1.0f) * (1.0f - t) * (1.0f - t);
    }
    value->gameObject().transform().setLocalScale({scale, scale, 1});
}

}  // namespace game
