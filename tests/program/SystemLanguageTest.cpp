// The system's language on a first start, through the real binary: with nothing stored, the first of
// the system's preferred languages that the game speaks is applied as its button would be, and stored;
// a stored choice wins over the system on every later start; without a match the game stays English.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "core/PrefKeys.h"
#include "platform/store/PrefStore.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

// Only LANG speaks for the system: the test machine's own locale variables are cleared.
testsupport::BinaryRun startUnder(const std::string& lang, const std::string& dataDir) {
    return testsupport::runBinary("--assets " TA_SOURCE_DIR "/assets --headless --frames 3 --data-dir " + dataDir +
                                      " --watch 'Hud/Start/StartButton/Label#Text.text' --watch-out " + dataDir +
                                      "/label.jsonl",
                                  testsupport::Streams::Out,
                                  "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=" + lang);
}

std::string summaryLanguage(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("\"language\":\"([^\"]*)\"")) ? std::string(m[1]) : "<missing>";
}

// The start control's label as the first frame left it.
std::string startLabel(const std::string& dataDir) {
    std::ifstream in(dataDir + "/label.jsonl");
    std::string line, last;
    while (std::getline(in, line)) last = line;
    std::smatch m;
    return std::regex_search(last, m, std::regex("\"value\":\"([^\"]*)\"")) ? std::string(m[1]) : "<none>";
}

std::string storedLanguage(const std::string& dataDir) {
    engine::PrefStore store(dataDir);
    return store.getString(game::prefkeys::kSelectedLanguageType, "<absent>");
}

TEST(SystemLanguage, AFreshStartUnderAJapaneseSystemShowsJapaneseAndStoresIt) {
    testing_support::TempDir data;
    const testsupport::BinaryRun r = startUnder("ja_JP.UTF-8", data.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(summaryLanguage(r.out), "Japan") << r.out;
    EXPECT_EQ(startLabel(data.path()), "タップして\u200bスタート");
    EXPECT_EQ(storedLanguage(data.path()), "Japan");

    // Stored now: a later start under another system language keeps it.
    const testsupport::BinaryRun again = startUnder("de_DE.UTF-8", data.path());
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(summaryLanguage(again.out), "Japan") << again.out;
    EXPECT_EQ(startLabel(data.path()), "タップして\u200bスタート");
}

TEST(SystemLanguage, AStoredEnglishStartStaysEnglish) {
    testing_support::TempDir data;
    ASSERT_EQ(startUnder("en_GB.UTF-8", data.path()).status, 0);
    EXPECT_EQ(storedLanguage(data.path()), "English") << "English is the system's language here: taken and stored";

    const testsupport::BinaryRun r = startUnder("ja_JP.UTF-8", data.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(summaryLanguage(r.out), "English") << r.out;
    EXPECT_EQ(startLabel(data.path()), "TAP TO PLAY");
    EXPECT_EQ(storedLanguage(data.path()), "English");
}

TEST(SystemLanguage, EachOfTheSevenAndNoneOfThem) {
    const struct {
        const char* lang;
        const char* stored;  // "" = nothing chosen, the scene's English shows
    } kCases[] = {{"ar_EG.UTF-8", "Arabic"}, {"fr_CA.UTF-8", "France"}, {"de_AT.UTF-8", "German"},
                  {"es_MX.UTF-8", "Spain"},  {"it_IT.UTF-8", "Italy"},  {"pt_BR.UTF-8", ""},
                  {"C", ""}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.lang);
        testing_support::TempDir data;
        const testsupport::BinaryRun r = startUnder(c.lang, data.path());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(summaryLanguage(r.out), c.stored) << r.out;
        if (!*c.stored) EXPECT_EQ(startLabel(data.path()), "TAP TO PLAY");
        else EXPECT_NE(startLabel(data.path()), "TAP TO PLAY");
    }
}

}  // namespace
