// The invariant checker of long runs: after every frame it recounts from the live scene what the
// run-wide counters claim, looks for timed sequences that outlived their owner and compares the saved
// statistics with the store; at the end it checks that the store's file holds what the game wrote.
// Made by the headless runner for --check-invariants; the soak script reads its count of breaks from
// the summary line (field invariant_breaks).
#pragma once

#include <cstdint>
#include <string>

namespace engine {
class Engine;
}

namespace app {

class InvariantChecker {
public:
    explicit InvariantChecker(engine::Engine& engine);

    // After each frame: counters against live cubes, orphan sequences, statistics against the store.
    void checkFrame(int64_t frame);
    // After the last frame, with the store drained: a second store opened on the same file must read
    // every key the game uses exactly as the live store does.
    void checkStoreFile(int64_t frame);

    int64_t breaks() const { return breaks_; }
    // [KiB] the process's peak resident memory so far.
    static int64_t peakMemoryKb();

private:
    void fail(int64_t frame, const std::string& what);

    engine::Engine& engine_;
    int64_t breaks_ = 0;
    // The scene load of the last check: counters are recounted per scene. A reloaded scene may sit at
    // the address of the one it replaced, so the engine's load count tells them apart.
    int64_t sceneLoad_ = -1;
    int64_t framesInScene_ = 0;
};

}  // namespace app
