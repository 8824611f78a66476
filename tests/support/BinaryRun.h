// Runs the game binary as a player or a script would, with arguments of the test's own making, and
// hands back its exit status and what it printed; plus readers for the one-line JSON summary.
// For tests that drive the real program (summary lines, exit codes, usage errors).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

enum class Streams {
    Out,        // standard output; standard error dropped
    OutAndErr,  // both, interleaved as written
    ErrOnly,    // standard error; standard output dropped
};

struct BinaryRun {
    int status = -1;  // the exit status; -1 when the program did not exit normally (a signal)
    std::string out;
};

// The arguments go through the shell: they are the test's own, never outside input. `env` may put
// variables in front (e.g. "SDL_VIDEODRIVER=offscreen").
inline BinaryRun runBinary(const std::string& args, Streams streams = Streams::Out, const std::string& env = "") {
    static constexpr const char* kRedirect[] = {" 2>/dev/null", " 2>&1", " 2>&1 >/dev/null"};
    const std::string runner = TA_RUNNER;  // the emulator of a cross build, else nothing
    const std::string cmd = (env.empty() ? "" : env + " ") + (runner.empty() ? "" : runner + " ") + std::string(TA_BINARY) + " " + args +
                            kRedirect[static_cast<int>(streams)];
    BinaryRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The number after "key": in a summary line (true and false read as 1 and 0), or NaN with a test
// failure when the line has none.
inline double summaryNumber(const std::string& line, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"" + key + "\":(-?[0-9.eE+-]+|true|false)"))) {
        ADD_FAILURE() << "no " << key << " in " << line;
        return std::nan("");
    }
    if (m[1] == "true") return 1;
    if (m[1] == "false") return 0;
    return std::stod(m[1]);
}

// A whole-number field of the summary, or -1 when the line has none.
inline int64_t summaryInt(const std::string& line, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"" + key + "\":(-?[0-9]+)"))) return -1;
    return std::stoll(m[1]);
}

// The lines of the program's output that contain `what`, in order.
inline std::vector<std::string> linesWith(const std::string& text, const std::string& what) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos) found.push_back(line);
    return found;
}

// The summary without its wall-clock field, for comparing two runs of the same seed.
inline std::string withoutRealSeconds(const std::string& line) {
    return std::regex_replace(line, std::regex("\"real_seconds\":[0-9.eE+-]+"), "\"real_seconds\":_");
}

}  // namespace testsupport
