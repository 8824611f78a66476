#include "flow/DeathController.h"

namespace game {

TA_REGISTER_COMPONENT(DeathController);

}  // namespace game
