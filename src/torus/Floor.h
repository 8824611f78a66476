// The arena floor's answer to a tap: none. A touch that misses every cube and pickup lands on the floor,
// and the floor takes it so that it goes nowhere else.
// Arena floor volumes carry it in scene data; tap picking calls it.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class Floor : public engine::Behaviour {
public:
    void describe(engine::FieldVisitor& v) override;
    void onTapped() override;
};

}  // namespace game
