/*
 * Registers the floating text component, whose fields the header describes.
 */
#include "platform/render/WorldLabel.h"

namespace engine {

TA_REGISTER_COMPONENT(WorldLabel);

}  // namespace engine
