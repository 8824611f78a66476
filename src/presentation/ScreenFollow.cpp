#include "presentation/ScreenFollow.h"

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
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
    const engine::Camera* camera = engine::mainCamera(gameObject().scene());
    const engine::Vec2 screen = engine::input().screenSize();
    engine::Vec2 window;
    const bool shown = camera && screen.x > 0 && screen.y > 0 &&
                       engine::worldToScreenPoint(*camera, followed->transform().position() + offset, screen, window);
    // The rect is anchored at the screen's bottom-left corner, so its position is the reference point.
    // Behind the camera it is parked off the screen: its image's on/off state belongs to the game.
    rect->anchorMin = rect->anchorMax = {0, 0};
    // The canvas's corner is the safe area's, not the window's.
    rect->anchoredPosition = shown ? engine::windowToReference({window.x, screen.y - window.y}, screen) -
                                         engine::canvasRootRect().min()
                                   : engine::Vec2{-kOffScreen, -kOffScreen};
}

TA_REGISTER_COMPONENT(ScreenFollow);

}  // namespace game
