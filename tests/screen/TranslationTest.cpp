// The texts the player reads, in every language the start screen offers: no label of any arena stays in
// English once another language is chosen (the sign-in prompt of the game service included), and
// Japanese lines break only between phrases, never inside a word or before a mark that may not begin a line.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "app/program/OnlineServices.h"
#include "app/program/Settings.h"
#include "core/PrefKeys.h"
#include "platform/gameservice/GameService.h"
#include "platform/gameservice/LocalGameService.h"
#include "platform/ui/FontGlyphs.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextShaping.h"

namespace screentest {
namespace {

struct Language {
    const char* name;    // as stored
    const char* button;  // its button on the start screen
};
constexpr Language kOthers[] = {{"Arabic", "Arabic"}, {"France", "France"}, {"German", "German"},
                                {"Spain", "Spain"},   {"Italy", "Italy"},   {"Japan", "Japan"}};

// Words that are the same in the language as in English.
const std::set<std::pair<std::string, std::string>> kSameWord = {
    {"France", "MAX"}, {"German", "MAX"}, {"Spain", "MAX"}, {"Italy", "MAX"}, {"Italy", "max"}, {"German", "UPGRADES"},
};

// Labels that the game writes in the chosen language at the moment they show, and never shows before:
// the score lines (at death) and the sound and vibration switches (when the settings open).
bool writtenWhenShown(const std::string& path) {
    return path == "Hud/Death/Panel2/Entries/Score" || path == "Hud/Death/Panel2/Entries/HighScore" ||
           path == "Menus/Settings/Sound/Label" || path == "Menus/Settings/Music/Label" ||
           path == "Menus/Settings/Vibration/Label" || path == "Menus/Settings/Privacy/Label";
}

class Translation : public ScreenFixture {
protected:
    // Every label of the scene that reads as words (not a number, a symbol, the game's name, the
    // version or a language's own name on its button), with what it shows now.
    std::map<std::string, std::string> labels() {
        std::map<std::string, std::string> out;
        for (const auto& o : scene().objects()) {
            const auto* t = o->getComponent<engine::Text>();
            if (!t || o->isDestroyed()) continue;
            const std::string path = o->path();
            if (path.find("Start/Languages/") != std::string::npos || path == "Hud/Start/Title" ||
                path == "Hud/Start/Online/Current/Label" || path == "Hud/InRun/PauseButton/Label" || writtenWhenShown(path))
                continue;
            int letters = 0;
            for (char c : t->text) letters += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? 1 : 0;
            if (letters >= 2) out[path] = t->text;
        }
        return out;
    }
    std::string stillEnglish(const std::map<std::string, std::string>& english, const char* language) {
        std::ostringstream faults;
        const std::map<std::string, std::string> now = labels();
        for (const auto& [path, text] : english) {
            const auto it = now.find(path);
            if (it == now.end() || it->second != text || kSameWord.count({language, text})) continue;
            faults << path << " still says \"" << text << "\"\n";
        }
        return faults.str();
    }
};

TEST_F(Translation, NoLabelOfAnyArenaStaysInEnglish) {
    load(0);
    if (HasFatalFailure()) return;
    tapUi("Hud/Start/Languages/English");
    const std::map<std::string, std::string> english = labels();
    ASSERT_GT(english.size(), 50u);
    for (const Language& l : kOthers) {
        tapUi(std::string("Hud/Start/Languages/") + l.button);
        EXPECT_EQ(stillEnglish(english, l.name), "") << "first arena in " << l.name;
    }
    for (int arena : {1, 2}) {
        engine().prefs().setString(game::prefkeys::kSelectedLanguageType, "English");
        load(arena);
        if (HasFatalFailure()) return;
        const std::map<std::string, std::string> englishHere = labels();
        for (const Language& l : kOthers) {
            engine().prefs().setString(game::prefkeys::kSelectedLanguageType, l.name);
            load(arena);
            if (HasFatalFailure()) return;
            EXPECT_EQ(stillEnglish(englishHere, l.name), "") << "arena " << arena << " in " << l.name;
        }
    }
}

TEST_F(Translation, TheSignInPromptSpeaksTheChosenLanguage) {
    app::Settings settings;
    std::string message;
    ASSERT_TRUE(app::loadSettings(TA_SOURCE_DIR "/assets/settings.json", settings, message)) << message;
    engine::LocalGameServiceConfig config = app::gameServiceConfigFrom(settings, "", true);
    config.showPrompt = true;
    struct Case {
        const char* language;
        const char* question;
    };
    for (const Case c : {Case{"English", "Sign in to the game service?"}, Case{"German", "Beim Spieledienst anmelden?"},
                         Case{"Japan", "ゲームサービスに\u200bサインインしますか？"}}) {
        SCOPED_TRACE(c.language);
        engine::LocalGameService service(config);  // a new phone: the prompt comes once per install
        engine::installGameService(&service);
        engine().prefs().setString(game::prefkeys::kSelectedLanguageType, c.language);
        load(0);
        if (HasFatalFailure()) break;
        engine::GameObject* title = scene().find("GameServicePrompt/Panel/Title/Label");
        ASSERT_NE(title, nullptr) << "no sign-in prompt";
        EXPECT_EQ(title->getComponent<engine::Text>()->text, c.question);
        draw();
        for (const std::string& line : ui().linesOf(*title->getComponent<engine::Text>()))
            EXPECT_EQ(line.find("\u200b"), std::string::npos) << "the break mark is drawn";
        load(0);  // the prompt's objects go with the scene, before the service does
        engine::installGameService(nullptr);
    }
}

// Where a line of a text may end: at its own breaks, spaces and zero-width spaces, after Japanese
// punctuation. Offsets into the text as drawn (zero-width spaces left out).
std::set<size_t> allowedBreaks(const std::string& text, std::string& drawn) {
    std::set<size_t> out;
    drawn.clear();
    size_t i = 0;
    uint32_t c = 0;
    while (i < text.size()) {
        const size_t at = i;
        engine::nextCodepoint(text, i, c);
        if (c == engine::kZeroWidthSpace) {
            out.insert(drawn.size());
            continue;
        }
        if (c == ' ' || c == '\n') out.insert(drawn.size());
        drawn.append(text, at, i - at);
        if (c == 0x3001 || c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == '\n') out.insert(drawn.size());
    }
    return out;
}

TEST_F(Translation, JapaneseLinesBreakOnlyBetweenPhrases) {
    engine().prefs().setString(game::prefkeys::kSelectedLanguageType, "Japan");
    load(0);
    if (HasFatalFailure()) return;
    draw();  // the atlas takes in the Japanese characters
    draw();
    int checked = 0, broken = 0;
    for (const auto& o : scene().objects()) {
        const auto* t = o->getComponent<engine::Text>();
        if (!t || o->isDestroyed() || t->text.find("\xe3") == std::string::npos) continue;  // kana and most kanji
        std::string drawn;
        const std::set<size_t> allowed = allowedBreaks(t->text, drawn);
        const std::vector<std::string> lines = ui().linesOf(*t);
        ++checked;
        broken += lines.size() > 1 ? 1 : 0;
        size_t pos = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            ASSERT_EQ(drawn.compare(pos, lines[k].size(), lines[k]), 0) << o->path() << ": line " << k << " '" << lines[k] << "'";
            pos += lines[k].size();
            if (k + 1 == lines.size()) break;
            EXPECT_TRUE(allowed.count(pos)) << o->path() << " breaks inside a word: '" << lines[k] << "' / '" << lines[k + 1] << "'";
            while (pos < drawn.size() && (drawn[pos] == ' ' || drawn[pos] == '\n')) ++pos;
        }
    }
    EXPECT_GT(checked, 30);
    EXPECT_GT(broken, 0) << "no Japanese text needed two lines: the test saw no break at all";
    const std::vector<std::string> play = ui().linesOf(*component<engine::Text>("Hud/Start/StartButton/Label"));
    EXPECT_TRUE(play == std::vector<std::string>({"タップして", "スタート"}) || play.size() == 1u) << play.size() << " lines";
}

// The words of a text, as split at spaces and line breaks.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == '\n') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// One word as it is drawn: joined, from right to left.
std::string drawnWord(const std::string& word) {
    engine::ShapedText shaped;
    shaped.shape(word);
    std::string out = word;
    if (shaped.rightToLeft()) shaped.line(0, word.size(), out);
    return out;
}

// Arabic reads from the top right: the drawn lines, each read from its right end, give the text's words
// in the order they were typed, each joined as it is on its own. The shipped texts are typed in reading
// order and the UI orders them for drawing; the tutorial's two-line hint is the one broken into lines.
TEST_F(Translation, ArabicLinesGiveTheirWordsInReadingOrderFromTheTopRight) {
    engine().prefs().setString(game::prefkeys::kSelectedLanguageType, "Arabic");
    load(0);
    if (HasFatalFailure()) return;
    draw();
    draw();
    int checked = 0, broken = 0;
    for (const auto& o : scene().objects()) {
        const auto* t = o->getComponent<engine::Text>();
        if (!t || o->isDestroyed() || t->text.find("\xd8") == std::string::npos) continue;  // Arabic letters
        const std::vector<std::string> lines = ui().linesOf(*t);
        if (lines.empty()) continue;
        ++checked;
        broken += lines.size() > 1 ? 1 : 0;
        std::vector<std::string> read, typed;
        for (const std::string& line : lines) {
            std::vector<std::string> words = wordsOf(line);
            read.insert(read.end(), words.rbegin(), words.rend());
        }
        for (const std::string& word : wordsOf(t->text)) typed.push_back(drawnWord(word));
        EXPECT_EQ(read, typed) << o->path() << ": '" << t->text << "'";
    }
    EXPECT_GT(checked, 30);
    EXPECT_GT(broken, 0) << "no Arabic text was drawn in two lines: the test saw no line order at all";
}

}  // namespace
}  // namespace screentest
