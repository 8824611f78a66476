// Moves its own scene object by the drag of the first finger on the screen, one-to-one with the finger
// at any frame rate; nothing moves while the pause menu or the death panel is showing.
// The player template places it on the player's figure; reached as Gf2::master->dragMove, which the
// tutorial switches off and on.
#pragma once

#include "platform/input/Input.h"
#include "platform/scene/Component.h"

namespace game {

class DragMove : public engine::Behaviour {
public:
    engine::Touch touch;           // the first touch of the frame, as last seen
    float SpeedModifier = 0.01f;   // [world units per screen pixel] of finger movement

    void describe(engine::FieldVisitor& v) override { v.field("SpeedModifier", SpeedModifier); }
    void onFrame() override;
};

}  // namespace game
