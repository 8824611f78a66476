/*
 * Registers the back-key component and exposes its button reference to field visitors.
 */
#include "platform/ui/BackKeyButton.h"

#include "platform/scene/Fields.h"
#include "platform/ui/Button.h"

namespace engine {

TA_REGISTER_COMPONENT(BackKeyButton);

void BackKeyButton::describe(FieldVisitor& v) { v.field("button", button); }

}  // namespace engine
