// Makes a text label or an image pulse by driving its opacity with a sine wave of the game clock, so a
// hint like "tap to start" draws the eye without an animation file.
// Attached in scene data; the engine calls it every frame, nothing else does.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

namespace game {

class AlphaText : public engine::Behaviour {
public:
    float speedFade = 0.0f;                 // [rad/s] phase speed; one pulse takes 2*pi / speedFade seconds
    float count = 0.0f;                     // [rad] current phase
    engine::Ref<engine::Text> text;         // the target, if set
    engine::Ref<engine::Image> image;       // the target when text is not set
    engine::Color color{0, 0, 0, 255};      // red, green and blue of the target; its alpha is not used

    void describe(engine::FieldVisitor& v) override;
    void onFrame() override;
};

}  // namespace game
