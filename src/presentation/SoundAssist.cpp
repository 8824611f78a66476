#include "presentation/SoundAssist.h"

#include "platform/EngineCalls.h"
#include "platform/scene/GameObject.h"

namespace game {

TA_REGISTER_COMPONENT(SoundAssist);

void SoundAssist::onFirstFrame() {
    // Game time, like every other delayed removal: a sound object waits out a pause with its sound.
    engine::destroy(&gameObject(), DestroyTime);
}

}  // namespace game
