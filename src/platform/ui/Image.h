// A filled UI rectangle: a flat colour, or a sprite the renderer draws procedurally, tinted by the colour.
// It can be drawn only partly filled, for progress bars and timers.
// Scene data places it; game logic and animations write it; the UI renderer draws it.
#pragma once

#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    std::string sprite;      // name of a procedurally drawn sprite; "" draws a plain rectangle
    float fillAmount = 1.0f; // fraction drawn from the left edge, 0..1 (values outside are clamped when drawn)
    bool raycastTarget = true;  // false: touches pass through it (to what lies below, or to the 3D world)

    void describe(FieldVisitor& v) override {
        v.field("color", color);
        v.field("sprite", sprite);
        v.field("fillAmount", fillAmount);
        v.field("raycastTarget", raycastTarget);
    }
};

}  // namespace engine
