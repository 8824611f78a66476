/*
 * Keeps log lines in a bounded in-memory history and passes them on to an spdlog console logger.
 * The level helpers all go through write(), which records a line first and only then applies the
 * console switches, so muting the console never changes what history() and count() see.
 */
#include "platform/log/Log.h"

#ifdef __ANDROID__
#include <spdlog/sinks/android_sink.h>
#else
#include <spdlog/sinks/stdout_color_sinks.h>
#endif
#include <spdlog/spdlog.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace engine::log {
namespace {

constexpr size_t kHistoryLines = 4096;  // [lines] kept for tests; older lines are dropped

// The mutex guards only the history; the two console settings are atomics, so changing them takes
// no lock.
struct State {
    std::mutex mutex;
    std::deque<Entry> history;
    std::shared_ptr<spdlog::logger> console;
    std::atomic<int> consoleLevel{static_cast<int>(Level::Info)};
    std::atomic<bool> consoleEnabled{true};

    State() {
#ifdef __ANDROID__
        // Android drops a program's standard error: the log goes to logcat, tag "torus-arena", which
        // keeps the level itself (adb logcat -s torus-arena).
        console = spdlog::android_logger_mt("torus-arena", "torus-arena");
        console->set_pattern("%v");
#else
        console = spdlog::stderr_color_mt("torus-arena");
        console->set_pattern("[%^%l%$] %v");
#endif
        console->set_level(spdlog::level::debug);  // our own level decides what reaches it
    }
};

State& state() {
    // Built on first use, thread-safely, so logging works even from another file's static
    // initializer.
    static State s;
    return s;
}

}  // namespace

void write(Level level, std::string_view text) {
    State& s = state();
    {
        // Held for the history alone: a slow console doesn't block other threads' recording, but
        // concurrent lines may print in a different order.
        std::lock_guard lock(s.mutex);
        if (s.history.size() == kHistoryLines) s.history.pop_front();
        s.history.push_back(Entry{level, std::string(text)});
    }
    if (!s.consoleEnabled.load(std::memory_order_relaxed) ||
        static_cast<int>(level) < s.consoleLevel.load(std::memory_order_relaxed))
        return;
    switch (level) {
        // The text goes in as an argument because braces in it would otherwise be parsed as a
        // format string.
        case Level::Debug: s.console->debug("{}", text); break;
        case Level::Info: s.console->info("{}", text); break;
        case Level::Warning: s.console->warn("{}", text); break;
        case Level::Error: s.console->error("{}", text); break;
    }
}

void debug(std::string_view text) { write(Level::Debug, text); }
void info(std::string_view text) { write(Level::Info, text); }
void warning(std::string_view text) { write(Level::Warning, text); }
void error(std::string_view text) { write(Level::Error, text); }

std::vector<Entry> history() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return {s.history.begin(), s.history.end()};
}

void clearHistory() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.history.clear();
}

// An empty text matches every kept line of that level; lines already dropped don't count.
int count(Level level, std::string_view text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    int n = 0;
    for (const Entry& e : s.history)
        if (e.level == level && e.text.find(text) != std::string::npos) ++n;
    return n;
}

void setConsoleLevel(Level level) { state().consoleLevel.store(static_cast<int>(level)); }
void setConsoleEnabled(bool enabled) { state().consoleEnabled.store(enabled); }

}  // namespace engine::log
