// The wave counters of a scene: the level Round that picks enemy types, how many cubes a spawn tick
// tries to create, and the spawn timer with its shrinking interval. Every spawner shares this one timer.
// One per scene, reached as Gf::difficulty(); the spawner in use advances it each frame.
// The spawn timer and its interval change only here: the spawner, the bomb, the torus and the show ask.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace game {

class DifficultyController : public engine::Behaviour {
public:
    int32_t Round = 1;                      // wave level; selects the enemy types of new cubes
    int32_t MaxRound = 0;                   // Round never rises past it; the number of enemy types
    int32_t AfterBombRound = 1;             // index of the after-bomb burst, and the type its cubes copy
    int32_t DifficultyLevelCounter = 1;     // spawn ticks counted toward the next level-up
    int32_t MaxDifficultyLevelCounter = 5;  // counter value at which a tick is a level-up
    int32_t Stop_7_At = 0;                  // non-zero: Round climbs at every level-up until it gets here
    int32_t ActiveSpownPoints = 2;          // cubes one tick tries to create
    int32_t BeforeBombActiveSpownPoints = 0;  // ActiveSpownPoints saved by a bomb, restored after the calm
    float SpownTimerValue = 0.0f;           // [s] accumulated toward the next tick
    float DefaultSpownTimerValue = 6.5f;    // [s] interval restored when the after-bomb calm ends
    float NextSpownTimer = 5.0f;            // [s] current interval between ticks
    float NextSpownTimerSpeed = 4.0f;       // [s] floor: the interval shrinks only while above it
    float BombNextSpownTimer = 5.0f;        // [s] interval between after-bomb bursts

    void describe(engine::FieldVisitor& v) override;
    // Starts the level count afresh and takes the number of enemy types from the registry's tables.
    void onFirstFrame() override;

    // The spawner's frame: below the interval the timer runs on by dt and no tick is due; at or past it
    // the timer starts again from 0 and a tick is due (time beyond the interval is dropped on purpose:
    // a long frame never brings two ticks).
    bool countTowardTick(float dt);
    // The next tick comes a whole interval from now (a bomb, the dark-500 show).
    void restartTick();
    // The next tick comes as if `elapsed` seconds of the interval had already passed (the tutorial,
    // a hint hiding itself).
    void restartTickFrom(float elapsed);
    // The interval between ticks becomes `seconds` (the long ring's fast spawning, and its end).
    void setTickInterval(float seconds);
    // Every tick shortens the interval by `step` while it is above its floor NextSpownTimerSpeed.
    void shortenTickInterval(float step);
    // A bought short ring slows spawning: the interval grows by `seconds`, never past the default.
    void slowSpawningBy(float seconds);
    // The interval the after-bomb calm returns to (the dark-cubes side has its own).
    void setDefaultTickInterval(float seconds);
};

}  // namespace game
