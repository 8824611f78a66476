// A child process that writes through a real preference store and acknowledges over a pipe, and the
// SIGKILL that ends it: the pieces the kill tests share.
// Used only by the tests in tests/store.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <string>

#include "platform/store/PrefStore.h"

namespace store_test {

using engine::PrefStore;
using namespace std::chrono_literals;

inline constexpr auto kDurableAfter = 100ms;  // an acknowledged write this old at the kill must be on disk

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

struct Child {
    pid_t pid = -1;
    int ackFd = -1;  // read end; the child's acknowledgements arrive here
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
            for (;;) pause();  // keeps the store open, never drains: only the kill ends this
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

}  // namespace store_test
