#include "flow/LanguageController.h"

namespace game {

TA_REGISTER_COMPONENT(LanguageController);

}  // namespace game
