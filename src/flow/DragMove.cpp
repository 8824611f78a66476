#include "flow/DragMove.h"

namespace game {

TA_REGISTER_COMPONENT(DragMove);

}  // namespace game
