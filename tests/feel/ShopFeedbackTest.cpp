// What the shop shows of money: the upgrade and remove-ads buttons take their colour from whether the
// player can pay now, and a refused press shakes its button and puts it back where it was.
#include <gtest/gtest.h>

#include <cmath>

#include "core/PrefKeys.h"
#include "menus/MenusFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "player/PlayerStats.h"

namespace {

namespace keys = game::prefkeys;

class ShopFeedbackTest : public menustest::MenusFixture {
protected:
    bool looksAffordable(std::string_view path) {
        auto* image = component<engine::Image>(path);
        // The warm or green of a price that can be paid against the grey of one that cannot.
        return image && image->color.g > 0.45f;
    }
};

const char* kHealth = "Shop/UpgradePanel/Box/Health/Buy";
const char* kDamage = "Shop/UpgradePanel/Box/Damage/Buy";

TEST_F(ShopFeedbackTest, BuyButtonsShowWhetherThePlayerCanPayAndARefusalShakesItsButton) {
    returningPlayer();
    engine().prefs().setInt(keys::kCoins, 150);
    load(0);
    tapUi("Hud/Start/Upgrades");
    const game::PlayerStats& stats = playerStats();
    ASSERT_GE(stats.Coins, stats.UpgradePrice_BaseHealth);
    ASSERT_LT(stats.Coins, stats.UpgradePrice_PlayerDamage + stats.UpgradePrice_BaseHealth);
    EXPECT_TRUE(looksAffordable(kHealth)) << "150 coins pay for the health upgrade";
    EXPECT_EQ(looksAffordable(kDamage), stats.Coins >= stats.UpgradePrice_PlayerDamage);

    tapUi(kHealth);  // bought: what is left pays for neither
    ASSERT_LT(stats.Coins, stats.UpgradePrice_BaseHealth);
    runFrames(1);
    EXPECT_FALSE(looksAffordable(kHealth));
    EXPECT_FALSE(looksAffordable(kDamage));

    auto* rect = component<engine::UiRect>(kHealth);
    const engine::Vec2 rest = rect->anchoredPosition;
    tapUi(kHealth);  // refused
    float furthest = 0;
    for (int i = 0; i < 30; ++i) {
        runFrames(1);
        furthest = std::max(furthest, std::fabs(rect->anchoredPosition.x - rest.x));
        EXPECT_EQ(rect->anchoredPosition.y, rest.y) << "a shake is sideways";
    }
    EXPECT_GT(furthest, 4.0f) << "the refused button did not shake";
    EXPECT_EQ(rect->anchoredPosition.x, rest.x) << "the button is back in its place";

    tapUi("Shop/UpgradePanel/Box/Close");
    tapUi("Hud/Start/RemoveAds");
    runFrames(1);
    EXPECT_FALSE(looksAffordable("RemoveAdsPanel/Canvas/Panel/Buy1"));
    EXPECT_FALSE(looksAffordable("RemoveAdsPanel/Canvas/Panel/Buy2"));
}

TEST_F(ShopFeedbackTest, TheRemoveAdsOffersLightUpWhenTheCoinsReachThePrice) {
    returningPlayer();
    engine().prefs().setInt(keys::kCoins, 5000);
    load(0);
    tapUi("Hud/Start/RemoveAds");
    runFrames(1);
    EXPECT_TRUE(looksAffordable("RemoveAdsPanel/Canvas/Panel/Buy1"));
    EXPECT_TRUE(looksAffordable("RemoveAdsPanel/Canvas/Panel/Buy2"));
}

}  // namespace
