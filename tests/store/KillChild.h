// A child process that writes through a real preference store and reports over a pipe, the SIGKILL
// that ends it, and what the parent needs to judge the file afterwards: the pieces the kill tests share.
// Nothing here asks how fast the store is: the child says which writes it has made and, after a
// drain() has returned, which of them are committed; the parent holds the file to exactly that.
// How soon a write reaches the disk without a drain is bench_store's figure.
// Used only by the tests in tests/store.
#pragma once

#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/store/PrefStore.h"
#include "support/RealTime.h"

namespace store_test {

using engine::PrefStore;
using namespace std::chrono_literals;

// How long the parent waits for the child's next report before it calls the store stuck. Not a speed
// bound: a drain takes milliseconds, thousands of times less. It only turns a store that never
// commits (a drain that never returns) into a failure with a message instead of a hang until CTest's
// timeout.
inline constexpr auto kStuckAfter = std::chrono::seconds(static_cast<int>(60 * testsupport::kRealTimeAllowance));

inline bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The child's reports, one 32-bit word each: "written through write i" (every write up to i has
// returned), or, with the top bit set, "committed through write i" (drain() returned after write i).
inline constexpr uint32_t kCommittedBit = 1u << 31;

inline bool reportWritten(int fd, uint32_t i) { return writeAll(fd, &i, sizeof i); }
inline bool reportCommitted(int fd, uint32_t i) {
    const uint32_t word = i | kCommittedBit;
    return writeAll(fd, &word, sizeof word);
}

// The parent's side of the pipe: the newest report of each kind so far.
class Reports {
public:
    explicit Reports(int fd) : fd_(fd) {}

    uint32_t written() const { return written_; }
    uint32_t committed() const { return committed_; }

    // Reads what has arrived, waiting at most timeoutMs for the first bytes; false when nothing came.
    bool read(int timeoutMs) {
        pollfd pfd{fd_, POLLIN, 0};
        if (poll(&pfd, 1, timeoutMs) <= 0) return false;
        const ssize_t n = ::read(fd_, buffer_.data() + carried_, buffer_.size() - carried_);
        if (n <= 0) return false;
        carried_ += static_cast<size_t>(n);
        size_t used = 0;
        for (; used + sizeof(uint32_t) <= carried_; used += sizeof(uint32_t)) {
            uint32_t word = 0;
            std::memcpy(&word, buffer_.data() + used, sizeof word);
            if (word & kCommittedBit) committed_ = std::max(committed_, word & ~kCommittedBit);
            else written_ = std::max(written_, word);
        }
        std::memmove(buffer_.data(), buffer_.data() + used, carried_ - used);
        carried_ -= used;
        return true;
    }
    // After the kill: everything still in the pipe was sent before it, so it all counts.
    void readRest() {
        while (read(0)) {
        }
    }

private:
    int fd_;
    std::array<char, 1 << 16> buffer_{};
    size_t carried_ = 0;
    uint32_t written_ = 0;
    uint32_t committed_ = 0;
};

struct Child {
    pid_t pid = -1;
    int ackFd = -1;  // read end; the child's reports arrive here
};

// Forks a child that runs body(store, ackFd) on a store over dataDir and then idles until killed.
template <typename Body>
Child spawn(const std::string& dataDir, Body body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        {
            PrefStore store(dataDir);
            body(store, fds[1]);
            for (;;) pause();  // keeps the store open, never drains on its way out: only the kill ends this
        }
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

inline bool killAndReap(Child& child) {
    kill(child.pid, SIGKILL);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Reads the child's reports until the moment chosen for the kill, then kills it, reaps it and reads
// what was still in the pipe. The moment is `delay` after `start`, or, with afterCommitted, `delay`
// after the reports first say that many writes are committed (never, if the store stops committing:
// then the wait ends at kStuckAfter). Clocks only choose when to kill here; nothing asserts on them.
// False when the child had ended on its own.
inline bool killWhenDue(Child& child, Reports& reports, std::chrono::steady_clock::time_point start,
                        std::chrono::milliseconds delay, std::optional<uint32_t> afterCommitted, int pollMs) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point killAt = afterCommitted ? Clock::time_point::max() : start + delay;
    const Clock::time_point stuck = start + kStuckAfter;
    for (Clock::time_point now = Clock::now(); now < killAt && now < stuck; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(killAt, stuck) - now);
        reports.read(static_cast<int>(std::clamp<int64_t>(left.count(), 0, pollMs)));
        if (afterCommitted && killAt == Clock::time_point::max() && reports.committed() >= *afterCommitted)
            killAt = Clock::now() + delay;
    }
    const bool killed = killAndReap(child);
    reports.readRest();
    close(child.ackFd);
    return killed;
}

// The writes of the kill children go round their keys: write i (from 1) goes to key i % keys with the
// value i. The newest write to key k among writes 1..through, or 0 when there is none yet.
inline int64_t newestWriteTo(int k, int64_t through, int keys) {
    if (through < 1) return 0;
    const int64_t i = through - ((through - k) % keys + keys) % keys;
    return i >= 1 ? i : 0;
}

// What a reader of the file sees committed under key, through a connection of its own (the way the
// next start reads it, without taking the file from the writer): nullopt until a commit holds it.
inline std::optional<std::string> committedText(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 50);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT CAST(value AS TEXT) FROM prefs WHERE key = ?1", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                out = text ? text : "";
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return out;
}

}  // namespace store_test
