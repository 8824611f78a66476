#include "platform/render/Light.h"

namespace engine {

TA_REGISTER_COMPONENT(Light);

}  // namespace engine
