#include "torus/PefectTorus.h"

namespace game {

TA_REGISTER_COMPONENT(PefectTorus);

}  // namespace game
