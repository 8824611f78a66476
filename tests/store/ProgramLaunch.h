// The real program started in the background, as a player's system starts it: its output into a file,
// optionally under a cap on the size of any file it writes (a nearly full disk), and ended by a signal
// or by itself. For the tests of what survives quitting, killing, a full disk and a second copy.
// Used only by the tests in tests/store.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/PrefKeys.h"
#include "store/StoreTestFiles.h"
#include "support/BinaryRun.h"

namespace store_test {

struct LaunchOptions {
    std::optional<rlim_t> fileSizeLimit;  // [bytes] RLIMIT_FSIZE of the program
    std::vector<std::string> env;         // "NAME=value" put in front of the inherited environment
};

class Launched {
public:
    // Starts TA_BINARY with the shipped assets and args; standard output and error go to outputFile.
    Launched(const std::vector<std::string>& args, const std::string& outputFile, const LaunchOptions& how = {})
        : outputFile_(outputFile) {
        pid_ = fork();
        if (pid_ != 0) return;
        const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(125);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        if (how.fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);  // kept across exec: an oversized write fails with EFBIG instead
            const rlimit limit{*how.fileSizeLimit, *how.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const std::string& e : how.env) putenv(const_cast<char*>(e.c_str()));
        // A cross-built binary starts under its emulator (TA_RUNNER, "" natively).
        const std::string runner = TA_RUNNER;
        std::vector<std::string> all = {TA_BINARY, "--assets", TA_SOURCE_DIR "/assets"};
        if (!runner.empty()) all.insert(all.begin(), runner);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(all[0].c_str(), argv.data());
        _exit(126);
    }
    ~Launched() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            wait();
        }
    }
    Launched(const Launched&) = delete;
    Launched& operator=(const Launched&) = delete;

    pid_t pid() const { return pid_; }
    void send(int sig) const { kill(pid_, sig); }
    // Waits for the end; the exit status, or -1 when a signal ended it.
    int wait() {
        if (reaped_) return status_;
        int st = 0;
        while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        signalled_ = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
        return status_;
    }
    int endedBySignal() const { return signalled_; }
    bool running() {
        if (reaped_) return false;
        int st = 0;
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == 0) return true;
        reaped_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        signalled_ = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
        return false;
    }
    std::string output() const { return readBytes(outputFile_); }

private:
    std::string outputFile_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    int signalled_ = 0;
};

// Polls a file until it holds text matching `pattern` or the program ends; true when it matched.
inline bool waitForText(Launched& program, const std::string& file, const std::regex& pattern,
                        std::chrono::seconds timeout = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (std::regex_search(readBytes(file), pattern)) return true;
        if (!program.running()) return std::regex_search(readBytes(file), pattern);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace store_test
