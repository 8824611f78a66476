// The wave the player is in, shown in the in-run display: the difficulty's Round as a number beside its
// caption, which pops (grows and settles back) each time the round goes up.
// On the in-run display's round chip (templates/hud.json); the engine calls it, it changes nothing of the game.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace engine {
class Text;
}

namespace game {

class RoundIndicator : public engine::Behaviour {
public:
    engine::Ref<engine::Text> Value;  // the number
    float PopSeconds = 0.35f;         // [s] of real time the pop of a new round takes, > 0
    float PopScale = 1.45f;           // how much larger the number starts

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    void onAfterUpdate() override;

    int32_t shownRound() const { return shown_; }

private:
    int32_t shown_ = -1;
    double poppedAt_ = -1;
};

}  // namespace game
