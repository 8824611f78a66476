// The contact volume of one spawn point: it tells the spawner whether the player's figure stands on
// the point, so that a cube is not dropped on top of the player.
// Scene data puts one on every spawn point; physics contacts drive it; SpownController reads isSpown.
#pragma once

#include "platform/scene/GameObject.h"

namespace game {

class SpownControllerAssist : public engine::Behaviour {
public:
    bool isSpown = true;  // false while the player's figure is inside this point's volume

    void describe(engine::FieldVisitor& v) override { v.field("isSpown", isSpown); }

    void onContactBegin(engine::GameObject& other) override;
    void onContactEnd(engine::GameObject& other) override;
};

}  // namespace game
