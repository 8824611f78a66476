// The numbers the player buys and reads: the upgrade panel's damage row shows the tap damage now and
// after the next upgrade as the health row shows the start health, and every number of the panel and of
// the death page stands beside its caption with a space between them, the caption first in the reading
// direction (to the left in English, to the right in Arabic).
#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"
#include "core/PrefKeys.h"
#include "platform/ui/Text.h"

namespace screentest {
namespace {

class UpgradePanel : public ScreenFixture {
protected:
    std::string text(const std::string& path) {
        auto* t = component<engine::Text>(path);
        return t ? t->text : std::string();
    }
    // The caption's ink and the number's ink sit apart, in the reading order of the language.
    void expectCaptionThenNumber(const Shot& shot, const std::string& row, bool rightToLeft) {
        const auto bright = [](Rgba p) { return p.r + p.g + p.b > 300; };
        const auto caption = shot.inkColumns(rectOf(row + "/Caption"), bright);
        const auto number = shot.inkColumns(rectOf(row + "/Value"), bright);
        ASSERT_GE(caption.first, 0) << row << ": no caption drawn";
        ASSERT_GE(number.first, 0) << row << ": no number drawn";
        const int gap = rightToLeft ? caption.first - number.second : number.first - caption.second;
        // A space at these sizes is some 10 reference pixels: 5 here, at half the reference screen.
        EXPECT_GE(gap, 4) << row << ": caption and number " << (gap < 0 ? "are in the wrong order" : "touch")
                          << " (gap " << gap << " px)";
    }
};

// Each page is read in a language written from the left and in one written from the right.
struct Case {
    const char* languageButton;
    bool rightToLeft;
};
const Case kDirections[] = {{"Hud/Start/Languages/English", false}, {"Hud/Start/Languages/Arabic", true}};

TEST_F(UpgradePanel, TheDamageRowShowsTheDamageNowAndNextBesideTheirCaptions) {
    engine().prefs().setInt(game::prefkeys::kPlayerDamage, 19);
    load(0);
    if (HasFatalFailure()) return;
    for (const Case c : kDirections) {
        SCOPED_TRACE(c.languageButton);
        tapUi(c.languageButton);
        tapUi("Hud/Start/Upgrades");
        runSeconds(1);  // the panel has opened
        Shot shot = draw();
        EXPECT_EQ(text("Shop/UpgradePanel/Box/Damage/Current"), "19");
        EXPECT_EQ(text("Shop/UpgradePanel/Box/Damage/OnSale/Value"), "37");  // the 18-point step from 19 on
        const auto green = [](Rgba p) { return p.g > 150 && p.r < 170 && p.b < 130; };
        EXPECT_GT(shot.count(rectOf("Shop/UpgradePanel/Box/Damage/Current"), green), 30) << "the damage now is not drawn";
        expectCaptionThenNumber(shot, "Shop/UpgradePanel/Box/Damage/OnSale", c.rightToLeft);
        expectCaptionThenNumber(shot, "Shop/UpgradePanel/Box/Health/Next", c.rightToLeft);
        tapUi("Shop/UpgradePanel/Box/Close");
        runSeconds(1);
    }
}

TEST_F(UpgradePanel, TheDeathPageLabelsItsNumbers) {
    engine().prefs().setFloat(game::prefkeys::kMaxStartHealth, 1.0f);
    load(0);
    if (HasFatalFailure()) return;
    for (const Case c : kDirections) {
        SCOPED_TRACE(c.languageButton);
        tapUi(c.languageButton);
        tapUi("Hud/Start/StartButton");
        ASSERT_TRUE(runUntilDeath(120));
        runSeconds(2.5);  // the score page has settled
        Shot shot = draw();
        for (const char* row : {"Hud/Death/Panel2/Entries/Coins", "Hud/Death/Panel2/Entries/Damage",
                                "Hud/Death/Panel2/Entries/NextDamage"}) {
            const std::string caption = text(std::string(row) + "/Caption");
            EXPECT_TRUE(caption.find_first_not_of("0123456789 ") != std::string::npos) << row << ": '" << caption << "'";
            expectCaptionThenNumber(shot, row, c.rightToLeft);
        }
        EXPECT_EQ(text("Hud/Death/Panel2/Entries/Damage/Value"), "1");
        EXPECT_EQ(text("Hud/Death/Panel2/Entries/NextDamage/Value"), "2");
        tapUi("Hud/Death/Panel2/RestartButton");
        runFrames(3);
        runSeconds(1);
    }
}

}  // namespace
}  // namespace screentest
