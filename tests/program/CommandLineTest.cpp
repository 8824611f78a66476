// The command line as its users know it from other tools: --option=value as well as --option value, a
// refused start told in one line that points at --help, the exit status listed in --help, and --quiet
// and --verbose choosing how much of the log reaches the console. Through the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using testsupport::BinaryRun;
using testsupport::runBinary;
using testsupport::Streams;

// Counts newline characters, not lines of text: "a\nb" gives 1, and a message without its final
// newline gives 0. A caller expecting 1 therefore also requires that the line is ended.
int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(CommandLine, AnOptionTakesItsValueAfterAnEqualsSignAsAfterASpace) {
    // Each run gets its own folder, so the second cannot start from anything the first one stored
    // and the outputs differ only if the spelling matters.
    testing_support::TempDir spaced, joined;
    const BinaryRun a = runBinary("--headless --frames 120 --autoplay --seed 5 --scene 1 --data-dir " + spaced.path() +
                                  " --pref HighScore=int:7");
    // The last option holds two equals signs. Only the first parts the option from its value,
    // which leaves HighScore=int:7 whole; the high_score check below relies on that.
    const BinaryRun b = runBinary("--headless --frames=120 --autoplay --seed=5 --scene=1 --data-dir=" + joined.path() +
                                  " --pref=HighScore=int:7");
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(b.status, 0) << b.out;
    // Comparing the two outputs alone would also pass if both spellings were ignored, so the
    // values are pinned on one run and the comparison at the end carries them over to the other.
    EXPECT_EQ(testsupport::summaryInt(b.out, "seed"), 5) << b.out;
    EXPECT_EQ(testsupport::summaryInt(b.out, "scene"), 1) << b.out;
    EXPECT_EQ(testsupport::summaryInt(b.out, "frames"), 120) << b.out;
    EXPECT_EQ(testsupport::summaryInt(b.out, "high_score"), 7) << b.out;
    EXPECT_EQ(testsupport::withoutRealSeconds(a.out), testsupport::withoutRealSeconds(b.out));
}

TEST(CommandLine, ARefusedStartIsOneLineThatPointsAtHelp) {
    struct Case {
        const char* args;
        // Searched for as a plain substring, so quotes inside it, as in '--bogus', are part of the
        // expected message.
        const char* named;  // what the line must name
    };
    const Case cases[] = {
        {"--seed=x", "--seed"},
        {"--seed x", "--seed"},
        {"--bogus", "'--bogus'"},
        {"--scene=", "--scene"},
        {"--headless=yes", "--headless takes no value"},
        {"--frames 5 --seconds 2", "exclude each other"},
        {"--window=0x5", "--window"},
        {"--pref=NoSuchKey=int:1", "'NoSuchKey'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        testing_support::TempDir data;
        // The case goes first and well-formed options follow it, so "--scene=" has another word
        // after it and must still be refused for its empty value. Both streams are captured, so a
        // stray line on either one breaks the count of 1.
        const BinaryRun r = runBinary(std::string(c.args) + " --headless --data-dir " + data.path(), Streams::OutAndErr);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_EQ(lineCount(r.out), 1) << r.out;
        // rfind with position 0 can match only at the very start, so this is a prefix test: it
        // gives 0 or npos.
        EXPECT_EQ(r.out.rfind("torus-arena: ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("see --help"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("usage:"), std::string::npos) << "not the whole usage: " << r.out;
    }
}

TEST(CommandLine, HelpListsTheExitStatusAndEveryStatusItNamesIsTheOneGiven) {
    const BinaryRun help = runBinary("--help");
    ASSERT_EQ(help.status, 0);
    const size_t at = help.out.find("exit status:");
    ASSERT_NE(at, std::string::npos) << help.out;
    // Cut from the heading on, so a number in the option list above it cannot satisfy the two
    // searches below.
    const std::string listed = help.out.substr(at);
    EXPECT_NE(listed.find("\n  0  "), std::string::npos) << listed;
    EXPECT_NE(listed.find("\n  2  "), std::string::npos) << listed;
    EXPECT_NE(help.out.find("--option=VALUE"), std::string::npos);
    EXPECT_NE(help.out.find("--quiet"), std::string::npos);
    EXPECT_NE(help.out.find("--verbose"), std::string::npos);

    testing_support::TempDir data;
    EXPECT_EQ(runBinary("--headless --frames 2 --data-dir " + data.path()).status, 0);
    // Here the value is a well-formed number, yet the start is refused with the same status as a
    // malformed option.
    EXPECT_EQ(runBinary("--headless --frames 2 --scene 9 --data-dir " + data.path()).status, 2);
    EXPECT_EQ(runBinary("--version").status, 0);
}

// The first arena's remote probes log each check at debug level, its start at info level.
TEST(CommandLine, QuietKeepsTheInfoLinesOffTheConsoleAndVerboseAddsTheDebugLines) {
    // The level is appended as it is, so a caller passes it with a leading space, or empty for the
    // default. Only the error stream is captured, so out holds the log here.
    auto run = [](const std::string& level) {
        testing_support::TempDir data;
        return runBinary("--headless --frames 90 --data-dir " + data.path() + level, Streams::ErrOnly);
    };
    const BinaryRun normal = run("");
    const BinaryRun quiet = run(" --quiet");
    const BinaryRun verbose = run(" --verbose");
    // Checked before the log is read, because a run that failed early could print nothing and so
    // pass the checks for absent lines.
    ASSERT_EQ(normal.status, 0);
    ASSERT_EQ(quiet.status, 0);
    ASSERT_EQ(verbose.status, 0);

    EXPECT_FALSE(testsupport::linesWith(normal.out, "[info] Checking for a New Version").empty()) << normal.out;
    EXPECT_TRUE(testsupport::linesWith(normal.out, "[debug]").empty()) << normal.out;
    // Searched without a level tag, so the probe's message is caught at whatever level it is
    // printed.
    EXPECT_TRUE(testsupport::linesWith(normal.out, "Checking for a Int Value").empty()) << normal.out;

    EXPECT_TRUE(testsupport::linesWith(quiet.out, "[info]").empty()) << quiet.out;

    EXPECT_FALSE(testsupport::linesWith(verbose.out, "[debug] Checking for a Int Value").empty()) << verbose.out;
    EXPECT_FALSE(testsupport::linesWith(verbose.out, "[info] Checking for a New Version").empty()) << verbose.out;
}

}  // namespace
