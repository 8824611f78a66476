#include "flow/RollingBodyMover.h"

#include "core/Gf.h"
#include "flow/AndroidJoystickController.h"
#include "flow/TutorialController.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

TA_REGISTER_COMPONENT(RollingBodyMover);

void RollingBodyMover::onCreate() {
    if (!body) body = getComponent<engine::RollingBody>();
}

// A switched-off mover must not leave the ball rolling on its last input.
void RollingBodyMover::onDisable() {
    move_ = {};
    jump_ = false;
    if (engine::RollingBody* b = body.get()) b->setMove({});
}

void RollingBodyMover::onFrame() {
    float h = 0, v = 0;
    if (Gf* gf = Gf::master.get())
        if (AndroidJoystickController* joy = gf->androidJoystickController.get()) {
            h = joy->Horizontal();
            v = joy->Vertical();
        }
    jump_ = engine::input().button("Jump");

    // Up on the stick is away from the camera along the ground, right is the camera's right.
    engine::Vec3 forward{0, 0, 1};
    engine::Vec3 right{1, 0, 0};
    if (engine::Camera* cam = engine::mainCamera(scene())) {
        const engine::Transform& t = cam->gameObject().transform();
        engine::Vec3 f = t.forward();
        forward = engine::Vec3{f.x, 0, f.z}.normalized();
        right = t.right();
    }
    move_ = (forward * v + right * h).normalized();

    // The tutorial's second step waits for the player to move the ball, whichever way: the on-screen
    // joystick, the keys and a pad's stick come through here, a finger's drag through DragMove.
    if (move_.length() > 0)
        if (Gf* gf = Gf::master.get(); gf && gf->tutorialController && gf->tutorialController->isTutorial_2)
            gf->tutorialController->Pause();

    // The body keeps the direction for every physics step until the next frame changes it; a jump
    // request is taken by the first of those steps.
    if (engine::RollingBody* b = body.get()) {
        b->setMove(move_);
        if (jump_) b->requestJump();
    }
}

}  // namespace game
