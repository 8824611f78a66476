// A caption and its number (or any row of labels) read from the right in a right-to-left language:
// while the stored language is one of those listed, the row's objects swap sides within the span they
// take together and their texts align to the other side, so "best 100" reads "100 best" from the right.
// The same mirror again restores the row, so switching languages back and forth leaves it as it was.
// On the objects that hold such rows (the upgrade panel, the death page); it looks at the stored
// language each frame it is active, a few compares.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class RightToLeftRow : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> Objects;  // the row, each with a UiRect
    std::vector<std::string> Languages{"Arabic"};          // the stored language names read from the right

    void describe(engine::FieldVisitor& v) override;
    void onFrame() override;

    bool mirrored() const { return mirrored_; }

private:
    void mirror();
    bool mirrored_ = false;
};

}  // namespace game
