#include "presentation/ScreenFollow.h"

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiRect.h"

namespace game {
namespace {
constexpr float kOffScreen = 100000.0f;  // [px] far outside any screen
}  // namespace

void ScreenFollow::describe(engine::FieldVisitor& v) {
    v.field("target", target);
    v.field("offset", offset);
}

void ScreenFollow::onAfterUpdate() {
    engine::GameObject* followed = target.get();
    engine::UiRect* rect = getComponent<engine::UiRect>();
    if (!followed || !rect) return;
    engine::Vec2 at;
    const bool shown = engine::input().worldToUi(gameObject().scene(), followed->transform().position() + offset, at);
    // The rect is anchored at the screen's bottom-left corner, so its position is the reference point.
    // Behind the camera it is parked off the screen: its image's on/off state belongs to the game.
    rect->anchorMin = rect->anchorMax = {0, 0};
    // The canvas's corner is the safe area's, not the window's.
    rect->anchoredPosition = shown ? at - engine::canvasRootRect().min() : engine::Vec2{-kOffScreen, -kOffScreen};
}

TA_REGISTER_COMPONENT(ScreenFollow);

}  // namespace game
