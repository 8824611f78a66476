// The death panel as the player reads it: every entry on a line of its own, after the first death and
// after a restart, when the panel's layout has long been switched off.
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "core/PrefKeys.h"
#include "platform/ui/Image.h"

namespace screentest {
namespace {

class DeathPanel : public ScreenFixture {
protected:
    void dieAndLook(const char* when);
};

constexpr const char* kEntries[] = {"Hud/Death/Panel2/Entries/Score", "Hud/Death/Panel2/Entries/HighScore",
                                    "Hud/Death/Panel2/Entries/Coins", "Hud/Death/Panel2/Entries/Damage",
                                    "Hud/Death/Panel2/Entries/NextDamage"};

// Dies at once (start health 1), waits for the score page, and checks the entries on the screen.
void DeathPanel::dieAndLook(const char* when) {
    tapUi("Hud/Start/StartButton");
    ASSERT_TRUE(runUntilDeath(120)) << when << ": no death";
    runSeconds(2.5);  // the score page shows from 1 s on; the animation has settled
    Shot shot = draw();
    float lastTop = 1e9f;
    for (const char* path : kEntries) {
        const engine::PixelRect r = rectOf(path);
        EXPECT_LE(r.y + r.height, lastTop + 0.5f) << when << ": " << path << " reaches into the entry above it";
        lastTop = r.y;
        // Ink of the entry's text inside its own line.
        const int ink = shot.count(r, [](Rgba p) { return p.r > 170 && p.g > 140; });
        EXPECT_GT(ink, 10) << when << ": nothing of " << path << " is drawn on its line";
    }
}

TEST_F(DeathPanel, EveryEntryHasItsOwnLineAfterARestart) {
    engine().prefs().setFloat(game::prefkeys::kMaxStartHealth, 1.0f);
    load(0);
    if (HasFatalFailure()) return;
    runSeconds(2.5);  // the panel's layout is switched off 2 s after load
    dieAndLook("first death");
    tapUi("Hud/Death/Panel2/RestartButton");
    runFrames(3);
    runSeconds(3);  // the reloaded scene's layout is switched off before this run starts
    dieAndLook("death after a restart");
}

// The score page stands on a card, and its controls share the middle of the screen between them: both
// side by side when the free-coins offer shows, restart alone in the middle when it does not.
TEST_F(DeathPanel, TheControlsStandOnACardCentredOnWhatShows) {
    for (const bool offer : {true, false}) {
        SCOPED_TRACE(offer ? "with the free-coins offer" : "without it");
        engine().prefs().setFloat(game::prefkeys::kMaxStartHealth, 1.0f);
        // The offer shows on a load whose run counter is 0.
        engine().prefs().setFloat(game::prefkeys::kGetFreeCoinsValue, offer ? 0.0f : 1.0f);
        load(0);
        if (HasFatalFailure()) return;
        tapUi("Hud/Start/StartButton");
        ASSERT_TRUE(runUntilDeath(120));
        runSeconds(2.5);
        ASSERT_EQ(object("Hud/Death/Panel2/FreeCoins")->activeSelf(), offer);
        const engine::PixelRect screen = rectOf("Hud/Death");
        const engine::PixelRect card = rectOf("Hud/Death/Panel2/Card");
        const engine::PixelRect restart = rectOf("Hud/Death/Panel2/RestartButton");
        float left = restart.x, right = restart.x + restart.width;
        if (offer) {
            const engine::PixelRect coins = rectOf("Hud/Death/Panel2/FreeCoins");
            EXPECT_LT(coins.x + coins.width, restart.x) << "the offer sits left of restart, apart from it";
            left = std::min(left, coins.x);
        }
        EXPECT_NEAR((left + right) * 0.5f, screen.x + screen.width * 0.5f, 1.0f) << "the controls are off centre";
        for (const char* path : {"Hud/Death/Panel2/Entries", "Hud/Death/Panel2/RestartButton"}) {
            const engine::PixelRect r = rectOf(path);
            EXPECT_TRUE(r.x >= card.x && r.y >= card.y && r.x + r.width <= card.x + card.width &&
                        r.y + r.height <= card.y + card.height)
                << path << " is not on the card";
        }
        EXPECT_EQ(component<engine::Image>("Hud/Death/Panel2/Card")->sprite, "panel");
    }
}

}  // namespace
}  // namespace screentest
