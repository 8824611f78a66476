// A drop shadow under the Text or Image of the same object: the same shape again, in the shadow colour,
// shifted by the distance. Switched on and off with the component's enabled flag.
// Scene data places it; the UI renderer draws it.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class ShadowEffect : public Component {
public:
    Color color{0, 0, 0, 0.5f};
    Vec2 distance{1, -1};  // [px] of the reference screen; +x right, +y up

    void describe(FieldVisitor& v) override {
        v.field("color", color);
        v.field("distance", distance);
    }
};

}  // namespace engine
