#include "platform/ui/Image.h"

namespace engine {

TA_REGISTER_COMPONENT(Image);

}  // namespace engine
