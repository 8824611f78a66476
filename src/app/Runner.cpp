/*
 * Steps the engine by a fixed time slice until a frame budget set at construction is spent, then
 * reports the outcome as one JSON line. summary() reads the counters run() leaves behind together
 * with the live scene, so it belongs after run().
 */
#include "app/Runner.h"

#include <chrono>
#include <cmath>

#include "app/JsonLine.h"
#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "platform/Engine.h"

namespace app {

int64_t framesFor(const Options& options) {
    // An explicit frame count wins over seconds, even when it is zero.
    if (options.frames) return *options.frames;
    double seconds = options.seconds.value_or(kDefaultHeadlessSeconds);
    // Rounded because a quotient such as 2.9999999 would lose a frame if truncated.
    return static_cast<int64_t>(std::llround(seconds / kFixedFrameSeconds));
}

HeadlessRunner::HeadlessRunner(const Options& options, engine::Engine& engine)
    : options_(options), engine_(engine), frameBudget_(framesFor(options)) {}

// Until a start control exists in the scene, the run starts the way that control will: by enabling
// the spawner in use.
void HeadlessRunner::startRun() {
    if (!game::Gf2::master) return;
    if (game::SpownController* spawner = game::Gf2::master->spownController.get()) spawner->setEnabled(true);
}

bool HeadlessRunner::run() {
    auto start = std::chrono::steady_clock::now();
    startRun();
    // A frame that ends in the break below skips the increment, so framesRun_ leaves it out.
    for (; framesRun_ < frameBudget_ && !engine_.quitRequested(); ++framesRun_) {
        engine_.frame(kFixedFrameSeconds);
        if (!engine_.scene()) break;  // a requested scene failed to load
    }
    wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Quitting early still returns true; only a missing scene returns false.
    return engine_.scene() != nullptr;
}

std::string HeadlessRunner::summary() const {
    JsonLine line;
    line.add("scene", static_cast<int32_t>(engine_.scene() ? engine_.scene()->buildIndex() : -1))
        .add("seed", options_.seed)
        .add("frames", framesRun_)
        .add("game_seconds", engine_.clock().gameTime)
        .add("real_seconds", wallSeconds_)
        .add("cubes_created", engine_.instantiatedWithTag("Enemy"));
    // While d stays null the last three fields are written as zeros, which keeps the set of keys
    // constant.
    const game::DifficultyController* d = nullptr;
    if (game::Gf::master) d = game::Gf::master->difficultyController.get();
    line.add("round", d ? d->Round : 0)
        .add("active_spawn_points", d ? d->ActiveSpownPoints : 0)
        .add("next_spawn_timer", d ? d->NextSpownTimer : 0.0f);
    return line.str();
}

}  // namespace app
