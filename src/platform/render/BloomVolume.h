// Switches the bloom post-effect on: while an active, enabled BloomVolume is in the scene, bright and
// emissive parts of the picture bleed light into their surroundings; without one the picture is plain.
// Scene data puts it on the object that stands for the effect; the renderer looks for it every frame.
#pragma once

#include "platform/scene/Component.h"

namespace engine {

class Scene;

class BloomVolume : public Component {
public:
    float intensity = 1.0f;  // multiplier of the blurred glow added to the picture, in [0, 4]
    float threshold = 0.8f;  // brightness above which lit colour starts to glow, in [0, 1]

    void describe(FieldVisitor& v) override {
        v.field("intensity", intensity);
        v.field("threshold", threshold);
    }
};

// The first active, enabled volume of the scene, or nullptr (bloom off).
BloomVolume* activeBloomVolume(const Scene& scene);

}  // namespace engine
