// A directional light, the sun of the arena: it shines along its object's forward axis with one colour
// and intensity. Renderers that cast shadows cast them from it.
// Scene data places it; the renderer uses the first active, enabled one.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/GameObject.h"

namespace engine {

class Light : public Component {
public:
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;  // multiplier of the colour, >= 0 (0 is dark)

    void describe(FieldVisitor& v) override {
        v.field("color", color);
        v.field("intensity", intensity);
    }

    Vec3 direction() const { return transform().forward(); }
};

}  // namespace engine
