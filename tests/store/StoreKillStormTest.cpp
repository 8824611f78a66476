// Hundreds of SIGKILLs against a child that writes many keys as fast as the game ever could, so most
// kills land while the writer thread is inside a transaction, some while the child is still opening
// the file. After every kill the file must open cleanly, every key must hold a value the child wrote
// to it, and every write the child acknowledged at least 100 ms before the kill must be there.
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"
#include "store/KillChild.h"
#include "store/StoreTestFiles.h"
#include "support/RealTime.h"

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
using store_test::kDurableAfter;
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

void store(PrefStore& s, int k, int64_t v) {
    switch (k % 3) {
        case 0: s.setInt(keyName(k), static_cast<int32_t>(v)); break;
        case 1: s.setFloat(keyName(k), static_cast<float>(v)); break;
        default: s.setString(keyName(k), std::to_string(v)); break;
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
            if (text.empty() || *end != '\0') return std::nullopt;
            return v;
        }
    }
}

// One acknowledgement: every write up to `last` had returned at `ns` on the child's steady clock
// (CLOCK_MONOTONIC, shared by parent and child).
struct Ack {
    uint32_t last;
    int64_t ns;
};

int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// The child: bursts of one write per key, an acknowledgement after each burst, and now and then a
// short pause so the kill finds the writer in every phase (committing, polling, lingering).
void writeBursts(PrefStore& s, int ackFd, unsigned seed) {
    std::mt19937 rng(seed);
    for (uint32_t i = 1;;) {
        for (int n = 0; n < kKeys; ++n, ++i) store(s, static_cast<int>(i % kKeys), i);
        const Ack ack{i - 1, nowNs()};
        if (!store_test::writeAll(ackFd, &ack, sizeof ack)) return;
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

TEST_P(KillStormTest, EveryKillLeavesAnOpenableFileWithWrittenValuesAndOldAcknowledgedWrites) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // One kill in three comes early, mostly while the child is opening or making its first commits;
    // the rest come after the durability bound, in the thick of the write loop.
    std::uniform_int_distribution<int> early(1, 30);
    std::uniform_int_distribution<int> late(115, 150);

    {
        PrefStore s(dir_.path());
        for (int k = 0; k < kKeys; ++k) store(s, k, kSentinel);
    }
    int killsWithDurableWrites = 0;
    uint64_t writesAcknowledged = 0;
    for (int round = 0; round < kKillsPerShard; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const unsigned childSeed = static_cast<unsigned>(rng());
        // Under an emulator the child takes longer to make its first commits: the late kills wait in
        // proportion, so they still come in the thick of the write loop (the durability bound stays).
        const int lateMs = static_cast<int>(late(rng) * (testsupport::kRealTimeAllowance > 1 ? 4 : 1));
        const auto delay = std::chrono::milliseconds(round % 3 == 0 ? early(rng) : lateMs);
        const Clock::time_point killAt = Clock::now() + delay;
        store_test::Child child =
            store_test::spawn(dir_.path(), [childSeed](PrefStore& s, int ackFd) { writeBursts(s, ackFd, childSeed); });
        ASSERT_GT(child.pid, 0);

        std::vector<Ack> acks;
        std::array<char, 1 << 15> buffer;
        size_t carried = 0;
        const auto readAcks = [&](int timeoutMs) {
            pollfd pfd{child.ackFd, POLLIN, 0};
            if (poll(&pfd, 1, timeoutMs) <= 0) return false;
            const ssize_t n = read(child.ackFd, buffer.data() + carried, buffer.size() - carried);
            if (n <= 0) return false;
            carried += static_cast<size_t>(n);
            size_t used = 0;
            for (; used + sizeof(Ack) <= carried; used += sizeof(Ack)) {
                Ack a;
                std::memcpy(&a, buffer.data() + used, sizeof a);
                acks.push_back(a);
            }
            std::memmove(buffer.data(), buffer.data() + used, carried - used);
            carried -= used;
            return true;
        };
        for (Clock::time_point now = Clock::now(); now < killAt; now = Clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(killAt - now).count();
            readAcks(static_cast<int>(std::clamp<int64_t>(left, 0, 20)));
        }
        // Taken before the signal goes out, so the cutoff is, if anything, early: it errs safe.
        const int64_t killNs = nowNs();
        ASSERT_TRUE(store_test::killAndReap(child)) << "the child ended on its own";
        while (readAcks(0)) {
        }
        close(child.ackFd);

        const int64_t cutoff = killNs - std::chrono::duration_cast<std::chrono::nanoseconds>(kDurableAfter).count();
        uint32_t durable = 0;  // every write up to this one is owed
        uint32_t newest = 0;   // the newest acknowledged write
        for (const Ack& a : acks) {
            newest = std::max(newest, a.last);
            if (a.ns <= cutoff) durable = std::max(durable, a.last);
        }
        writesAcknowledged += newest;
        killsWithDurableWrites += durable > 0;

        engine::log::clearHistory();
        PrefStore s(dir_.path());
        ASSERT_EQ(engine::log::count(Level::Error, "prefs"), 0) << "the file did not survive the kill";
        ASSERT_EQ(engine::log::count(Level::Warning, "prefs"), 0) << "rows were lost to the kill";
        for (int k = 0; k < kKeys; ++k) {
            SCOPED_TRACE(keyName(k));
            // The newest write to key k that is owed, or 0 if none is.
            const int64_t owed = durable >= static_cast<uint32_t>(std::max(k, 1))
                                     ? durable - ((durable - k) % kKeys + kKeys) % kKeys
                                     : 0;
            const std::optional<int64_t> v = stored(s, k);
            ASSERT_TRUE(v.has_value()) << "the key is missing or holds something never written";
            if (*v == kSentinel) {
                ASSERT_EQ(owed, 0) << "write " << owed << " was acknowledged " << kDurableAfter.count()
                                   << " ms before the kill but is lost";
                continue;
            }
            ASSERT_EQ(*v % kKeys, k) << "value " << *v << " was never written to this key";
            ASSERT_GE(*v, 1);
            // A burst after the newest acknowledgement may have been written and never acknowledged.
            ASSERT_LE(*v, int64_t{newest} + kKeys) << "value " << *v << " was never written";
            ASSERT_GE(*v, owed) << "holds " << *v << " but " << owed << " was acknowledged "
                                << kDurableAfter.count() << " ms before the kill";
        }
        for (int k = 0; k < kKeys; ++k) store(s, k, kSentinel);  // the next child starts from a known state
    }
    // The late kills must really have owed writes to check (a loaded machine may be slow to fork),
    // and the loop must have been busy.
    EXPECT_GE(killsWithDurableWrites, kKillsPerShard / 3);
    EXPECT_GT(writesAcknowledged, uint64_t{kKillsPerShard} * 1000);
    RecordProperty("kills", kKillsPerShard);
    RecordProperty("writes_acknowledged", std::to_string(writesAcknowledged));
}

INSTANTIATE_TEST_SUITE_P(Shards, KillStormTest, ::testing::Range(0, kShards));

// Groups under the kill: the child writes rounds of kGroupKeys keys as one group each, and pauses in
// the middle of every round long enough for the writer to poll and commit what is queued. Whatever
// moment the kill finds, the file holds one whole round: every key the same value.
constexpr int kGroupKeys = 13;
constexpr int kGroupKills = 40;

void writeGroups(PrefStore& s, int ackFd) {
    for (int32_t round = 1;; ++round) {
        {
            PrefStore::Group group(s);
            for (int k = 0; k < kGroupKeys; ++k) {
                s.setInt("Purchase " + std::to_string(k), round);
                if (k == kGroupKeys / 2) std::this_thread::sleep_for(round % 5 == 0 ? 25ms : 200us);
            }
        }
        if (!store_test::writeAll(ackFd, &round, sizeof round)) return;
    }
}

TEST(GroupKillStormTest, EveryKillLeavesWholeGroupsOnly) {
    engine::log::setConsoleEnabled(false);
    store_test::TempDir dir;
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delay(5, 250);
    int roundsSeen = 0;
    for (int kill = 0; kill < kGroupKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        store_test::Child child = store_test::spawn(dir.path(), writeGroups);
        ASSERT_GT(child.pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(rng)));
        ASSERT_TRUE(store_test::killAndReap(child));
        close(child.ackFd);
        PrefStore s(dir.path());
        const int32_t first = s.getInt("Purchase 0", 0);
        for (int k = 1; k < kGroupKeys; ++k)
            ASSERT_EQ(s.getInt("Purchase " + std::to_string(k), 0), first) << "key " << k << " of round " << first;
        roundsSeen += first > 0;
    }
    EXPECT_GE(roundsSeen, kGroupKills / 2) << "the kills came before anything was written";
    engine::log::setConsoleEnabled(true);
}

}  // namespace
