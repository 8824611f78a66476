// Keeps an object off the screen while any of some screens shows, and on it otherwise: the joystick
// stays away while the start screen or the death page is up, where other controls take its corner and
// rolling the ball would do nothing for the player.
// On a root whose child it switches (it keeps running while the child is away); the scene names the screens.
#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class HideWhileShown : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Target;
    std::vector<engine::Ref<engine::GameObject>> Screens;

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override { onFrame(); }
    void onFrame() override;
    // Again after the frame's updates, so a screen that one of them switched is followed in the same frame.
    void onAfterUpdate() override { onFrame(); }
};

}  // namespace game
