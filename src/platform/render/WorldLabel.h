// A text floating in the 3D world at its object's position, always facing the camera. The health number
// over each cube is one.
// Templates place it; game logic writes its text; the renderer draws it after the meshes.
#pragma once

#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {

class WorldLabel : public Component {
public:
    std::string text;  // UTF-8
    Color color{1, 1, 1, 1};
    float size = 0.5f;  // [m] height of a line of text in the world, > 0
    Color outline{0, 0, 0, 0};  // a stroke around the letters, so they read on any background; alpha 0: none
    float outlineWidth = 0.06f; // of the stroke, as a fraction of the line height

    void describe(FieldVisitor& v) override {
        v.field("text", text);
        v.field("color", color);
        v.field("size", size);
        v.field("outline", outline);
        v.field("outlineWidth", outlineWidth);
    }
};

}  // namespace engine
