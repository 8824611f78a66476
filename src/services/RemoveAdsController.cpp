#include "services/RemoveAdsController.h"

namespace game {

TA_REGISTER_COMPONENT(RemoveAdsController);

}  // namespace game
