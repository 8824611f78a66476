// The torus-cube spawner of the dark-cubes side: at each spawn tick it draws a number, and a draw below
// the number of its spawn points brings the torus cube of that kind at that kind's point.
// Scene data places one per dark-cubes side; the wave spawner calls Check() through Gf2::master.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/GameObject.h"

namespace game {

class TorusEnemy_Spowner : public engine::Behaviour {
public:
    int32_t RandomValue = 0;      // the last draw; a new torus cube reads its torus level through it
    int32_t MaxRandomValue = 50;  // exclusive upper bound of the draw
    // Parallel per torus-cube kind: entry i of each belongs to kind i.
    std::vector<uint8_t> TorusLevel = std::vector<uint8_t>(4);
    std::vector<engine::TemplateRef> TorusEnemy = std::vector<engine::TemplateRef>(4);
    std::vector<engine::Ref<engine::GameObject>> SpownPoint = std::vector<engine::Ref<engine::GameObject>>(4);

    void describe(engine::FieldVisitor& v) override;

    // One torus-cube draw; nothing during the after-bomb waves. Ignores the cap on active cubes.
    void Check();
};

}  // namespace game
