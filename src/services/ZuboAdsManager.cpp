#include "services/ZuboAdsManager.h"

namespace game {

TA_REGISTER_COMPONENT(ZuboAdsManager);

}  // namespace game
