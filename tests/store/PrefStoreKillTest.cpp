// The store against the game being killed: a forked child writes and reports over a pipe, the parent
// SIGKILLs it and reopens the file. Nothing here depends on how fast the store commits: a write the
// child has seen committed (a drain() returned after it) must be on disk, the file must hold the writes
// up to some point and none after it (a commit lands whole), every value must be one the child wrote to
// that key, and a write left to the writer alone must reach the file by itself. How soon it does (the
// store's promise: within 100 ms) is measured by bench_store, BM_WriteReachesTheFile.
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"
#include "store/KillChild.h"
#include "store/StoreTestFiles.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <thread>

namespace {

using namespace store_test;

using engine::PrefStore;
using engine::log::Level;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class KillTest : public ::testing::Test {
protected:
    // The error lines these tests provoke are checked through the history, not printed.
    void SetUp() override {
        engine::log::setConsoleEnabled(false);
        engine::log::clearHistory();
    }
    void TearDown() override { engine::log::setConsoleEnabled(true); }
    store_test::TempDir dir_;
};

// No drain: the writer must take the writes to the file on its own (the game never drains mid-run).
// The parent watches the file through a reader of its own until all three are committed, then kills.
TEST_F(KillTest, AWriteReachesTheFileOnItsOwnAndSurvivesSigkill) {
    Child child = spawn(dir_.path(), [](PrefStore& store, int ackFd) {
        store.setInt("Survives Kill", 4242);
        store.setFloat("Survives Kill Float", 0.5f);
        store.setString("Survives Kill Text", "still here");
        reportWritten(ackFd, 3);
    });
    ASSERT_GT(child.pid, 0);
    Reports reports(child.ackFd);
    const std::string file = dir_.file("prefs.db");
    const auto onDisk = [&] {
        return committedText(file, "Survives Kill") == "4242" && committedText(file, "Survives Kill Float") == "0.5" &&
               committedText(file, "Survives Kill Text") == "still here";
    };
    const Clock::time_point stuck = Clock::now() + kStuckAfter;
    bool committed = false;
    while (!(committed = reports.written() == 3 && onDisk()) && Clock::now() < stuck) reports.read(1);
    EXPECT_TRUE(killAndReap(child));
    close(child.ackFd);
    ASSERT_TRUE(committed) << "the writes never reached the file without a drain (reported: " << reports.written()
                           << ")";

    PrefStore store(dir_.path());
    EXPECT_EQ(store.getInt("Survives Kill"), 4242);
    EXPECT_EQ(store.getFloat("Survives Kill Float"), 0.5f);
    EXPECT_EQ(store.getString("Survives Kill Text"), "still here");
    EXPECT_EQ(engine::log::count(Level::Error, "prefs"), 0);
}

// Three keys, one per type, take turns: write i goes to key i % 3, so every value names its key and
// its position in the sequence. Floats are exact up to 2^24 writes, far more than a round makes.
constexpr int kKeys = 3;
constexpr const char* kKeyNames[kKeys] = {"Kill Int", "Kill Float", "Kill Text"};
constexpr int64_t kSentinel = -1;  // what the parent leaves in every key between rounds
constexpr uint32_t kMaxWrites = 1u << 24;

void writeSentinels(PrefStore& store) {
    store.setInt(kKeyNames[0], static_cast<int32_t>(kSentinel));
    store.setFloat(kKeyNames[1], static_cast<float>(kSentinel));
    store.setString(kKeyNames[2], std::to_string(kSentinel));
}

// The child: the writes in sequence, each reported, and after every 1 to 200 of them (drawn from the
// seed) a drain, reported as committed once it returns.
void writeSequence(PrefStore& store, int ackFd, unsigned seed) {
    std::mt19937 rng(seed);
    uint32_t drainAt = 1 + rng() % 200;
    for (uint32_t i = 1; i < kMaxWrites; ++i) {
        switch (i % kKeys) {
            case 0: store.setInt(kKeyNames[0], static_cast<int32_t>(i)); break;
            case 1: store.setFloat(kKeyNames[1], static_cast<float>(i)); break;
            default: store.setString(kKeyNames[2], std::to_string(i)); break;
        }
        if (!reportWritten(ackFd, i)) return;
        if (i == drainAt) {
            store.drain();
            if (!reportCommitted(ackFd, i)) return;
            drainAt = i + 1 + rng() % 200;
        }
    }
}

// The stored value of key k as a sequence number, or nullopt when the key is absent or unreadable.
std::optional<int64_t> storedSequence(const PrefStore& store, int k) {
    const char* key = kKeyNames[k];
    if (!store.hasKey(key)) return std::nullopt;
    switch (k) {
        case 0: return store.getInt(key, -2);
        case 1: {
            const float f = store.getFloat(key, -2.0f);
            if (f != static_cast<float>(static_cast<int64_t>(f))) return std::nullopt;  // not a whole number
            return static_cast<int64_t>(f);
        }
        default: {
            const std::string text = store.getString(key, "-2");
            char* end = nullptr;
            const long long v = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0') return std::nullopt;
            return v;
        }
    }
}

TEST_F(KillTest, RandomKillsDuringContinuousWritesNeverLoseCommittedWritesNorSplitACommit) {
    constexpr int kRounds = 20;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The clock only picks the moment of the kill. Even rounds count from the fork, so some kills land
    // while the child is still opening the file; odd rounds count from the first drain that returned,
    // so every one of them has committed writes to check.
    std::uniform_int_distribution<int> fromFork(5, 250);
    std::uniform_int_distribution<int> fromFirstCommit(0, 100);

    {
        PrefStore store(dir_.path());
        writeSentinels(store);
    }
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const unsigned childSeed = static_cast<unsigned>(rng());
        const Clock::time_point start = Clock::now();
        Child child = spawn(dir_.path(), [childSeed](PrefStore& s, int ackFd) { writeSequence(s, ackFd, childSeed); });
        ASSERT_GT(child.pid, 0);
        const bool fromCommit = round % 2 == 1;
        const auto delay = std::chrono::milliseconds(fromCommit ? fromFirstCommit(rng) : fromFork(rng));
        Reports reports(child.ackFd);
        ASSERT_TRUE(killWhenDue(child, reports, start, delay, fromCommit ? std::optional<uint32_t>(1) : std::nullopt, 100));
        ASSERT_TRUE(!fromCommit || reports.committed() > 0) << "no drain returned: the store never committed";

        engine::log::clearHistory();
        PrefStore store(dir_.path());
        EXPECT_EQ(engine::log::count(Level::Error, "prefs"), 0) << "the file did not survive the kill";
        std::array<int64_t, kKeys> v{};
        for (int k = 0; k < kKeys; ++k) {
            const std::optional<int64_t> stored = storedSequence(store, k);
            ASSERT_TRUE(stored.has_value()) << kKeyNames[k] << " is missing or holds something never written";
            v[k] = *stored;
        }
        // Commits land whole and in order, so the file holds the writes up to some write, none after it.
        const int64_t through = std::max<int64_t>(0, *std::max_element(v.begin(), v.end()));
        // The child may have stored write written + 1 and died before reporting it.
        EXPECT_LE(through, int64_t{reports.written()} + 1) << "write " << through << " was never made";
        EXPECT_GE(through, int64_t{reports.committed()})
            << "a drain returned after write " << reports.committed() << ", but the file holds only up to " << through;
        for (int k = 0; k < kKeys; ++k) {
            SCOPED_TRACE(kKeyNames[k]);
            const int64_t expected = newestWriteTo(k, through, kKeys);
            if (v[k] != kSentinel) {
                EXPECT_EQ(v[k] % kKeys, k) << "value " << v[k] << " was never written to this key";
            }
            EXPECT_EQ(v[k], expected == 0 ? kSentinel : expected)
                << "the file holds write " << through << " but not all of the writes before it";
        }
        writeSentinels(store);  // the next child starts from a known state
    }
}

}  // namespace
