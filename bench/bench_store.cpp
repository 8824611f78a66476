// What a preference write costs the game thread, on a real file store in /tmp.
// The goal is at most 1 us per write; the disk work happens on the store's writer thread.
// Run by hand (build/release/bench/bench_store); the test suite does not run it.
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class BenchDir {
public:
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ta_bench_store_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The keys of the end-of-run statistics save: six totals and twenty per-type counters.
std::vector<std::string> statisticsKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 6; ++i) keys.push_back("Statistics Data " + std::to_string(i));
    for (int i = 0; i < 20; ++i) keys.push_back("Statistics Data_1 " + std::to_string(i));
    return keys;
}

// Stands in for the rest of a frame between saves: long enough for the writer to commit and go
// idle, while the game thread keeps running on its core (as it does in the game) instead of
// sleeping in drain(), which would make every save start on cold caches.
void runFrameWork() {
    const auto until = Clock::now() + std::chrono::microseconds(1000);
    while (Clock::now() < until) {
    }
}

void saveStatistics(engine::PrefStore& store, const std::vector<std::string>& keys, int32_t round) {
    for (size_t i = 0; i < keys.size(); ++i) store.setInt(keys[i], round + static_cast<int32_t>(i));
}

// Back-to-back writes: the writer is busy committing most of the time, so few writes have to wake it.
void BM_SetInt(benchmark::State& state) {
    engine::log::setConsoleEnabled(false);
    BenchDir dir;
    engine::PrefStore store(dir.path());
    int32_t value = 0;
    for (auto _ : state) store.setInt("Statistics Data 0", ++value);
    state.SetItemsProcessed(state.iterations());
    store.drain();
}
BENCHMARK(BM_SetInt);

// One write with the writer idle between its polls, as in a frame that saves one setting.
void BM_SetIntWriterIdle(benchmark::State& state) {
    engine::log::setConsoleEnabled(false);
    BenchDir dir;
    engine::PrefStore store(dir.path());
    int32_t value = 0;
    for (auto _ : state) {
        runFrameWork();
        const auto start = Clock::now();
        store.setInt("Statistics Data 0", ++value);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    store.drain();
}
BENCHMARK(BM_SetIntWriterIdle)->UseManualTime()->Iterations(3000);

// The end-of-run save (26 writes), starting with the writer asleep each time.
void BM_StatisticsSave(benchmark::State& state) {
    engine::log::setConsoleEnabled(false);
    BenchDir dir;
    engine::PrefStore store(dir.path());
    const std::vector<std::string> keys = statisticsKeys();
    int32_t round = 0;
    for (auto _ : state) {
        runFrameWork();
        const auto start = Clock::now();
        saveStatistics(store, keys, ++round);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
    store.drain();
}
BENCHMARK(BM_StatisticsSave)->UseManualTime()->Iterations(3000);

// Not a game-thread cost: how long the same save takes to reach the file (write until drain()
// returns). Kill-safety needs this far below 100 ms.
void BM_StatisticsSaveCommitLatency(benchmark::State& state) {
    engine::log::setConsoleEnabled(false);
    BenchDir dir;
    engine::PrefStore store(dir.path());
    const std::vector<std::string> keys = statisticsKeys();
    int32_t round = 0;
    for (auto _ : state) {
        saveStatistics(store, keys, ++round);
        store.drain();
    }
}
BENCHMARK(BM_StatisticsSaveCommitLatency)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
