#include "torus/TorusCharger.h"

namespace game {

TA_REGISTER_COMPONENT(TorusCharger);

}  // namespace game
