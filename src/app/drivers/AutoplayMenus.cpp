// The autoplay's way through the menus: the settings canvas of the very first start, a language picked
// now and then before a run, and the first-run tutorial played through real taps and one real drag.
#include <string_view>

#include "app/drivers/Autoplay.h"
#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/EnemyController.h"
#include "flow/LanguageController.h"
#include "flow/PauseController.h"
#include "flow/TutorialController.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "player/PickUp.h"

namespace app {
namespace {

constexpr int kLanguageOneRunIn = 3;       // a language is picked before about one run in this many
constexpr double kTutorialTapEvery = 0.4;  // [s] between two taps at the tutorial's objects
constexpr float kDragPixels = 60.0f;       // [px] the tutorial's drag moves the finger
constexpr float kAimHeight = 0.5f;         // [m] the middle of a cube or kit above its feet



// The tutorial's own first-aid kit, while it lies there.
engine::GameObject* tutorialKit(engine::Scene& scene) {
    for (const auto& o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        const auto* kit = o->getComponent<game::PickUp>();
        if (kit && kit->isTutorial && !kit->isPicked) return o.get();
    }
    return nullptr;
}

}  // namespace

bool Autoplay::tapAt(engine::Scene& scene, engine::Vec3 world) {
    engine::Vec2 s;
    if (!input_.worldToScreen(scene, world, s) || input_.uiElementAt(scene, s)) return false;
    const int32_t finger = nextFinger_++;
    input_.fingerDown(finger, toWindow(s));
    input_.fingerUp(finger, toWindow(s));
    ++taps_;
    return true;
}

bool Autoplay::menus(engine::Scene& scene, double now) {
    // The settings canvas of the very first start: confirmed as it comes (the quality stays as shown).
    engine::Button* confirm = control<game::PauseController>(scene, "OnConfirmPress");
    if (confirm) {
        setStick({});
        if (ready(confirm, settingsSeen_, settingsSeenAt_, now) && press(scene, *confirm)) settingsSeen_ = nullptr;
        return true;
    }
    settingsSeen_ = nullptr;

    // A pause menu (a stray tap on the pause control does it): back to the run.
    if (engine::Button* resume = control<game::PauseController>(scene, "Resume")) {
        setStick({});
        if (ready(resume, resumeSeen_, resumeSeenAt_, now) && press(scene, *resume)) resumeSeen_ = nullptr;
        return true;
    }
    resumeSeen_ = nullptr;

    // Before some runs, once the start control is up, a language button.
    game::Gf* gf = game::Gf::master.get();
    if (gf && !gf->LanguageButton.empty() && languageDecidedAtStart_ != startPresses_ && startSeen_ &&
        now - startSeenAt_ >= kReactionSeconds) {
        languageDecidedAtStart_ = startPresses_;
        if (random_.range(0, kLanguageOneRunIn) == 0) {
            const auto& pick = gf->LanguageButton[static_cast<size_t>(
                random_.range(0, static_cast<int32_t>(gf->LanguageButton.size())))];
            if (pick && pick->gameObject().activeInHierarchy() && press(scene, *pick)) ++languageChanges_;
            return true;
        }
    }
    return playTutorial(scene, now);
}

bool Autoplay::playTutorial(engine::Scene& scene, double now) {
    game::TutorialController* t = game::Gf::tutorial();
    if (dragStage_ == 1) {
        // The finger went down last frame; now it moves, which ends the tutorial, and lifts next frame.
        dragAt_ = dragAt_ + engine::Vec2{kDragPixels, 0};
        input_.fingerMove(dragFinger_, toWindow(dragAt_));
        dragStage_ = 2;
        return true;
    }
    if (dragStage_ == 2) {
        input_.fingerUp(dragFinger_, toWindow(dragAt_));
        dragStage_ = 0;
        return true;
    }
    if (!t || !t->OnTutorial) return false;
    setStick({});
    if (t->isTutorial_2) {
        // A drag in the open arena, clear of the controls.
        const engine::Vec2 screen = input_.screenSize();
        dragAt_ = {screen.x * 0.4f, screen.y * 0.45f};
        if (input_.uiElementAt(scene, dragAt_)) return true;
        dragFinger_ = nextFinger_++;
        input_.fingerDown(dragFinger_, toWindow(dragAt_));
        dragStage_ = 1;
        return true;
    }
    if (now < nextTutorialTapAt_) return true;
    nextTutorialTapAt_ = now + kTutorialTapEvery;
    const game::EnemyController* cube = game::Gf2::master ? game::Gf2::master->TutoralEnemy.get() : nullptr;
    if (cube && cube->Health > 0) {
        tapAt(scene, cube->transform().position() + engine::Vec3{0, kAimHeight, 0});
    } else if (engine::GameObject* kit = tutorialKit(scene)) {
        tapAt(scene, kit->transform().position() + engine::Vec3{0, kAimHeight, 0});
    }
    return true;
}

}  // namespace app
