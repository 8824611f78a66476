#include "presentation/ObjectAssist.h"

#include "core/Gf.h"
#include "enemies/DifficultyController.h"
#include "platform/EngineCalls.h"
#include "platform/scene/GameObject.h"

namespace game {

TA_REGISTER_COMPONENT(ObjectAssist);

namespace {
constexpr int32_t kDestroy = 0;
constexpr int32_t kHide = 1;
constexpr int32_t kHideAndResetTimer = 2;
}  // namespace

void ObjectAssist::describe(engine::FieldVisitor& v) {
    v.field("Action", Action);
    v.field("OnStart", OnStart);
    v.field("OnActivate", OnActivate);
    v.field("DestroyTime", DestroyTime);
    v.field("FalseTime", FalseTime);
    v.field("FalseTime2", FalseTime2);
    v.field("TimerValue", TimerValue);
}

void ObjectAssist::onEnable() {
    if (OnActivate) runAction(true);
}

void ObjectAssist::onFirstFrame() {
    // The timer reset only makes sense for objects that come and go during play, not at load.
    if (OnStart) runAction(false);
}

void ObjectAssist::runAction(bool allowTimerReset) {
    switch (Action) {
        case kDestroy:
            // Game time: an object waiting to go away should not vanish while the game stands paused.
            engine::destroy(&gameObject(), DestroyTime);
            break;
        case kHide:
            startSequence(hideLater(FalseTime, false));
            break;
        case kHideAndResetTimer:
            if (allowTimerReset) startSequence(hideLater(FalseTime2, true));
            break;
        default:
            break;
    }
}

engine::Sequence ObjectAssist::hideLater(float seconds, bool resetTimer) {
    co_await engine::waitRealSeconds(seconds);
    gameObject().setActive(false);
    if (!resetTimer) co_return;
    if (Gf::master && Gf::master->difficultyController)
        Gf::master->difficultyController->restartTickFrom(TimerValue);
}

}  // namespace game
