#include "flow/DragMove.h"

#include "core/Gf.h"
#include "core/Gf2.h"
#include "flow/DeathController.h"
#include "flow/PauseController.h"
#include "flow/TutorialController.h"
#include "platform/scene/GameObject.h"

namespace game {

TA_REGISTER_COMPONENT(DragMove);

DragMove* Gf2::drag() { return Gf2::master ? Gf2::master->dragMove.get() : nullptr; }

namespace {
bool showing(const engine::Ref<engine::GameObject>& canvas) { return canvas && canvas->activeInHierarchy(); }
}  // namespace

void DragMove::onFrame() {
    const engine::InputSystem& in = engine::input();
    if (in.touchCount() == 0) return;
    // Like Gf::panelHoldsRun(), but a panel counts only where it is shown in its hierarchy.
    if (const PauseController* pause = Gf::pause(); pause && showing(pause->Canvas)) return;
    if (const DeathController* death = Gf::death(); death && showing(death->Canvas)) return;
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
