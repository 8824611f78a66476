// Rules that a cube's set-up and its damage share: the dark enemy types, whether the perfect torus is
// up, whether an upgrade at its ceiling protects it, and the break of the torus by a dark cube.
// Used by EnemyController and EnemyDamage only.
#pragma once

#include <cstdint>

namespace game {

// The dark types, which break the perfect torus on sight unless an upgrade is at its ceiling.
inline constexpr int32_t kDarkTypeA = 18;
inline constexpr int32_t kDarkTypeB = 19;

inline bool isDarkType(int32_t enemyType) { return enemyType == kDarkTypeA || enemyType == kDarkTypeB; }

// The perfect torus of the registry exists and has fired (its isActive).
bool perfectTorusIsUp();
// Either max marker of the shop (the health or the damage upgrade at its ceiling) is switched on.
bool maxMarkerIsActive();
// A dark cube breaks the perfect torus: the info line "Call Destroy Torus", then the torus's break.
void breakPerfectTorus();

}  // namespace game
