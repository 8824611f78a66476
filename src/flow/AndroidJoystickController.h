// The on-screen joystick: a background image with the knob as its first child, turning a finger on it
// into two axes in [-1, 1], with the keyboard or game pad standing in while it is at rest.
// The joystick template places it; the input system hands it the pointer; the rolling-body mover reads
// it through Gf::master->androidJoystickController.
#pragma once

#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

namespace game {

class AndroidJoystickController : public engine::Behaviour, public engine::PointerHandler {
public:
    engine::Ref<engine::Image> bgImg;        // the background, on this object; found on the first frame
    engine::Ref<engine::Image> joystickImg;  // the knob, on the first child; found on the first frame
    // x = horizontal axis, y always 0, z = vertical axis; length at most 1; zero while released.
    engine::Vec3 inputVector{};

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;

    // A press is a drag that has not moved yet: the knob jumps to the finger at once.
    void onPointerDown(const engine::PointerEvent& e) override { onDrag(e); }
    void onDrag(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;

    // The same reset as lifting the finger, for a control bound in scene data.
    void ResetJoy();

    // The joystick's axis, or the platform's "Horizontal" / "Vertical" axis while the joystick reads
    // exactly 0 on it.
    float Horizontal() const;
    float Vertical() const;
};

}  // namespace game
