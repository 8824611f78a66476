#include "flow/StatisticsCounter.h"

namespace game {

TA_REGISTER_COMPONENT(StatisticsCounter);

}  // namespace game
