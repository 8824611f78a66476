// Removes or hides its own scene object a fixed time after it starts or is switched on, so designers can
// give short-lived objects (hints, tickers, flashes) their lifetime in scene data alone.
// Attached in scene data and templates; the engine calls it, nothing else does.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace game {

class ObjectAssist : public engine::Behaviour {
public:
    int32_t Action = 0;        // 0 = destroy, 1 = hide, 2 = hide and reset the spawn timer
    bool OnStart = true;       // run the action on the first frame (actions 0 and 1 only)
    bool OnActivate = false;   // run the action on every activation (actions 0, 1 and 2)
    float DestroyTime = 2.0f;  // [s] of game time until destruction (action 0), >= 0
    float FalseTime = 2.0f;    // [s] of real time until hiding (action 1), >= 0
    float FalseTime2 = 2.0f;   // [s] of real time until hiding (action 2), >= 0
    float TimerValue = 4.0f;   // [s] given to the spawn timer when action 2 hides the object

    void describe(engine::FieldVisitor& v) override;
    void onEnable() override;
    void onFirstFrame() override;

private:
    void runAction(bool allowTimerReset);
    engine::Sequence hideLater(float seconds, bool resetTimer);
};

}  // namespace game
