#include "platform/ui/Outline.h"

namespace engine {

TA_REGISTER_COMPONENT(Outline);

}  // namespace engine
