#include "flow/TutorialController.h"

namespace game {

TA_REGISTER_COMPONENT(TutorialController);

}  // namespace game
