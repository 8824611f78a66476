/*
 * Registers the shadow component, whose fields are described in its header.
 */
#include "platform/ui/ShadowEffect.h"

namespace engine {

TA_REGISTER_COMPONENT(ShadowEffect);

}  // namespace engine
