// Hundreds of SIGKILLs against a child that writes many keys as fast as the game ever could and now
// and then drains, so most kills land while the writer thread is inside a transaction, some while the
// child is still opening the file. After every kill the file must open cleanly, every key must hold a
// value the child wrote to it, the file must hold the writes up to some point and none after it (a
// commit lands whole), and every write the child saw committed (a drain() returned after it) must be
// there. No check depends on how fast anything ran; the clock only picks when to kill. How soon a
// write reaches the disk without a drain is bench_store's BM_WriteReachesTheFile (goal: 100 ms).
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
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::PrefStore;
using engine::log::Level;
using store_test::newestWriteTo;
using store_test::Reports;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kShards = 10;            // the kills are split so CTest can run the shards side by side
constexpr int kKillsPerShard = 50;     // 500 kills in all
// Write i goes to key i % kKeys with value i, so a stored value names its key and its place in the
// sequence. Floats hold whole numbers exactly up to 2^24, far beyond what one child lifetime writes.
constexpr int kKeys = 48;
constexpr int64_t kSentinel = -1;  // what every key holds when a child starts

std::string keyName(int k) {
    static const char* kinds[] = {"Int", "Float", "Text"};
    return std::string("Storm ") + kinds[k % 3] + " " + std::to_string(k);
}

// A text value is its number and a filler of kFiller letters that depends on it: long enough that a
// commit spans many pages (and fills the log to a checkpoint every few dozen commits), so a commit
// torn between pages shows as a file that does not open or a text never written.
constexpr size_t kFiller = 1500;

std::string textValue(int64_t v) {
    return std::to_string(v) + " " + std::string(kFiller, static_cast<char>('a' + (v % 26 + 26) % 26));
}

void store(PrefStore& s, int k, int64_t v) {
    switch (k % 3) {
        case 0: s.setInt(keyName(k), static_cast<int32_t>(v)); break;
        case 1: s.setFloat(keyName(k), static_cast<float>(v)); break;
        default: s.setString(keyName(k), textValue(v)); break;
    }
}

// The stored value of key k as a sequence number; nullopt when absent or not something ever written.
std::optional<int64_t> stored(const PrefStore& s, int k) {
    const std::string key = keyName(k);
    if (!s.hasKey(key)) return std::nullopt;
    switch (k % 3) {
        case 0: return s.getInt(key, -2);
        case 1: {
            const float f = s.getFloat(key, -2.0f);
            if (f != static_cast<float>(static_cast<int64_t>(f))) return std::nullopt;
            return static_cast<int64_t>(f);
        }
        default: {
            const std::string text = s.getString(key, "x");
            char* end = nullptr;
            const long long v = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || end == text.c_str() || text != textValue(v)) return std::nullopt;
            return v;
        }
    }
}

// The child: bursts of one write per key, each burst reported, after one burst in eight a drain
// reported as committed, and now and then a short pause, so the kill finds the writer in every phase
// (committing for a drain or on its own, polling, lingering).
void writeBursts(PrefStore& s, int ackFd, unsigned seed) {
    std::mt19937 rng(seed);
    for (uint32_t i = 1;;) {
        for (int n = 0; n < kKeys; ++n, ++i) store(s, static_cast<int>(i % kKeys), i);
        if (!store_test::reportWritten(ackFd, i - 1)) return;
        if (rng() % 8 == 0) {
            s.drain();
            if (!store_test::reportCommitted(ackFd, i - 1)) return;
        }
        if (rng() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    }
}

class KillStormTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        engine::log::setConsoleEnabled(false);
        engine::log::clearHistory();
    }
    void TearDown() override { engine::log::setConsoleEnabled(true); }
    store_test::TempDir dir_;
};

TEST_P(KillStormTest, EveryKillLeavesAnOpenableFileWithWholeCommitsAndEveryCommittedWrite) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // One kill in three comes early, 1-30 ms after the fork, mostly while the child is opening the file
    // or making its first commits. The rest wait until the child has seen kBusyWrites committed, so
    // they come in the thick of the write loop with plenty owed, and then a little more.
    constexpr uint32_t kBusyWrites = 40 * kKeys;
    std::uniform_int_distribution<int> early(1, 30);
    std::uniform_int_distribution<int> late(0, 30);

    {
        PrefStore s(dir_.path());
        for (int k = 0; k < kKeys; ++k) store(s, k, kSentinel);
    }
    uint64_t writesCommitted = 0;
    for (int round = 0; round < kKillsPerShard; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const unsigned childSeed = static_cast<unsigned>(rng());
        const bool isEarly = round % 3 == 0;
        const auto delay = std::chrono::milliseconds(isEarly ? early(rng) : late(rng));
        const Clock::time_point start = Clock::now();
        store_test::Child child =
            store_test::spawn(dir_.path(), [childSeed](PrefStore& s, int ackFd) { writeBursts(s, ackFd, childSeed); });
        ASSERT_GT(child.pid, 0);

        Reports reports(child.ackFd);
        ASSERT_TRUE(store_test::killWhenDue(child, reports, start, delay,
                                            isEarly ? std::nullopt : std::optional<uint32_t>(kBusyWrites), 20))
            << "the child ended on its own";
        ASSERT_TRUE(isEarly || reports.committed() >= kBusyWrites)
            << "drains stopped returning after write " << reports.committed() << ": the store stopped committing";
        writesCommitted += reports.committed();

        engine::log::clearHistory();
        PrefStore s(dir_.path());
        ASSERT_EQ(engine::log::count(Level::Error, "prefs"), 0) << "the file did not survive the kill";
        ASSERT_EQ(engine::log::count(Level::Warning, "prefs"), 0) << "rows were lost to the kill";
        std::vector<int64_t> v(kKeys);
        for (int k = 0; k < kKeys; ++k) {
            const std::optional<int64_t> got = stored(s, k);
            ASSERT_TRUE(got.has_value()) << keyName(k) << " is missing or holds something never written";
            v[static_cast<size_t>(k)] = *got;
        }
        // Commits land whole and in order: the file holds every write up to one of them and none after.
        const int64_t through = std::max<int64_t>(0, *std::max_element(v.begin(), v.end()));
        // A burst after the newest report may have been written and never reported.
        ASSERT_LE(through, int64_t{reports.written()} + kKeys) << "write " << through << " was never made";
        ASSERT_GE(through, int64_t{reports.committed()})
            << "a drain returned after write " << reports.committed() << ", but the file holds only up to " << through;
        for (int k = 0; k < kKeys; ++k) {
            SCOPED_TRACE(keyName(k));
            const int64_t value = v[static_cast<size_t>(k)];
            if (value != kSentinel) {
                ASSERT_EQ(value % kKeys, k) << "value " << value << " was never written to this key";
            }
            const int64_t expected = newestWriteTo(k, through, kKeys);
            ASSERT_EQ(value, expected == 0 ? kSentinel : expected)
                << "the file holds write " << through << " but not all of the writes before it";
        }
        for (int k = 0; k < kKeys; ++k) store(s, k, kSentinel);  // the next child starts from a known state
    }
    RecordProperty("kills", kKillsPerShard);
    RecordProperty("writes_committed", std::to_string(writesCommitted));
}

INSTANTIATE_TEST_SUITE_P(Shards, KillStormTest, ::testing::Range(0, kShards));

// Groups under the kill: the child writes rounds of kGroupKeys keys as one group each, and pauses in
// the middle of every round long enough for the writer to poll and commit what is queued; after every
// third round it drains and reports the round committed. Whatever moment the kill finds, the file
// holds one whole round, every key the same value, and no older one than the child saw committed.
constexpr int kGroupKeys = 13;
constexpr int kGroupKills = 40;

void writeGroups(PrefStore& s, int ackFd) {
    for (uint32_t round = 1;; ++round) {
        {
            PrefStore::Group group(s);
            for (int k = 0; k < kGroupKeys; ++k) {
                s.setInt("Purchase " + std::to_string(k), static_cast<int32_t>(round));
                if (k == kGroupKeys / 2) std::this_thread::sleep_for(round % 5 == 0 ? 25ms : 200us);
            }
        }
        if (!store_test::reportWritten(ackFd, round)) return;
        if (round % 3 == 0) {
            s.drain();
            if (!store_test::reportCommitted(ackFd, round)) return;
        }
    }
}

TEST(GroupKillStormTest, EveryKillLeavesWholeGroupsOnly) {
    engine::log::setConsoleEnabled(false);
    store_test::TempDir dir;
    std::mt19937 rng(std::random_device{}());
    // The clock only picks the moment: odd kills come 5-250 ms after the fork (some while the file is
    // still being opened), even ones 0-100 ms after the first committed round, so they have one to check.
    std::uniform_int_distribution<int> fromFork(5, 250);
    std::uniform_int_distribution<int> fromCommit(0, 100);
    for (int kill = 0; kill < kGroupKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const bool afterCommit = kill % 2 == 0;
        const auto delay = std::chrono::milliseconds(afterCommit ? fromCommit(rng) : fromFork(rng));
        const Clock::time_point start = Clock::now();
        store_test::Child child = store_test::spawn(dir.path(), writeGroups);
        ASSERT_GT(child.pid, 0);
        Reports reports(child.ackFd);
        ASSERT_TRUE(store_test::killWhenDue(child, reports, start, delay,
                                            afterCommit ? std::optional<uint32_t>(1) : std::nullopt, 20));
        ASSERT_TRUE(!afterCommit || reports.committed() > 0) << "no drain returned: the store never committed";

        engine::log::clearHistory();
        PrefStore s(dir.path());
        ASSERT_EQ(engine::log::count(Level::Error, "prefs"), 0) << "the file did not survive the kill";
        const int32_t first = s.getInt("Purchase 0", 0);
        for (int k = 1; k < kGroupKeys; ++k)
            ASSERT_EQ(s.getInt("Purchase " + std::to_string(k), 0), first) << "key " << k << " of round " << first;
        EXPECT_GE(first, static_cast<int64_t>(reports.committed()))
            << "round " << reports.committed() << " was committed, but the file holds round " << first;
        // The child may have ended a round and died before reporting it.
        EXPECT_LE(first, static_cast<int64_t>(reports.written()) + 1) << "round " << first << " was never written";
        // The next child starts from nothing, so whatever round the file holds is that child's.
        for (int k = 0; k < kGroupKeys; ++k) s.setInt("Purchase " + std::to_string(k), 0);
    }
    engine::log::setConsoleEnabled(true);
}

}  // namespace
