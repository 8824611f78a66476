// The remove-ads panel of the first arena, pressed as a player does: opening it swaps the cameras and
// switches the registry off, buying takes 5000 coins and removes ads for good, and the panel closes.
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
#include "platform/ui/Text.h"

namespace adstest {
namespace {

// Adds the two helpers these tests share to the ads fixture. Both read gf(), so an arena has to be
// loaded before either is used.
class RemoveAdsPanelTest : public AdsFixture {
protected:
    // The object that holds the registry. The tests read its active flag to tell whether the game
    // behind the panel is switched off or back.
    engine::GameObject& registryObject() { return gf().gameObject(); }

    // Goes through a real tap on the button instead of calling the controller, so the button's
    // binding is tested too. A failed ASSERT here leaves only this helper, and the calling test
    // runs on.
    void openPanel() {
        ASSERT_TRUE(gf().RemoveAdsButton);
        ASSERT_TRUE(tapUi(gf().RemoveAdsButton->gameObject()));
        ASSERT_TRUE(panel().Canvas && panel().Canvas->activeInHierarchy()) << "\"Move 1\" opens the panel";
    }
};

TEST_F(RemoveAdsPanelTest, BuyingAtFiveThousandRemovesAdsAndTheGameReturnsByItself) {
    struct Case {
        int32_t coins;
        bool buys;
    };
    // The exact price leaves 0 coins, one coin short is refused and keeps 4999, and 7300 leaves
    // 2300.
    for (const Case c : {Case{5000, true}, Case{4999, false}, Case{7300, true}}) {
        SCOPED_TRACE(c.coins);
        // A case that bought leaves 0 stored in the prefs. Without this reset the next arena would
        // load with ads already removed and the button hidden.
        engine::prefs().setInt(game::prefkeys::kAdsIsEnabledMaster, 1);
        loadArena();
        EXPECT_FALSE(panel().Canvas->activeSelf());
        EXPECT_TRUE(panel().GiftIcon_1->activeSelf());
        EXPECT_FALSE(panel().GiftIcon_2->activeSelf());
        // Not open: removing ads does nothing.
        ads().RemoveAds();
        EXPECT_EQ(ads().isEnabledMaster, 1);

        // Set before the panel opens, so the amount read below is the one the panel shows on
        // opening.
        stats().Coins = c.coins;
        openPanel();
        EXPECT_EQ(panel().CoinsText->text, std::to_string(c.coins));
        EXPECT_FALSE(registryObject().activeSelf());
        EXPECT_FALSE(panel().Camera1->activeSelf());
        EXPECT_TRUE(panel().Camera2->activeSelf());
        EXPECT_EQ(&engine::mainCamera(scene())->gameObject(), panel().Camera2.get());

        // The tap must land even with 4999 coins: the button takes the press, and it is the
        // purchase that is refused.
        ASSERT_TRUE(tapUi(*panel().PurchasingButton_1));
        EXPECT_EQ(stats().Coins, c.buys ? c.coins - 5000 : c.coins);
        EXPECT_EQ(ads().isEnabledMaster, c.buys ? 0 : 1);
        EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kAdsIsEnabledMaster, 1), c.buys ? 0 : 1);
        EXPECT_EQ(gf().RemoveAdsButton->gameObject().activeSelf(), !c.buys);
        EXPECT_EQ(panel().PurchasingComplete_1->activeSelf(), c.buys);
        EXPECT_EQ(panel().PurchasingComplete_2->activeSelf(), c.buys);
        EXPECT_EQ(panel().PurchasingButton_2->activeSelf(), !c.buys);
        EXPECT_EQ(panel().CloseButton->activeSelf(), !c.buys);
        // Checks the gift icon only after a purchase; in the refused case the expression is false
        // whatever the icon does.
        EXPECT_FALSE(panel().GiftIcon_1->activeSelf() && c.buys);
        EXPECT_TRUE(ads().isEnabledPublic) << "keeps its first-frame value";
        if (c.buys) {
            EXPECT_EQ(panel().CoinsText->text, std::to_string(c.coins - 5000));
        }

        // Done marks for 2 s, then "Move 2", then CloseTime later the game is back, all in real time.
        engine::setTimeScale(0.0f);
        // Stops 0.1 s short of the 2 s mark, while the panel must still be up.
        runSeconds(1.9);
        EXPECT_TRUE(panel().Canvas->activeSelf());
        // Brings the total to CloseTime + 1.9 s, just before the return is due at CloseTime + 2;
        // the 0.2 s run after it crosses that moment.
        runSeconds(2.0 + panel().CloseTime - 1.9 - 0.1);
        EXPECT_FALSE(registryObject().activeSelf());
        runSeconds(0.2);
        EXPECT_EQ(panel().Canvas->activeSelf(), !c.buys) << "without a purchase the panel stays open";
        EXPECT_EQ(registryObject().activeSelf(), c.buys);
        EXPECT_EQ(panel().Camera1->activeSelf(), c.buys);
        EXPECT_EQ(panel().Camera2->activeSelf(), !c.buys);
        EXPECT_EQ(&engine::mainCamera(scene())->gameObject(), c.buys ? panel().Camera1.get() : panel().Camera2.get())
            << "the game is seen through the camera switched back on";
        // Time has to run again before the reload below and the next case.
        engine::setTimeScale(1.0f);

        if (c.buys) {
            // The stored 0 is read on this load, so the public flag, unchanged during the
            // purchase, now turns false.
            loadArena();  // the restart
            EXPECT_FALSE(ads().isEnabledPublic);
            EXPECT_FALSE(gf().RemoveAdsButton->gameObject().activeSelf());
        }
    }
}

TEST_F(RemoveAdsPanelTest, ClosingPlaysMoveTwoAtOnceClosesTheUpgradePanelAndReturnsAfterCloseTime) {
    loadArena();
    openPanel();
    // Put into the upgrading state by hand, so the checks after the tap can only pass if closing
    // ends it.
    stats().isUpgrading = true;
    stats().UpgradePanel->setActive(true);

    ASSERT_TRUE(tapUi(*panel().CloseButton));
    ASSERT_TRUE(panel().animator);
    EXPECT_EQ(panel().animator->currentState(), "Move 2");
    EXPECT_FALSE(stats().isUpgrading);
    EXPECT_FALSE(stats().UpgradePanel->activeSelf());
    // Ends 0.2 s before the game is due back; the next run ends 0.1 s after it.
    runSeconds(panel().CloseTime - 0.2);
    EXPECT_FALSE(registryObject().activeSelf());
    EXPECT_FALSE(panel().Canvas->activeSelf()) << "\"Move 2\" takes the panel out";
    runSeconds(0.3);
    EXPECT_TRUE(registryObject().activeSelf());
    EXPECT_TRUE(panel().Camera1->activeSelf());
    EXPECT_FALSE(panel().Camera2->activeSelf());
    EXPECT_EQ(ads().isEnabledMaster, 1);
}

// The panel is a screen on top of the start screen: the back key closes it as its X does, and the quit
// dialog hidden under it stays closed.
TEST_F(RemoveAdsPanelTest, TheBackKeyClosesThePanelAndOpensNothingUnderIt) {
    loadArena();
    openPanel();
    runSeconds(1);
    pressBack();
    ASSERT_TRUE(panel().animator);
    EXPECT_EQ(panel().animator->currentState(), "Move 2") << "the back key closes the panel";
    runSeconds(panel().CloseTime + 0.3);
    EXPECT_FALSE(panel().Canvas->activeSelf());
    EXPECT_TRUE(registryObject().activeSelf()) << "the game is back";
    engine::GameObject* pauseMenu = object("Menus/Pause");
    ASSERT_NE(pauseMenu, nullptr);
    EXPECT_FALSE(pauseMenu->activeSelf()) << "the quit dialog opened under the panel";
    EXPECT_EQ(engine::timeScale(), 1.0f);
}

TEST_F(RemoveAdsPanelTest, TheAssistStartsTheDoneStateOnlyWhenItFirstRunsWithThePanelOpen) {
    // The closed case goes first, and each case loads its own arena, so no done state carries
    // over.
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        loadArena();
        if (open) openPanel();
        engine::GameObject* o = scene().createObject("LateAssist");
        auto* assist = o->addComponent<game::RemoveAdsControllerAssist>();
        // Set before the object is activated, so the assist already has its controller when it
        // first runs.
        assist->removeAdsController = &panel();
        scene().activate(*o);
        runFrames(2);
        EXPECT_EQ(panel().PurchasingComplete_1->activeSelf(), open);
        EXPECT_EQ(panel().CloseButton->activeSelf(), !open);
        EXPECT_EQ(ads().isEnabledMaster, 1) << "the done state alone removes nothing";
    }
}

}  // namespace
}  // namespace adstest
