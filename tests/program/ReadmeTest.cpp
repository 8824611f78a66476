// The README's example summary line is what its command prints: the command beside it is run on a fresh
// data folder and the two lines must agree in every field but the machine's wall time. When the game's
// play changes, the failure prints the line to put in the README.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

std::string withoutWallTime(const std::string& line) {
    return std::regex_replace(line, std::regex("\"real_seconds\":[0-9.eE+-]+,"), "");
}

TEST(Readme, TheExampleSummaryLineIsWhatItsCommandPrints) {
    std::ifstream in(TA_SOURCE_DIR "/README.md");
    ASSERT_TRUE(in) << "no README.md";
    const std::string section = "## Running the game by hand";
    const std::string program = "    build/release/torus-arena ";
    std::vector<std::string> commands;
    std::string example;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == section;
        if (!inSection) continue;
        if (line.rfind(program, 0) == 0) commands.push_back(line.substr(program.size()));
        if (example.empty() && line.rfind("    {\"scene\"", 0) == 0) example = line.substr(4);
    }
    // The README says the example is what the second command of the section prints.
    ASSERT_GE(commands.size(), 2u) << "the section lost its commands";
    ASSERT_FALSE(example.empty()) << "the section lost its example line";
    std::string command = commands[1];
    const std::string folder = "--data-dir /tmp/ta";
    const size_t at = command.find(folder);
    ASSERT_NE(at, std::string::npos) << command;
    testing_support::TempDir dir;
    command.replace(at, folder.size(), "--data-dir " + dir.path());

    const testsupport::BinaryRun r = testsupport::runBinary(command);
    ASSERT_EQ(r.status, 0) << r.out;
    std::string printed = r.out;
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    printed = printed.substr(printed.rfind('\n') + 1);
    EXPECT_EQ(withoutWallTime(example), withoutWallTime(printed))
        << "README.md's example summary line is stale; the command " << commands[1] << " now prints\n"
        << printed;
}

}  // namespace
