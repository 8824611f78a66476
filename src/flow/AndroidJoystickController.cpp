#include "flow/AndroidJoystickController.h"

#include "core/Gf.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiRect.h"

namespace game {

TA_REGISTER_COMPONENT(AndroidJoystickController);

AndroidJoystickController* Gf::joystick() { return Gf::master ? Gf::master->androidJoystickController.get() : nullptr; }

namespace {
// The knob travels at most this fraction of the background's size from its anchor.
constexpr float kKnobTravel = 1.0f / 3.0f;
}  // namespace

void AndroidJoystickController::describe(engine::FieldVisitor& v) {
    v.field("inputVector", inputVector);
    v.op("ResetJoy", [this] { ResetJoy(); });
}

void AndroidJoystickController::onFirstFrame() {
    bgImg = getComponent<engine::Image>();
    joystickImg = nullptr;
    if (!gameObject().children().empty()) joystickImg = gameObject().children().front()->getComponent<engine::Image>();
}

void AndroidJoystickController::onDrag(const engine::PointerEvent& e) {
    engine::Image* bg = bgImg.get();
    engine::UiRect* rect = bg ? bg->getComponent<engine::UiRect>() : nullptr;
    if (!rect) return;
    engine::Vec2 local;
    if (!engine::screenPointToLocalPointInRectangle(*rect, e.position, e.screenSize, local)) return;
    const engine::PixelRect r = rect->rect();
    if (r.width == 0 || r.height == 0) return;
    local.x /= r.width;
    local.y /= r.height;

    // The pivot is the lower-right corner: local x runs over [-1, 0] and y over [0, 1] of the size, so
    // this maps the background onto [-1, 1] on both axes with 0 at its centre.
    inputVector = {2 * local.x + 1, 0, 2 * local.y - 1};
    if (inputVector.length() > 1) inputVector = inputVector.normalized();

    if (engine::Image* knob = joystickImg.get())
        if (auto* knobRect = knob->getComponent<engine::UiRect>())
            knobRect->anchoredPosition = {inputVector.x * r.width * kKnobTravel, inputVector.z * r.height * kKnobTravel};
}

void AndroidJoystickController::onPointerUp(const engine::PointerEvent&) { ResetJoy(); }

void AndroidJoystickController::ResetJoy() {
    inputVector = {};
    if (engine::Image* knob = joystickImg.get())
        if (auto* knobRect = knob->getComponent<engine::UiRect>()) knobRect->anchoredPosition = {0, 0};
}

float AndroidJoystickController::Horizontal() const {
    return inputVector.x != 0 ? inputVector.x : engine::input().axis("Horizontal");
}

float AndroidJoystickController::Vertical() const {
    return inputVector.z != 0 ? inputVector.z : engine::input().axis("Vertical");
}

}  // namespace game
