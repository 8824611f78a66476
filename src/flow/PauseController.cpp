#include "flow/PauseController.h"

namespace game {

TA_REGISTER_COMPONENT(PauseController);

}  // namespace game
