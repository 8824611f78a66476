// The seven languages through the shipped arenas: the start screen's buttons, the cursor that writes one
// label per step, and the stored choice.
#include <gtest/gtest.h>

#include "menus/MenusFixture.h"

namespace menustest {
namespace {

using Languages = MenusFixture;

// In the full list of labels the start label gets a text in every switch, while the title stands
// last and keeps the scene's own text, so the pair shows both sides of the rule.
constexpr const char* kStart = "Hud/Start/StartButton/Label";
constexpr const char* kTitle = "Hud/Start/Title";

TEST_F(Languages, AFreshStartKeepsTheSceneTextsAndStoresTheEmptyName) {
    load(0);
    EXPECT_EQ(text(kStart), "TAP TO PLAY");
    // The fallback differs from the expected value, so a key that was never written fails here
    // instead of passing.
    EXPECT_EQ(engine().prefs().getString(keys::kSelectedLanguageType, "unset"), "");
    EXPECT_EQ(language().LanguageType, "");
}

TEST_F(Languages, EachButtonSwitchesEveryLabelButTheLastAndSavesTheChoice) {
    struct Case {
        const char* button;
        const char* name;
        const char* start;       // the start control's label (a zero-width space marks where it may wrap)
        const char* resume;      // a label of the pause menu
        const char* deathScore;  // how the death panel's score label begins
    };
    // English comes last because the scene's own texts are English: in first place its row would
    // pass even if the tap did nothing, while here it has to replace the Arabic texts.
    const Case cases[] = {
        {"Japan", "Japan", "タップして\u200bスタート", "再開", "現在のスコア: "},
        {"German", "German", "TIPPEN ZUM SPIELEN", "WEITER", "Aktuelle Punkte: "},
        {"France", "France", "TOUCHEZ POUR JOUER", "REPRENDRE", "Score actuel: "},
        {"Spain", "Spain", "TOCA PARA JUGAR", "CONTINUAR", "Puntuación actual: "},
        {"Italy", "Italy", "TOCCA PER GIOCARE", "RIPRENDI", "Punteggio attuale: "},
        {"Arabic", "Arabic", "انقر للعب", "متابعة", "الدرجة الحالية: "},
        {"English", "English", "TAP TO PLAY", "RESUME", "Current Score: "},
    };
    // The language buttons are on the start screen, which a fresh install reaches only after
    // confirming the settings.
    returningPlayer();
    load(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tapUi(std::string("Hud/Start/Languages/") + c.button);
        EXPECT_EQ(language().LanguageType, c.name);
        EXPECT_EQ(engine().prefs().getString(keys::kSelectedLanguageType), c.name);
        EXPECT_EQ(text(kStart), c.start);
        EXPECT_EQ(text("Menus/Pause/Panel1/Resume/Label"), c.resume);
        EXPECT_EQ(text(kTitle), "TORUS ARENA") << "the last label is never written";
        // A full switch steps once for each writable label, so a cursor that began at 0 has
        // wrapped back to 0.
        EXPECT_EQ(language().SetInt1, 0);
        death().UpdateTexts();
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix and leaves the score after it open.
        EXPECT_EQ(text("Hud/Death/Panel2/Entries/Score").rfind(c.deathScore, 0), 0u)
            << text("Hud/Death/Panel2/Entries/Score");
    }
    // Every label of the list has a text in every language.
    for (const auto* texts : {&language().english, &language().arabic, &language().france, &language().german,
                              &language().spain, &language().italy, &language().japan})
        EXPECT_EQ(texts->size() + 1, language().Texts.size());
}

TEST_F(Languages, TheStoredChoiceComesBackOnTheNextStartAndInTheOtherArenasAndAnUnknownNameAppliesNothing) {
    returningPlayer();
    load(0);
    tapUi("Hud/Start/Languages/German");
    for (int arena : {0, 1, 2}) {
        SCOPED_TRACE(arena);
        // Each load builds a new scene with its own labels, so the German text can only come from
        // the stored name, not from the tap before the loop.
        load(arena);
        EXPECT_EQ(text("Menus/Pause/Panel1/Resume/Label"), "WEITER");
    }
    // The third arena binds its buttons itself (its registry does not).
    tapUi("Hud/Start/Languages/Italy");
    EXPECT_EQ(text("Menus/Pause/Panel1/Resume/Label"), "RIPRENDI");
    EXPECT_EQ(engine().prefs().getString(keys::kSelectedLanguageType), "Italy");
    // Near misses in case, spelling and a trailing space: a name has to match exactly to be
    // applied.
    for (const char* name : {"german", "Japanese", "English "}) {
        SCOPED_TRACE(name);
        engine().prefs().setString(keys::kSelectedLanguageType, name);
        load(0);
        EXPECT_EQ(text(kStart), "TAP TO PLAY");
        EXPECT_EQ(engine().prefs().getString(keys::kSelectedLanguageType), name) << "written back unchanged";
    }
}

// The cursor rules on the main controller, with its list cut down to five of its labels.
struct CursorCase {
    const char* name;
    // Put into SetInt1 before the switch; with five labels the writable positions are 0 to 3.
    int32_t startCursor;
    bool controlFont;
    bool missingLabel;  // label 1 is absent from the list
    bool japanese;
};

class Cursor : public MenusFixture, public ::testing::WithParamInterface<CursorCase> {};

// Five labels make four steps. From cursor 2 they write 2, 3, 0 and 1, and the cursor ends on 2
// again.
TEST_P(Cursor, ASwitchWritesLabelsZeroToLengthMinusTwoAndLeavesTheCursorWhereItStarted) {
    const CursorCase& c = GetParam();
    returningPlayer();
    load(0);
    game::LanguageController& lc = language();
    const char* paths[] = {"Hud/Start/StartButton/Label", "Hud/Start/Upgrades/Label", "Hud/Death/Panel1/Title",
                           "Hud/Death/Panel2/RestartButton/Label", "Hud/Death/Panel2/FreeCoins/Label"};
    lc.Texts.clear();
    for (const char* p : paths) {
        lc.Texts.push_back(component<engine::Text>(p));
        // All labels start bold, so a label found normal afterwards was changed by the switch.
        lc.Texts.back()->bold = true;
    }
    if (c.missingLabel) lc.Texts[1] = nullptr;
    lc.ControllFont = c.controlFont;
    lc.SetInt1 = c.startCursor;
    const std::string upgradesBefore = text(paths[1]);
    const std::string lastBefore = text(paths[4]);

    if (c.japanese)
        lc.SetToJapan();
    else
        lc.SetToItaly();

    // The language's list is not cut down with the labels; entry i still belongs to label i,
    // whichever labels now stand there.
    const auto& texts = c.japanese ? lc.japan : lc.italy;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The absent label uses up its step and its text: labels 2 and 3 must still get texts 2
        // and 3, not move up by one.
        if (c.missingLabel && i == 1) {
            EXPECT_EQ(text(paths[1]), upgradesBefore);
            continue;
        }
        EXPECT_EQ(text(paths[i]), texts[i]);
        // Japanese is set normal only when the font is not controlled; otherwise every label is bold.
        EXPECT_EQ(component<engine::Text>(paths[i])->bold, c.controlFont || !c.japanese);
    }
    EXPECT_EQ(text(paths[4]), lastBefore);
    EXPECT_TRUE(component<engine::Text>(paths[4])->bold);
    EXPECT_EQ(lc.SetInt1, c.startCursor);

    // The switch itself returns to its starting position, so going back to 0 from 2, 3 or 1 is the
    // work of this call alone.
    lc.ResetInt();
    EXPECT_EQ(lc.SetInt1, 0);
}

const CursorCase kCursorCases[] = {
    {"FromZero", 0, false, false, false},
    {"FromTwoWrapsAround", 2, false, false, false},
    {"FromTheLastWritable", 3, true, false, false},
    {"JapaneseSetsNormalWithoutFontControl", 0, false, false, true},
    {"JapaneseStaysBoldWithFontControl", 1, true, false, true},
    {"AMissingLabelIsSkippedButCounted", 0, false, true, false},
};
// The row names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Cursor, ::testing::ValuesIn(kCursorCases),
                         [](const ::testing::TestParamInfo<CursorCase>& test) { return std::string(test.param.name); });

TEST_F(Languages, AOneLabelListGetsNoTextAndOneStepWritesOneLabel) {
    returningPlayer();
    load(0);
    game::LanguageController& lc = language();
    auto* start = component<engine::Text>(kStart);
    // With one label the last is also the first, which leaves nothing to write.
    lc.Texts = {start};
    lc.SetToFrance();
    EXPECT_EQ(start->text, "TAP TO PLAY");

    lc.Texts = {start, component<engine::Text>(kTitle)};
    // Unlike the SetTo calls this is a single step: it writes label 0, moves the cursor to 1,
    // which is the last label, and so wraps to 0. The name is saved even by one step.
    lc.German();
    EXPECT_EQ(start->text, "TIPPEN ZUM SPIELEN");
    EXPECT_EQ(lc.SetInt1, 0) << "a step that reaches the last label wraps";
    EXPECT_EQ(engine().prefs().getString(keys::kSelectedLanguageType), "German");
}

TEST_F(Languages, ACursorOutsideTheListWrapsAndEverySwitchStillWritesEveryLabel) {
    returningPlayer();
    load(0);
    game::LanguageController& lc = language();
    const int32_t labels = static_cast<int32_t>(lc.Texts.size());
    ASSERT_GT(labels, 3);
    // Past the end, on the last label that is never written, and below zero.
    for (const int32_t cursor : {labels + 3, labels - 1, -5}) {
        SCOPED_TRACE("cursor " + std::to_string(cursor));
        lc.SetInt1 = cursor;
        // The cursor is set once for both buttons, so German starts from wherever Japan left it
        // and must overwrite each Japanese text.
        for (const char* button : {"Japan", "German"}) {
            SCOPED_TRACE(button);
            tapUi(std::string("Hud/Start/Languages/") + button);
            const auto& texts = std::string(button) == "Japan" ? lc.japan : lc.german;
            for (int32_t i = 0; i + 1 < labels; ++i)
                if (const engine::Ref<engine::Text>& label = lc.Texts[static_cast<size_t>(i)]) {
                    EXPECT_EQ(label->text, texts[static_cast<size_t>(i)]) << i;
                }
            // Only the range is checked, since a cursor that began outside the list has no valid
            // place to return to; labels - 2 is the last writable position.
            EXPECT_GE(lc.SetInt1, 0);
            EXPECT_LE(lc.SetInt1, labels - 2);
        }
    }
}

}  // namespace
}  // namespace menustest
