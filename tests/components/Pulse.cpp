/*
 * Registers Pulse so scene JSON can create it by type name.
 */
#include "ComponentFixture.h"

namespace components_test {

TA_REGISTER_COMPONENT(Pulse);

}  // namespace components_test
