#include "player/PlayerStats.h"

namespace game {

TA_REGISTER_COMPONENT(PlayerStats);

}  // namespace game
