#include "platform/render/Camera.h"

namespace engine {

TA_REGISTER_COMPONENT(Camera);

}  // namespace engine
