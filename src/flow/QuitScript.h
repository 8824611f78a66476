// Ends the application from a control of the interface (the quit button of the pause menu).
// Nothing else: the store drains on the way out as on any exit.
// Scene data puts it next to the control that calls Quit().
#pragma once

#include "platform/scene/Component.h"

namespace game {

class QuitScript : public engine::Behaviour {
public:
    void describe(engine::FieldVisitor& v) override {
        v.op("Quit", [this] { Quit(); });
    }
    void Quit();
};

}  // namespace game
