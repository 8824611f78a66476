// The game's side of the game service: what the registry, the death panel and the stats do with the
// service (sign-in on the first frame, the leaderboard control, the score report and the achievement).
// The operations are members of Gf, DeathController and PlayerStats, defined in GameServices.cpp.
#pragma once

namespace game {

inline constexpr double kGameServiceReportDelaySeconds = 1.0;  // [s] real time before a report goes out
inline constexpr double kAchievementCompletePercent = 100.0;   // [%] the achievement is all or nothing

}  // namespace game
