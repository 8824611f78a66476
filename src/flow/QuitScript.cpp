/*
 * Hands the Quit operation, bound by name in describe(), straight to the engine's quit call.
 */
#include "flow/QuitScript.h"

#include "platform/EngineCalls.h"

namespace game {

TA_REGISTER_COMPONENT(QuitScript);

void QuitScript::Quit() {
    engine::quitApplication();
}

}  // namespace game
