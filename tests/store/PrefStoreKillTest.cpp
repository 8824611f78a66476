// The store against the game being killed: a forked child writes and acknowledges over a pipe, the
// parent SIGKILLs it and reopens the file. An acknowledged write may be lost only if it was younger
// than 100 ms at the kill; whatever is on disk must be a value the child actually wrote.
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

TEST_F(KillTest, AcknowledgedWriteSurvivesSigkill) {
    Child child = spawn(dir_.path(), [](PrefStore& store, int ackFd) {
        store.setInt("Survives Kill", 4242);
        store.setFloat("Survives Kill Float", 0.1f);
        store.setString("Survives Kill Text", "still here");
        const char ack = 'w';
        writeAll(ackFd, &ack, 1);
    });
    ASSERT_GT(child.pid, 0);
    pollfd pfd{child.ackFd, POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 10000), 1) << "the child never acknowledged";
    char ack = 0;
    ASSERT_EQ(read(child.ackFd, &ack, 1), 1);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(killAndReap(child));
    close(child.ackFd);

    PrefStore store(dir_.path());
    EXPECT_EQ(store.getInt("Survives Kill"), 4242);
    EXPECT_EQ(store.getFloat("Survives Kill Float"), 0.1f);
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

void writeSequence(PrefStore& store, int ackFd) {
    for (uint32_t i = 1; i < kMaxWrites; ++i) {
        switch (i % kKeys) {
            case 0: store.setInt(kKeyNames[0], static_cast<int32_t>(i)); break;
            case 1: store.setFloat(kKeyNames[1], static_cast<float>(i)); break;
            default: store.setString(kKeyNames[2], std::to_string(i)); break;
        }
        if (!writeAll(ackFd, &i, sizeof i)) return;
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

TEST_F(KillTest, RandomKillsDuringContinuousWritesNeverLoseOldAcknowledgedWrites) {
    constexpr int kRounds = 20;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Even rounds count from fork, so some kills land while the child is still opening the file; odd
    // rounds count from the first acknowledgement, so there are always writes old enough to be owed.
    std::uniform_int_distribution<int> fromFork(5, 250);
    std::uniform_int_distribution<int> fromFirstAck(110, 200);

    {
        PrefStore store(dir_.path());
        writeSentinels(store);
    }
    int roundsWithDurableAcks = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Clock::time_point start = Clock::now();
        Child child = spawn(dir_.path(), writeSequence);
        ASSERT_GT(child.pid, 0);
        const bool countFromAck = round % 2 == 1;
        const auto delay = std::chrono::milliseconds(countFromAck ? fromFirstAck(rng) : fromFork(rng));
        Clock::time_point killAt = countFromAck ? Clock::time_point::max() : start + delay;
        Clock::time_point durableCutoff = killAt - kDurableAfter;
        const Clock::time_point giveUp = start + 10s;

        // required[k]: the newest write to key k acknowledged at least 100 ms before the kill. An ack's
        // time is when the parent read it, never earlier than when it was sent, so this errs safe.
        std::array<int64_t, kKeys> required{};
        uint32_t newestAck = 0;
        std::array<char, 1 << 16> buffer;
        size_t carried = 0;
        const auto consume = [&](size_t bytes, Clock::time_point readAt) {
            carried += bytes;
            size_t used = 0;
            for (; used + sizeof(uint32_t) <= carried; used += sizeof(uint32_t)) {
                uint32_t i = 0;
                std::memcpy(&i, buffer.data() + used, sizeof i);
                newestAck = std::max(newestAck, i);
                if (readAt <= durableCutoff) required[i % kKeys] = std::max<int64_t>(required[i % kKeys], i);
            }
            std::memmove(buffer.data(), buffer.data() + used, carried - used);
            carried -= used;
        };
        bool acknowledged = false;
        for (Clock::time_point now = Clock::now(); now < killAt && now < giveUp; now = Clock::now()) {
            const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(killAt, giveUp) - now);
            pollfd pfd{child.ackFd, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(std::clamp<int64_t>(waitMs.count(), 1, 100))) <= 0) continue;
            const ssize_t n = read(child.ackFd, buffer.data() + carried, buffer.size() - carried);
            if (n <= 0) continue;
            const Clock::time_point readAt = Clock::now();
            if (!acknowledged && countFromAck) {
                killAt = readAt + delay;
                durableCutoff = killAt - kDurableAfter;
            }
            acknowledged = true;
            consume(static_cast<size_t>(n), readAt);
        }
        ASSERT_TRUE(killAndReap(child));
        ASSERT_TRUE(acknowledged || !countFromAck) << "the child never acknowledged a write";
        // Acks still in the pipe were sent before the kill: they only raise the newest-written bound.
        for (ssize_t n; (n = read(child.ackFd, buffer.data() + carried, buffer.size() - carried)) > 0;)
            consume(static_cast<size_t>(n), Clock::time_point::max());
        close(child.ackFd);

        engine::log::clearHistory();
        PrefStore store(dir_.path());
        EXPECT_EQ(engine::log::count(Level::Error, "prefs"), 0) << "the file did not survive the kill";
        bool anyRequired = false;
        for (int k = 0; k < kKeys; ++k) {
            SCOPED_TRACE(kKeyNames[k]);
            const std::optional<int64_t> v = storedSequence(store, k);
            ASSERT_TRUE(v.has_value()) << "key missing or holds something never written";
            anyRequired |= required[k] > 0;
            if (*v == kSentinel) {
                EXPECT_EQ(required[k], 0) << "write " << required[k] << " was acknowledged "
                                          << kDurableAfter.count() << " ms before the kill but is lost";
                continue;
            }
            EXPECT_EQ(*v % kKeys, k) << "value " << *v << " was never written to this key";
            // The child may have stored write newestAck + 1 and died before acknowledging it.
            EXPECT_LE(*v, int64_t{newestAck} + 1) << "value " << *v << " was never written";
            EXPECT_GE(*v, required[k]) << "holds " << *v << " but " << required[k] << " was acknowledged "
                                       << kDurableAfter.count() << " ms before the kill";
        }
        roundsWithDurableAcks += anyRequired;
        writeSentinels(store);  // the next child starts from a known state
    }
    // The kill times must exercise the durability bound, not only early kills.
    EXPECT_GE(roundsWithDurableAcks, kRounds / 2);
}

}  // namespace
