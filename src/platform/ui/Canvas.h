// The root of a piece of user interface: everything under a Canvas is laid out against the 1920x1080
// reference screen and drawn over the 3D view. Canvases with a higher sort order draw on top.
// Scene data places it; the UI renderer and the touch input read it.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace engine {

class Canvas : public Component {
public:
    int32_t sortOrder = 0;  // draw order among canvases; higher draws later (on top) and takes taps first
    // Lays out in the whole safe area, the ad banner's strip included: the ad network's own canvases.
    // Every other canvas stands above the banner (UiScreen).
    bool coversBanner = false;

    void describe(FieldVisitor& v) override {
        v.field("sortOrder", sortOrder);
        v.field("coversBanner", coversBanner);
    }

    // The nearest Canvas on the object or above it; nullptr when the object is not under one.
    static Canvas* of(const GameObject& object);
};

}  // namespace engine
