// The in-run shop of the shipped first arena: the torus purchases on the buy buttons of both layouts,
// the purchase pause, and the price labels and buy-button colours that follow the coin balance.
#include <gtest/gtest.h>

#include "economy/EconomyFixture.h"
#include "enemies/SpownController.h"

namespace economytest {
namespace {

class ShopTest : public EconomyFixture {
protected:
    // A run with the waves held back, so nothing ends it while the shop is tested.
    void startQuietRun(int32_t coins) {
        startRun();
        gf2().spownController->setEnabled(false);
        stats().Coins = coins;
    }
    const engine::Color& colour(size_t index) { return stats().BuyButtonsColors.at(index); }
    // Item 0 bomb, 1 short ring, 2 long ring: both layouts' labels, buttons and coin icons.
    void expectItemColours(size_t item, bool affordable) {
        SCOPED_TRACE("item " + std::to_string(item) + (affordable ? " affordable" : " too dear"));
        for (size_t set : {size_t{0}, size_t{3}}) {
            EXPECT_EQ(stats().Texts.at(7 + item + set)->color, colour(affordable ? 2 : 3));
            EXPECT_EQ(stats().BuyImages.at(item + set)->color, colour(affordable ? 0 : 1));
            EXPECT_EQ(stats().BuyCoinImages.at(item + set)->color, colour(affordable ? 0 : 1));
        }
    }
    bool pauseShown() {
        bool all = true, any = false;
        for (size_t i = 8; i <= 11; ++i) {
            bool on = stats().Object.at(i)->activeSelf();
            all &= on;
            any |= on;
        }
        EXPECT_EQ(all, any) << "the four pause objects go together";
        return all;
    }
};

TEST_F(ShopTest, ARunStartShowsEveryPriceAndColoursEachItemByWhatTheBalanceAffords) {
    struct Case {
        int32_t coins;
        bool bomb, shortRing, longRing;
    };
    const Case cases[] = {
        {0, false, false, false}, {49, false, false, false}, {50, false, true, false}, {69, false, true, false},
        {70, true, true, false},  {99, true, true, false},   {100, true, true, true},  {5000, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("coins " + std::to_string(c.coins));
        loadArena();
        // Coins that came in without a refresh, as a pickup's do: the run start brings the labels up to date.
        stats().Coins = c.coins;
        tapStart();
        EXPECT_EQ(label(kCoinsLabel), std::to_string(c.coins));
        EXPECT_EQ(deathText(&game::DeathController::CoinsText), std::to_string(c.coins));
        for (size_t set : {size_t{7}, size_t{10}}) {
            EXPECT_EQ(label(set + 0), "70");
            EXPECT_EQ(label(set + 1), "50");
            EXPECT_EQ(label(set + 2), "100");
        }
        expectItemColours(0, c.bomb);
        expectItemColours(1, c.shortRing);
        expectItemColours(2, c.longRing);
    }
}

TEST_F(ShopTest, EachTorusButtonOfBothLayoutsSellsItsChargeAndSaves) {
    struct Case {
        std::string_view button;
        bool left;
        int32_t price;
        float spawnIntervalBefore;
        float spawnIntervalAfter;  // the short ring slows the waves by half a second, up to the default 6.5;
                                   // the long ring that the second charge fires runs them at 2.5 s
    };
    const Case cases[] = {
        {kTorus1Right, false, 50, 4.0f, 4.5f},
        {kTorus1Left, true, 50, 6.3f, 6.5f},
        {kTorus2Right, false, 100, 4.0f, 2.5f},
        {kTorus2Left, true, 100, 4.0f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button));
        startQuietRun(130);
        tapUi(c.left ? "Hud/InRun/LayoutSwitch/ToLeft" : "Hud/InRun/LayoutSwitch/ToRight");
        difficulty().NextSpownTimer = c.spawnIntervalBefore;
        const int64_t sounds = pressSounds();
        tapUi(c.button);
        EXPECT_EQ(stats().Coins, 130 - c.price);
        EXPECT_EQ(storedInt(keys::kCoins), 130 - c.price);
        EXPECT_EQ(label(kCoinsLabel), std::to_string(130 - c.price));
        EXPECT_EQ(pressSounds(), sounds + 1);
        EXPECT_FLOAT_EQ(difficulty().NextSpownTimer, c.spawnIntervalAfter);
        EXPECT_TRUE(stats().TorusDeleyBool);
        EXPECT_TRUE(pauseShown());
    }
}

TEST_F(ShopTest, ARefusedTorusPurchaseChangesNothingButStillSavesAndRefreshes) {
    enum class Why { TooFewCoins, TorusBurning, PauseRunning };
    for (Why why : {Why::TooFewCoins, Why::TorusBurning, Why::PauseRunning}) {
        SCOPED_TRACE(static_cast<int>(why));
        startQuietRun(0);
        int32_t coins = 0;
        switch (why) {
            case Why::TooFewCoins:
                coins = 49;
                break;
            case Why::TorusBurning:
                coins = 400;
                torus().isActive = true;
                torus().PTValue = 5.0f;  // burning, with time left
                break;
            case Why::PauseRunning:
                stats().Coins = 450;
                tapUi(kTorus1Right);
                coins = 400;
                break;
        }
        // Coins that came in without a save or a refresh.
        stats().Coins = coins;
        difficulty().NextSpownTimer = 4.0f;
        const int64_t sounds = pressSounds();
        tapUi(kTorus2Right);
        EXPECT_EQ(stats().Coins, coins);
        EXPECT_EQ(pressSounds(), sounds);
        EXPECT_EQ(storedInt(keys::kCoins), coins) << "refused, but saved";
        EXPECT_EQ(label(kCoinsLabel), std::to_string(coins)) << "refused, but refreshed";
        EXPECT_EQ(deathText(&game::DeathController::CoinsText), std::to_string(coins));
        tapUi(kTorus1Right);
        EXPECT_EQ(stats().Coins, coins) << "the short ring is refused for the same reason";
        EXPECT_FLOAT_EQ(difficulty().NextSpownTimer, 4.0f);
    }
}

TEST_F(ShopTest, CoinsExactlyEqualToAPriceBuyItAndLeaveNothing) {
    struct Case {
        std::string_view button;
        int32_t price;
        bool inRun;
    };
    const Case cases[] = {
        {kTorus1Right, 50, true},
        {kTorus2Right, 100, true},
        {kHealthBuy, 140, false},
        {kDamageBuy, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button));
        engine().prefs().setInt(keys::kCoins, c.price);
        c.inRun ? startRun() : openUpgrades();
        tapUi(c.button);
        EXPECT_EQ(stats().Coins, 0);
        EXPECT_EQ(storedInt(keys::kCoins), 0);
        EXPECT_EQ(label(kCoinsLabel), "0");
        expectItemColours(0, false);
        expectItemColours(1, false);
        expectItemColours(2, false);
    }
    EXPECT_EQ(stats().PlayerDamage, 2);
}

TEST_F(ShopTest, ThePurchasePauseHoldsWhileTheTorusBurnsAndEndsInGameTime) {
    startQuietRun(50);
    tapUi(kTorus1Right);
    ASSERT_EQ(stats().Coins, 0);
    ASSERT_TRUE(pauseShown());
    expectItemColours(1, false);

    // The torus burns for a while: the pause lasts as long and then 1.5 s more.
    torus().isActive = true;
    torus().PTValue = 5.0f;
    runSeconds(6.0);
    EXPECT_TRUE(pauseShown());
    EXPECT_TRUE(stats().TorusDeleyBool);
    torus().isActive = false;
    runSeconds(1.4);
    EXPECT_TRUE(pauseShown());

    // A paused game holds the pause where it is.
    engine::setTimeScale(0.0f);
    runSeconds(5.0);
    EXPECT_TRUE(pauseShown());
    engine::setTimeScale(1.0f);

    // Coins picked up meanwhile, without a refresh: the end of the pause brightens the rings the
    // balance now affords, and leaves the rest.
    stats().Coins = 60;
    runSeconds(0.7);
    EXPECT_FALSE(pauseShown());
    EXPECT_FALSE(stats().TorusDeleyBool);
    expectItemColours(1, true);
    expectItemColours(2, false);

    tapUi(kTorus1Right);
    EXPECT_EQ(stats().Coins, 10) << "the next purchase goes through";
}

TEST_F(ShopTest, AShortPauseWithoutTheTorusEndsTwoAndAHalfSecondsAfterThePurchase) {
    startQuietRun(100);
    tapUi(kTorus1Right);
    runSeconds(2.4);
    EXPECT_TRUE(pauseShown());
    runSeconds(0.2);
    EXPECT_FALSE(pauseShown());
}

TEST_F(ShopTest, TheRemotePriceSwitchLeavesEveryPriceAndLabel) {
    startRun();
    for (int32_t selector : {0, 1, 2, 3, 4}) stats().FarControl_Price(selector, 7);
    EXPECT_EQ(stats().BumbPrice, 70);
    EXPECT_EQ(stats().Torus_1_Price, 50);
    EXPECT_EQ(stats().Torus_2_Price, 100);
    EXPECT_EQ(stats().UpgradePrice_PlayerDamage, 200);
    EXPECT_EQ(stats().UpgradePrice_BaseHealth, 140);
    EXPECT_EQ(label(8), "50");
}

TEST_F(ShopTest, TheUpgradePanelOpensFromTheStartScreenAndCloses) {
    openUpgrades();
    tapUi(kCloseUpgrades);
    EXPECT_FALSE(active("Shop/UpgradePanel"));
    EXPECT_FALSE(stats().isUpgrading);
    tapStart();
    EXPECT_FALSE(object("Hud/Start/Upgrades")->activeInHierarchy()) << "upgrades are bought between runs";
}

}  // namespace
}  // namespace economytest
