// Switches the interface between the game's seven languages and remembers the choice.
// The language buttons of the start screen call it.
// One per scene, reached as Gf2::master->languageController.
#pragma once

#include "platform/scene/Component.h"

namespace game {

class LanguageController : public engine::Behaviour {};

}  // namespace game
