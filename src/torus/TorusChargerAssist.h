// A charging pad: while the player's figure stands in its volume the shared charge of the charger in use
// grows, and each full charge raises the charger's level, fires the perfect torus at this pad's ring
// level and sends the pad gliding to one of its spots. After the last level a full charge removes the pad.
// Scene data places the pads of a side with a contact volume; the physics step and the frame drive them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace engine {
class WorldLabel;
}

namespace game {

class TorusChargerAssist : public engine::Behaviour {
public:
    uint8_t TorusLevel = 2;                        // ring level this pad gives the perfect torus
    std::vector<engine::Ref<engine::WorldLabel>> text;  // labels on the pad showing the shared charge
    std::vector<engine::Vec3> Pos;                 // [m] world spots the pad may glide to
    float SmoothTime = 0.3f;                       // [1/s] fraction of the remaining way covered per second, >= 0
    bool move = false;                             // the pad is gliding
    float time = 0.0f;                             // [s] the current glide has lasted
    int32_t RandomValue = 0;                       // index into Pos of the glide target

    void describe(engine::FieldVisitor& v) override;
    void onFrame() override;
    void onContactStay(engine::GameObject& other) override;

    // Every label shows the shared charge in general format.
    void UpdateTexts();

private:
    bool removing_ = false;  // the pad's removal is already scheduled
};

}  // namespace game
