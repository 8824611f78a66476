// The debug log: debug, info, warning and error lines for developers, written to standard error (on
// Android, where standard error goes nowhere, to logcat under the tag "torus-arena").
// The last lines are also kept in memory so that tests can read what the game logged.
// Process-wide; anyone may call it from the game thread or a worker thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

// Debug is for what happens again and again in a run (a pickup, a torus shot, a remote probe): kept in
// the history, shown on the console only when asked for (--verbose).
enum class Level { Debug, Info, Warning, Error };

struct Entry {
    Level level;
    std::string text;
};

void debug(std::string_view text);
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(Level level, std::string_view text);

// Lines kept for tests (the most recent 4096), oldest first.
std::vector<Entry> history();
void clearHistory();
// Counts lines in the history at the level that contain the text.
int count(Level level, std::string_view text);
// Lines at or above this level reach standard error; tests keep the console quiet with Error.
void setConsoleLevel(Level level);
// Silences standard error entirely (history still records); used by benchmarks.
void setConsoleEnabled(bool enabled);

}  // namespace engine::log
