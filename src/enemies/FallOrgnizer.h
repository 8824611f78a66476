// The fall guard: a contact volume under the arena that puts the player's figure back on the side in
// play and removes any cube that falls in. On the dark-cubes side the figure is also shielded from
// contacts for a moment after it lands, so that it does not land in an attack.
// One per fall volume (the fallGuard template, one in every scene); physics contacts drive it.
#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace game {

class FallOrgnizer : public engine::Behaviour {
public:
    // Return positions: 0 to 2 for the first side, 3 to 5 for the dark-cubes side.
    std::vector<engine::Vec3> PlayerPos = std::vector<engine::Vec3>(6);
    float DeleyTime = 2.0f;  // [s] of real time the figure's contact shape stays off after a dark-side return

    void describe(engine::FieldVisitor& v) override;
    void onContactStay(engine::GameObject& other) override;

    // Whether the figure is shielded now: its sphere ContactShape switched off, or, when the ball is its
    // own contact shape (a RollingBody), the ball's contacts not reported. The ball rolls and steers
    // on under the shield; only its contacts stop.
    static bool isShielded(const engine::GameObject& figure);

private:
    void returnPlayer(engine::GameObject& figure);
    engine::Sequence landingShield(engine::Ref<engine::GameObject> figure);
    static void setShield(engine::GameObject& figure, bool on);
};

}  // namespace game
