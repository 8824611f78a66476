#include "player/HealthController.h"

namespace game {

TA_REGISTER_COMPONENT(HealthController);

}  // namespace game
