// Colours a buy control by whether the player can pay for it now, the way the shop colours the torus and
// bomb buttons: warm while the coins reach the price (and the upgrade is not at its ceiling), grey
// otherwise. It only reads the stats; the purchase itself stays the button's binding.
// On the upgrade panel's and the remove-ads panel's buy buttons (templates); the engine calls it.
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace engine {
class Image;
}

namespace game {

class AffordColour : public engine::Behaviour {
public:
    engine::Ref<engine::Image> Target;
    std::string Item = "health";  // "health", "damage" or "removeAds"
    engine::Color Affordable{0.15f, 0.55f, 0.3f, 0.95f};
    engine::Color TooDear{0.3f, 0.3f, 0.33f, 0.8f};

    void describe(engine::FieldVisitor& v) override;
    void onFrame() override;

    bool affordable() const;
};

}  // namespace game
