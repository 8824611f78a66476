// Shows a hostile ring's strength: its level picks the ring's look, in the colour of the charger level
// that matches it and with as many bright arcs as the level, so the player sees at a glance whether the
// torus in hand breaks it. It reads the ring's level and changes nothing of the game.
// On the ring of the torus-cube template, beside its TorusDamage; the engine calls it.
#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace engine {
class Renderer;
}

namespace game {

class TorusDamage;

class RingStrength : public engine::Behaviour {
public:
    engine::Ref<TorusDamage> Ring;
    engine::Ref<engine::Renderer> Mesh;
    std::vector<engine::MaterialRef> Levels;  // entry n - 1 for level n; higher levels take the last

    void describe(engine::FieldVisitor& v) override;
    void onFrame() override;
};

// Shows the shared charge on a charging pad: a glowing disc on the pad grows from its middle to its
// rim as the charge fills. It reads the charger in use and changes nothing of the game.
// On the pads of the arenas with a charger (scene data); the engine calls it.
class PadCharge : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Fill;  // the disc, scaled in x and z
    float FullRadius = 2.2f;               // [m] across the disc at a full charge

    void describe(engine::FieldVisitor& v) override;
    void onFrame() override;

    float shownFraction() const { return shown_; }

private:
    float shown_ = -1;
};

}  // namespace game
