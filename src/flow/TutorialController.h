// The first-run tutorial: step 1 asks for two interactions with the prepared tutorial cube and
// first-aid item, step 2 switches drag movement on, and the first drag ends it and starts the real run.
// Whether it has been completed is saved; later starts skip it and remove the tutorial cube.
// One in the first arena, reached as Gf::master->tutorialController; the run start, the tutorial cube's
// death, the tutorial pickup and the first drag call it.
#pragma once

#include <cstdint>

#include "platform/scene/GameObject.h"

namespace game {

class TutorialController : public engine::Behaviour {
public:
    int32_t isEnabled = 1;      // 1: still has to run; 0 from its start on, saved at its end
    bool OnTutorial = false;    // the tutorial runs
    bool isTutorial_2 = false;  // step 2 waits for the first drag
    engine::Ref<engine::GameObject> Canvas;
    engine::Ref<engine::GameObject> Panel0;  // step 1
    engine::Ref<engine::GameObject> Panel1;  // step 2
    int32_t Interact_TutorialValue = 0;      // tutorial interactions done; callers raise it first

    void describe(engine::FieldVisitor& v) override;
    void onCreate() override;
    void onFirstFrame() override;

    // Starts the tutorial while isEnabled is 1, ends it otherwise.
    void Pause();
    // The second interaction moves on to step 2; any other count does nothing.
    void OnInteract_Tutorial();
    // From step 1 to step 2.
    void OnSkip1();
};

}  // namespace game
