// Lets a screen answer the device's back key: while the screen is showing, the back key presses the
// named button of that screen (a leaderboard's Close, a prompt's Cancel) and the game does not see the
// key that frame. Of several such screens the one drawn on top takes the key.
// Placed on a screen's root by scene data or by the code that builds the screen; the input system
// looks for it when the back key goes down.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace engine {

class Button;

class BackKeyButton : public Component {
public:
    Ref<Button> button;  // pressed by the back key; the screen takes the key even when this is gone

    void describe(FieldVisitor& v) override;
};

}  // namespace engine
