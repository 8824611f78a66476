// A stroke around the Text of the same object: the text drawn again in the outline colour, shifted by
// the width in eight directions, under the text itself (titles, numbers over busy backgrounds).
// Switched on and off with the component's enabled flag. Scene data places it; the UI renderer draws it.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class Outline : public Component {
public:
    Color color{0, 0, 0, 0.8f};
    float width = 3;  // [px] of the reference screen

    void describe(FieldVisitor& v) override {
        v.field("color", color);
        v.field("width", width);
    }
};

}  // namespace engine
