#include "flow/DragMove.h"

#include "core/Gf.h"
#include "flow/DeathController.h"
#include "flow/PauseController.h"
#include "flow/TutorialController.h"
#include "platform/scene/GameObject.h"

namespace game {

TA_REGISTER_COMPONENT(DragMove);

namespace {
bool showing(const engine::Ref<engine::GameObject>& canvas) { return canvas && canvas->activeInHierarchy(); }
}  // namespace

void DragMove::onFrame() {
    const engine::InputSystem& in = engine::input();
    if (in.touchCount() == 0) return;
    if (Gf* gf = Gf::master.get()) {
        if (PauseController* pause = gf->pauseController.get(); pause && showing(pause->Canvas)) return;
        if (DeathController* death = gf->deathController.get(); death && showing(death->Canvas)) return;
    }
    touch = in.touch(0);
    if (touch.phase != engine::TouchPhase::Moved) return;

    // Screen right goes to +z and screen up to -x; the height stays. Not scaled by frame time: the
    // figure keeps under the finger however fast the frames come.
    const engine::Vec2 d = touch.deltaPosition;
    engine::Vec3 p = transform().position();
    transform().setPosition({p.x - d.y * SpeedModifier, p.y, p.z + d.x * SpeedModifier});

    // The first drag of the tutorial's second step ends it and starts the real run.
    if (Gf* gf = Gf::master.get(); gf && gf->tutorialController && gf->tutorialController->isTutorial_2)
        gf->tutorialController->Pause();
}

}  // namespace game
