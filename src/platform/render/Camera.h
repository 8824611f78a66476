// The game's camera: a perspective view from its object along the forward axis, and the colour the frame
// is cleared to. Game logic moves its object (following the player in after-update).
// Scene data places it; the renderer draws through the first active, enabled one.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class Camera : public Component {
public:
    static constexpr bool kIsCamera = true;  // the scene keeps its main camera until one is switched
    float fieldOfView = 60.0f;  // [deg] vertical, in (0, 180)
    float nearPlane = 0.3f;     // [m] > 0
    float farPlane = 1000.0f;   // [m] > nearPlane
    Color clearColor{0.19f, 0.30f, 0.47f, 1};

    void describe(FieldVisitor& v) override {
        v.field("fieldOfView", fieldOfView);
        v.field("near", nearPlane);
        v.field("far", farPlane);
        v.field("clearColor", clearColor);
    }
};

}  // namespace engine
