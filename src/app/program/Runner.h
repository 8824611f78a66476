// The headless runner: runs the loaded game at a fixed frame time as fast as the machine allows and
// prints one JSON summary line, every field counted from what happened in the run.
// Made by main for --headless (and where there is no display); tests drive it too. With --autoplay it
// adds the autoplay player to the engine for the length of the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>
#include <memory>
#include <string>
#include <vector>

#include "app/program/Options.h"

namespace engine {
class Engine;
}

namespace app {

class Autoplay;
class RandomInput;
class InvariantChecker;

constexpr float kFixedFrameSeconds = 1.0f / 60.0f;  // [s] headless frame time
constexpr double kDefaultHeadlessSeconds = 60.0;     // [s] when neither --seconds nor --frames is given

class HeadlessRunner {
public:
    HeadlessRunner(const Options& options, engine::Engine& engine);
    ~HeadlessRunner();

    // Runs every frame; false if a scene load failed on the way (the error is logged).
    bool run();
    // For a loop that steps the frames itself (the windowed loop with --record): begin() before the
    // first frame and frameDone() after each; summary() then reads as it does after run().
    void begin();
    void frameDone();
    // The one-line JSON summary of the run so far.
    std::string summary() const;

    // Before run(): one tab-separated line per frame goes to `out` after the last frame (nothing is
    // written while the frames run), under a header naming the columns.
    void writeFrameTimes(std::FILE* out) { frameTimesOut_ = out; }

    int64_t framesRun() const { return framesRun_; }
    double wallSeconds() const { return wallSeconds_; }
    const Autoplay* autoplay() const { return autoplay_.get(); }

private:
    // The game's lifetime counters as the store holds them: the statistics save at every change.
    struct Tally {
        int64_t runs = 0;
        int64_t deaths = 0;
        int64_t kills = 0;
        int64_t torusLong = 0;
        int64_t torusShort = 0;
        int64_t bombs = 0;
    };
    Tally tally() const;
    void watchFrame();
    // What the frame-times lines count, read between frames.
    struct Counts {
        int64_t cubesMade = 0;
        int64_t made = 0;
        int64_t sceneLoads = 0;
        Tally tally;
    };
    Counts counts() const;
    struct FrameRecord {
        int64_t frame;
        float wallUs, cpuUs;
        int32_t cubesMade, otherMade, kills, bombs, deaths, sceneLoads, crowd;
    };
    void writeFrameRecords(const std::vector<FrameRecord>& records) const;

    const Options& options_;
    engine::Engine& engine_;
    std::unique_ptr<Autoplay> autoplay_;
    std::unique_ptr<RandomInput> randomInput_;  // --random-input
    std::unique_ptr<InvariantChecker> invariants_;  // --check-invariants
    std::FILE* frameTimesOut_ = nullptr;             // --frame-times
    int64_t frameBudget_ = 0;
    int64_t framesRun_ = 0;
    double wallSeconds_ = 0;
    std::chrono::steady_clock::time_point begun_;
    Tally before_;
    int32_t attackersMax_ = 0;
    int32_t sceneChanges_ = 0;   // loads of another arena than the one before (not restarts)
    int32_t lastScene_ = -1;
    std::vector<int32_t> scenesVisited_;  // build indices in the order played, the first one included
    bool darkSide_ = false;
    int64_t pickupsBefore_ = 0;  // the run reached the dark-cubes side at some frame
};

int64_t framesFor(const Options& options);

}  // namespace app
