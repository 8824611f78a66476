// Switches the interface between the game's seven languages and remembers the choice.
// The language buttons of the start screen call it.
// One per scene, reached as Gf2::master->languageController.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace game {

class LanguageController : public engine::Behaviour {
public:
    std::string LanguageType;  // "English", "Arabic", "France", "German", "Spain", "Italy", "Japan", or empty

    void describe(engine::FieldVisitor& v) override { v.field("LanguageType", LanguageType); }
};

}  // namespace game
