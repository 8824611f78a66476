// The interface kit's palette and type scale, for the screens the engine builds in code (the game
// service's sign-in prompt and leaderboard); the game's own screens carry the same values in their
// templates. The shapes are the sprites "panel", "button", "pill" and the icons (Sprites.h).
#pragma once

#include <cstdint>

#include "platform/math/Math.h"

namespace engine::uikit {

inline constexpr Color kBackdrop{0.02f, 0.04f, 0.14f, 0.35f};  // dims the game behind a dialog, towards night blue
inline constexpr Color kPanel{0.09f, 0.10f, 0.17f, 0.96f};     // dialogs and cards
inline constexpr Color kRow{0.16f, 0.18f, 0.28f, 0.95f};       // a line of a list on a panel
inline constexpr Color kTitle{1.0f, 0.85f, 0.3f, 1};           // titles (gold)
inline constexpr Color kTitleOutline{0.10f, 0.05f, 0.18f, 0.9f};
inline constexpr Color kText{1, 1, 1, 1};
inline constexpr Color kMutedText{0.75f, 0.78f, 0.86f, 1};
inline constexpr Color kConfirm{0.2f, 0.55f, 0.3f, 0.95f};     // the button that goes ahead
inline constexpr Color kNeutral{0.28f, 0.31f, 0.42f, 0.95f};   // cancel, close, back
inline constexpr Color kGold{1.0f, 0.8f, 0.2f, 1};             // first, second and third places
inline constexpr Color kSilver{0.8f, 0.84f, 0.92f, 1};
inline constexpr Color kBronze{0.88f, 0.58f, 0.32f, 1};

// [px] of the reference screen.
inline constexpr int32_t kTitleSize = 64;
inline constexpr int32_t kBodySize = 44;
inline constexpr int32_t kButtonSize = 44;
inline constexpr int32_t kSmallSize = 34;

}  // namespace engine::uikit
