// What a preference write costs the game thread, on a real file store in /tmp, and how soon it is on
// disk. The goals are at most 1 us per write on the game thread (the disk work happens on the store's
// writer thread), and every write in the file within 100 ms with nobody draining: the store's promise
// of what a kill may cost, measured here because no test may hold the store to a time.
// Run by hand (build/release/bench/bench_store); the test suite does not run it.
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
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

// Not a game-thread cost: how long the same save takes to reach the file when someone waits for it
// (write until drain() returns, which wakes the writer): what quitting or going to the background adds.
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

// The file as the next start would read it: a connection of its own, read-only.
class FileReader {
public:
    explicit FileReader(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot read " + path);
    }
    ~FileReader() {
        sqlite3_finalize(stmt_);
        sqlite3_close_v2(db_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool holds(const std::string& key, int32_t value) {
        sqlite3_bind_text(stmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const bool found = sqlite3_step(stmt_) == SQLITE_ROW && sqlite3_column_int(stmt_, 0) == value;
        sqlite3_reset(stmt_);  // ends the read, so the next one sees the newest commit
        return found;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// Seconds from a write until the file holds it, looking every 100 us (well below what is measured).
double secondsToFile(engine::PrefStore& store, FileReader& reader, const std::string& key, int32_t value) {
    const auto start = Clock::now();
    store.setInt(key, value);
    while (!reader.holds(key, value)) std::this_thread::sleep_for(std::chrono::microseconds(100));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void reportSpread(benchmark::State& state, std::vector<double> seconds) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    state.counters["worst_ms"] = seconds.back() * 1000;
}

// Also not a game-thread cost: a lone write, nobody draining (the game never does mid-run), until a
// reader of the file sees it: the writer's next poll (every 10 ms while the game writes) and its
// commit. A pause of a random part of a poll before each write lands the writes at every phase of the
// polls. The figure that counts is the worst write of a repetition.
void BM_WriteReachesTheFile(benchmark::State& state) {
    engine::log::setConsoleEnabled(false);
    BenchDir dir;
    engine::PrefStore store(dir.path());
    const std::string key = "Statistics Data 0";
    store.setInt(key, 0);
    store.drain();
    FileReader reader(store.filePath());
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> phase(0, 12000);  // [us]
    std::vector<double> seconds;
    int32_t value = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(phase(rng)));
        const double s = secondsToFile(store, reader, key, ++value);
        state.SetIterationTime(s);
        seconds.push_back(s);
    }
    reportSpread(state, std::move(seconds));
}
BENCHMARK(BM_WriteReachesTheFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The slowest case of the promise: the first write after the game has written nothing for longer than
// the store's linger (30 s), when its writer looks only every 40 ms. The wait is paid once for a dozen
// stores side by side, each written once after it; one repetition (the wait is most of the cost).
void BM_WriteReachesTheFileAfterQuiet(benchmark::State& state) {
    engine::log::setConsoleEnabled(false);
    constexpr int kStores = 12;
    constexpr auto kQuiet = std::chrono::seconds(31);  // past the store's kLinger
    const std::string key = "Statistics Data 0";
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> phase(0, 45000);  // [us]
    for (auto _ : state) {
        std::vector<std::unique_ptr<BenchDir>> dirs;
        std::vector<std::unique_ptr<engine::PrefStore>> stores;
        std::vector<std::unique_ptr<FileReader>> readers;
        for (int i = 0; i < kStores; ++i) {
            dirs.push_back(std::make_unique<BenchDir>());
            stores.push_back(std::make_unique<engine::PrefStore>(dirs.back()->path()));
            stores.back()->setInt(key, 0);
            stores.back()->drain();
            readers.push_back(std::make_unique<FileReader>(stores.back()->filePath()));
        }
        std::this_thread::sleep_for(kQuiet);
        std::vector<double> seconds;
        for (int i = 0; i < kStores; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(phase(rng)));
            seconds.push_back(secondsToFile(*stores[i], *readers[i], key, 1));
        }
        state.SetIterationTime(*std::max_element(seconds.begin(), seconds.end()));
        reportSpread(state, std::move(seconds));
        readers.clear();
        stores.clear();
    }
}
BENCHMARK(BM_WriteReachesTheFileAfterQuiet)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

}  // namespace

BENCHMARK_MAIN();
