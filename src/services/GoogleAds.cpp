#include "services/GoogleAds.h"

namespace game {

TA_REGISTER_COMPONENT(GoogleAds);

}  // namespace game
