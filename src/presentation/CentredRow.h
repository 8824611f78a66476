// A row of controls that stays centred on whatever of it shows: each frame its active objects are laid
// side by side, a gap apart, centred on the row's middle (the death page's free-coins offer and restart:
// restart alone sits in the middle). Only the horizontal places change.
// On the object that holds the row; it looks at the objects' active flags each frame, a few compares.
#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class CentredRow : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> Objects;  // left to right, each with a UiRect
    float Spacing = 60;  // [px] of the reference screen between two shown objects
    float Middle = 0;    // [px] the row's middle, as an anchored x of the objects

    void describe(engine::FieldVisitor& v) override;
    void onFrame() override;
};

}  // namespace game
