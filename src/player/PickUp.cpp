#include "player/PickUp.h"

namespace game {

TA_REGISTER_COMPONENT(PickUp);

}  // namespace game
