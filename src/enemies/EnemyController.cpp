#include "enemies/EnemyController.h"

namespace game {

TA_REGISTER_COMPONENT(EnemyController);

}  // namespace game
