// The two permanent upgrades bought on the upgrade panel of the shipped first arena, the side and
// difficulty a run starts at, and the progress the store keeps between programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/ProgramRun.h"
#include "app/program/GameSystems.h"
#include "core/StoredValue.h"
#include "economy/EconomyFixture.h"
#include "enemies/SpownController.h"
#include "support/TempDir.h"

namespace economytest {
namespace {

using UpgradeTest = EconomyFixture;

// The panel shows whole start-health values without a fraction.
std::string whole(float value) {
    return std::to_string(static_cast<int>(value));
}

struct HealthStep {
    int32_t price;      // paid for this press
    float startHealth;  // after it
    float nextShown;    // next start health on the panel after it
    int32_t nextPrice;
};

TEST_F(UpgradeTest, HealthClimbsFrom56To102AtItsSixPricesAndThenShowsTheMaxMarker) {
    const HealthStep steps[] = {
        {140, 63, 70, 200}, {200, 70, 77, 260}, {260, 77, 84, 320},
        {320, 84, 91, 380}, {380, 91, 98, 440}, {440, 102, 113, 500},
    };
    int32_t coins = 0;
    for (const HealthStep& s : steps) coins += s.price;
    engine().prefs().setInt(keys::kCoins, coins);
    openUpgrades();

    EXPECT_EQ(label(kStartHealthLabel), "56");
    EXPECT_EQ(label(kNextStartHealthLabel), "63");
    EXPECT_EQ(label(kHealthCeilingLabel), "100");
    EXPECT_EQ(label(kHealthPriceLabel), "140");
    EXPECT_EQ(health().Health, 56.0f);

    for (const HealthStep& s : steps) {
        SCOPED_TRACE("buying " + std::to_string(s.startHealth));
        ASSERT_TRUE(active(kHealthBuy));
        EXPECT_FALSE(stats().Object[2]->activeSelf()) << "max marker before the ceiling";
        const int64_t sounds = upgradeSounds();
        tapUi(kHealthBuy);
        coins -= s.price;
        EXPECT_EQ(stats().Coins, coins);
        EXPECT_EQ(health().MaxStartHealth, s.startHealth);
        EXPECT_EQ(health().Health, s.startHealth);
        EXPECT_EQ(stats().UpgradePrice_BaseHealth, s.nextPrice);
        EXPECT_EQ(label(kStartHealthLabel), whole(s.startHealth));
        EXPECT_EQ(label(kNextStartHealthLabel), whole(s.nextShown));
        EXPECT_EQ(label(kHealthPriceLabel), std::to_string(s.nextPrice));
        EXPECT_EQ(label(kCoinsLabel), std::to_string(coins));
        EXPECT_EQ(deathText(&game::DeathController::CoinsText), std::to_string(coins));
        EXPECT_EQ(upgradeSounds(), sounds + 1);
        // Every successful upgrade saves at once.
        EXPECT_EQ(storedInt(keys::kCoins), coins);
        EXPECT_EQ(storedFloat(keys::kMaxStartHealth), s.startHealth);
        EXPECT_EQ(storedInt(keys::kUpgradePriceBaseHealth), s.nextPrice);
    }
    EXPECT_EQ(coins, 0);
    // The bar was redrawn with the new health: above 100 it is full, in its top colour.
    for (auto& segment : health().HealthImages) {
        EXPECT_TRUE(segment->gameObject().activeSelf());
        EXPECT_EQ(segment->color, health().HealthImagesColor[7]);
    }
    // At the ceiling the buy button and the next value go, the max marker and its note come.
    EXPECT_FALSE(active(kHealthBuy));
    EXPECT_FALSE(active("Shop/UpgradePanel/Box/Health/Next"));
    EXPECT_TRUE(active("Shop/UpgradePanel/Box/Health/Max"));
    EXPECT_TRUE(active("Shop/UpgradePanel/Box/Health/AtCeiling"));
    EXPECT_TRUE(active(kDamageBuy)) << "the other upgrade stays on sale";
    // Strong health alone is not a strong player: the run still starts at the first level.
    EXPECT_EQ(difficulty().Round, 1);
    EXPECT_EQ(difficulty().ActiveSpownPoints, 5);
    EXPECT_EQ(gf2().spownController.get(), object("Arena/Side1/Spawner")->getComponent<game::SpownController>());
}

struct DamageStep {
    int32_t price;   // paid for this press
    int32_t damage;  // after it
    int32_t next;    // next damage shown after it
};

TEST_F(UpgradeTest, DamageClimbsItsLadderUpToTheSceneCeilingFromAnEmptyStore) {
    // One point per purchase up to 19, then 18 per purchase; prices rise by 50 and stop at 950.
    const DamageStep steps[] = {
        {200, 2, 3},   {250, 3, 4},   {300, 4, 5},   {350, 5, 6},    {400, 6, 7},   {450, 7, 8},
        {500, 8, 9},   {550, 9, 10},  {600, 10, 11}, {650, 11, 12},  {700, 12, 13}, {750, 13, 14},
        {800, 14, 15}, {850, 15, 16}, {900, 16, 17}, {950, 17, 18},  {950, 18, 19}, {950, 19, 37},
        {950, 37, 55}, {950, 55, 73}, {950, 73, 91}, {950, 91, 127},
    };
    int32_t coins = 0;
    for (const DamageStep& s : steps) coins += s.price;
    ASSERT_EQ(coins, 14900);
    engine().prefs().setInt(keys::kCoins, coins);
    openUpgrades();
    game::SpownController* side1 = object("Arena/Side1/Spawner")->getComponent<game::SpownController>();
    game::SpownController* dark = object("Arena/DarkSide/Spawner")->getComponent<game::SpownController>();

    EXPECT_EQ(stats().PlayerDamage, 1);
    EXPECT_EQ(stats().NextPlayerDamage, 2);
    EXPECT_EQ(label(kDamagePriceLabel), "200");
    EXPECT_EQ(label(kDamageCeilingLabel), "91");
    EXPECT_EQ(difficulty().ActiveSpownPoints, 5);

    for (const DamageStep& s : steps) {
        SCOPED_TRACE("buying damage " + std::to_string(s.damage));
        ASSERT_TRUE(active(kDamageBuy));
        tapUi(kDamageBuy);
        coins -= s.price;
        EXPECT_EQ(stats().Coins, coins);
        EXPECT_EQ(stats().PlayerDamage, s.damage);
        EXPECT_EQ(stats().NextPlayerDamage, s.next);
        EXPECT_EQ(deathText(&game::DeathController::PlayerDamageText), std::to_string(s.damage));
        EXPECT_EQ(deathText(&game::DeathController::NextPlayerDamageText), std::to_string(s.next));
        const int32_t nextPrice = std::min(s.price + 50, 950);
        EXPECT_EQ(stats().UpgradePrice_PlayerDamage, nextPrice);
        EXPECT_EQ(label(kDamagePriceLabel), std::to_string(nextPrice));
        EXPECT_EQ(storedInt(keys::kPlayerDamage), s.damage);
        EXPECT_EQ(storedInt(keys::kUpgradePricePlayerDamage), nextPrice);
        // A weak player with 9 or more damage faces 7 spawn points from the first level.
        EXPECT_EQ(difficulty().Round, 1);
        EXPECT_EQ(difficulty().ActiveSpownPoints, s.damage >= 9 ? 7 : 5);
        // Above 36 damage is enough for the dark-cubes side, whatever the start health.
        EXPECT_EQ(gf2().spownController.get(), s.damage > 36 ? dark : side1);
    }
    EXPECT_EQ(coins, 0);
    EXPECT_FALSE(active(kDamageBuy));
    EXPECT_FALSE(active("Shop/UpgradePanel/Box/Damage/OnSale"));
    EXPECT_TRUE(active("Shop/UpgradePanel/Box/Damage/Max"));
    EXPECT_TRUE(active("Shop/UpgradePanel/Box/Damage/AtCeiling"));
}

// Saved prices may stand anywhere up to the store's ceiling of a billion (an earlier build, a tampered
// file): a price of 950 or more no longer rises, so the one at the ceiling is shown, charged and saved
// as it is, and nothing on the way can pass the end of a 32-bit int.
TEST_F(UpgradeTest, APriceAtTheStoresCeilingIsShownChargedAndKeptAsItIs) {
    struct Case {
        std::string_view button;
        std::string_view key;
        size_t label;
        int32_t price;
    };
    const Case cases[] = {
        {kDamageBuy, keys::kUpgradePricePlayerDamage, kDamagePriceLabel, game::kStoredCountMax - 1},
        {kHealthBuy, keys::kUpgradePriceBaseHealth, kHealthPriceLabel, game::kStoredCountMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        engine().prefs().setInt(keys::kCoins, game::kStoredCountMax);
        engine().prefs().setInt(c.key, c.price);
        openUpgrades();
        EXPECT_EQ(label(c.label), std::to_string(c.price));
        tapUi(c.button);
        EXPECT_EQ(stats().Coins, game::kStoredCountMax - c.price) << "not charged what it showed";
        EXPECT_EQ(label(c.label), std::to_string(c.price));
        EXPECT_EQ(storedInt(c.key), c.price);
        EXPECT_EQ(storedInt(keys::kCoins), game::kStoredCountMax - c.price);
        tapUi(c.button);  // too few coins now: refused
        EXPECT_EQ(stats().Coins, game::kStoredCountMax - c.price);
    }
}

TEST_F(UpgradeTest, ARefusedUpgradeKeepsTheCoinsAndTheStoreButSetsTheStartingDifficultyAgain) {
    struct Case {
        std::string_view button;
        int32_t coins;
    };
    for (const Case c : {Case{kHealthBuy, 139}, Case{kDamageBuy, 199}}) {
        SCOPED_TRACE(std::string(c.button));
        engine().prefs().setInt(keys::kCoins, c.coins);
        openUpgrades();
        difficulty().Round = 6;
        difficulty().ActiveSpownPoints = 3;
        const int64_t sounds = upgradeSounds();
        tapUi(c.button);
        EXPECT_EQ(stats().Coins, c.coins);
        EXPECT_EQ(stats().PlayerDamage, 1);
        EXPECT_EQ(health().MaxStartHealth, 56.0f);
        EXPECT_EQ(upgradeSounds(), sounds);
        EXPECT_EQ(difficulty().Round, 1);
        EXPECT_EQ(difficulty().ActiveSpownPoints, 5);
        EXPECT_EQ(storedInt(keys::kPlayerDamage), -1) << "a refused upgrade writes nothing";
        EXPECT_EQ(storedFloat(keys::kMaxStartHealth), -1.0f);
    }
}

TEST_F(UpgradeTest, ARefusedHealthUpgradeFrom91StillTakesTheBigStep) {
    engine().prefs().setFloat(keys::kMaxStartHealth, 91.0f);
    engine().prefs().setInt(keys::kUpgradePriceBaseHealth, 440);
    engine().prefs().setInt(keys::kCoins, 10);
    openUpgrades();
    // Loaded at 91 the panel still offers the small step...
    EXPECT_EQ(label(kNextStartHealthLabel), "98");
    EXPECT_EQ(health().Health, 91.0f);
    tapUi(kHealthBuy);
    // ...but the press, refused for want of coins, switches to the step of 11 for the next one.
    EXPECT_EQ(stats().NextPlayerBaseHealth, 102.0f);
    EXPECT_EQ(stats().PlayerBaseHealthIncreseValue, 11);
    EXPECT_EQ(health().MaxStartHealth, 91.0f);
    EXPECT_EQ(stats().Coins, 10);
}

TEST_F(UpgradeTest, TheFirstFrameDerivesTheUnsavedStepsFromTheSavedProgress) {
    struct Case {
        int32_t damage;
        float startHealth;
        int32_t nextDamage, damageStep;
        float nextStartHealth;
        int32_t healthStep;
    };
    const Case cases[] = {
        {1, 56, 2, 1, 63, 7},      {18, 84, 19, 1, 91, 7},     {19, 91, 37, 18, 98, 7},
        {90, 97, 108, 18, 104, 7}, {91, 98, 127, 36, 105, 11}, {127, 102, 163, 36, 109, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("damage " + std::to_string(c.damage) + ", start health " + std::to_string(c.startHealth));
        engine().prefs().setInt(keys::kPlayerDamage, c.damage);
        engine().prefs().setFloat(keys::kMaxStartHealth, c.startHealth);
        loadArena();
        EXPECT_EQ(stats().NextPlayerDamage, c.nextDamage);
        EXPECT_EQ(stats().PlayerDamageIncreseValue, c.damageStep);
        EXPECT_EQ(stats().NextPlayerBaseHealth, c.nextStartHealth);
        EXPECT_EQ(stats().PlayerBaseHealthIncreseValue, c.healthStep);
        EXPECT_EQ(label(kNextStartHealthLabel), whole(c.nextStartHealth));
        EXPECT_EQ(deathText(&game::DeathController::NextPlayerDamageText), std::to_string(c.nextDamage));
    }
}

TEST_F(UpgradeTest, TheFirstFrameShowsTheBombButtonOfTheLayoutOnceTheDamageIsAboveFour) {
    struct Case {
        int32_t damage;
        int32_t layout;
        bool right, left;
    };
    // The scene starts with both bomb buttons hidden.
    const Case cases[] = {{4, 0, false, false}, {4, 1, false, false}, {5, 0, true, false}, {5, 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("damage " + std::to_string(c.damage) + ", layout " + std::to_string(c.layout));
        engine().prefs().setInt(keys::kPlayerDamage, c.damage);
        engine().prefs().setInt(keys::kSwitchPricesImagesPosNum, c.layout);
        loadArena();
        EXPECT_EQ(stats().BombButton->activeSelf(), c.right);
        EXPECT_EQ(stats().BombButton2->activeSelf(), c.left);
    }
}

// The dark-cubes side: Side1's spawner goes off, the dark side's takes over and the player is moved.
class DarkSideTest : public EconomyFixture {
protected:
    bool onDarkSide() {
        return gf2().spownController.get() == object("Arena/DarkSide/Spawner")->getComponent<game::SpownController>();
    }
    // Undoes what a side change sets, so that the next change shows itself.
    void scrambleSide() {
        difficulty().DefaultSpownTimerValue = 3.0f;
        object("Arena/Side1/Spawner")->setActive(true);
        gf2().Player->transform().setPosition({0, 0.5f, 0});
    }
    void expectSideChangeJustRan() {
        EXPECT_EQ(difficulty().DefaultSpownTimerValue, 7.0f);
        EXPECT_FALSE(object("Arena/Side1/Spawner")->activeSelf());
        EXPECT_TRUE(onDarkSide());
        engine::Vec3 p = gf2().Player->transform().position();
        EXPECT_NEAR(p.x, 60.0f, 0.5f);
        EXPECT_NEAR(p.z, 0.0f, 0.5f);
    }
};

TEST_F(DarkSideTest, TheFirstUpgradeThatMakesAStrongPlayerMovesTheRunAndEveryFurtherOneMovesItAgain) {
    engine().prefs().setFloat(keys::kMaxStartHealth, 102.0f);
    engine().prefs().setInt(keys::kPlayerDamage, 14);
    engine().prefs().setInt(keys::kUpgradePricePlayerDamage, 800);
    engine().prefs().setInt(keys::kCoins, 800 + 850 + 900);
    openUpgrades();
    // Damage 14 is not above 14: the run starts on the first side, at the first level.
    EXPECT_FALSE(onDarkSide());
    EXPECT_EQ(difficulty().Round, 1);
    EXPECT_EQ(difficulty().ActiveSpownPoints, 7);

    tapUi(kDamageBuy);
    ASSERT_EQ(stats().PlayerDamage, 15);
    expectSideChangeJustRan();
    // A strong player starts at level 10, with 5 spawn points below a damage of 55.
    EXPECT_EQ(difficulty().Round, 10);
    EXPECT_EQ(difficulty().ActiveSpownPoints, 5);

    for (int32_t damage : {16, 17}) {
        SCOPED_TRACE("damage " + std::to_string(damage));
        scrambleSide();
        tapUi(kDamageBuy);
        ASSERT_EQ(stats().PlayerDamage, damage);
        expectSideChangeJustRan();
    }
    // A refused press changes no side.
    scrambleSide();
    tapUi(kDamageBuy);
    EXPECT_EQ(stats().PlayerDamage, 17);
    EXPECT_EQ(difficulty().DefaultSpownTimerValue, 3.0f);
}

TEST_F(DarkSideTest, AHealthUpgradeToTheCeilingMovesAPlayerWithEnoughDamage) {
    engine().prefs().setFloat(keys::kMaxStartHealth, 91.0f);
    engine().prefs().setInt(keys::kUpgradePriceBaseHealth, 440);
    engine().prefs().setInt(keys::kPlayerDamage, 15);
    engine().prefs().setInt(keys::kCoins, 440);
    openUpgrades();
    EXPECT_FALSE(onDarkSide());
    tapUi(kHealthBuy);
    ASSERT_EQ(health().MaxStartHealth, 102.0f);
    expectSideChangeJustRan();
    EXPECT_EQ(difficulty().Round, 10);
}

TEST_F(DarkSideTest, SavedProgressDecidesTheSideAndTheStartOnTheFirstFrame) {
    struct Case {
        int32_t damage;
        float startHealth;
        bool dark;
        int32_t round;
        int32_t spawnPoints;
    };
    const Case cases[] = {
        {1, 56, false, 1, 5},   {8, 56, false, 1, 5},   {9, 56, false, 1, 7}, {15, 99, false, 1, 7},
        {14, 100, false, 1, 7}, {15, 100, true, 10, 5}, {37, 56, true, 1, 7}, {36, 56, false, 1, 7},
        {55, 102, true, 10, 7}, {54, 102, true, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("damage " + std::to_string(c.damage) + ", start health " + std::to_string(c.startHealth));
        engine().prefs().setInt(keys::kPlayerDamage, c.damage);
        engine().prefs().setFloat(keys::kMaxStartHealth, c.startHealth);
        loadArena();
        EXPECT_EQ(onDarkSide(), c.dark);
        EXPECT_EQ(difficulty().Round, c.round);
        EXPECT_EQ(difficulty().ActiveSpownPoints, c.spawnPoints);
        EXPECT_EQ(health().Health, c.startHealth);
    }
}

// A run of the program on a data folder, as the desktop program makes it, with presses on its UI.
using testsupport::ProgramRun;

TEST(UpgradeStoreTest, ProgressSurvivesTheProgramEndingAndStartingAgainOnTheSameData) {
    testing_support::TempDir data;
    {
        ProgramRun first(data.path());
        ASSERT_TRUE(first.loaded);
        game::PlayerStats& stats = *game::Gf::master->playerStats;
        ASSERT_EQ(stats.Coins, 0) << "a first run starts with no coins";
        stats.Coins = 500;  // picked up during earlier play, not saved yet
        first.press(kOpenUpgrades);
        first.press(kHealthBuy);
        first.press(kDamageBuy);
        ASSERT_EQ(stats.Coins, 160);
    }
    ProgramRun second(data.path());
    ASSERT_TRUE(second.loaded);
    game::PlayerStats& stats = *game::Gf::master->playerStats;
    game::HealthController& health = *game::Gf::master->healthController;
    EXPECT_EQ(stats.Coins, 160);
    EXPECT_EQ(stats.PlayerDamage, 2);
    EXPECT_EQ(stats.NextPlayerDamage, 3);
    EXPECT_EQ(stats.UpgradePrice_PlayerDamage, 250);
    EXPECT_EQ(stats.UpgradePrice_BaseHealth, 200);
    EXPECT_EQ(health.MaxStartHealth, 63.0f);
    EXPECT_EQ(health.Health, 63.0f);
    EXPECT_EQ(stats.Texts[kCoinsLabel]->text, "160");
    EXPECT_EQ(stats.Texts[kNextStartHealthLabel]->text, "70");
    // And the second program goes on from there.
    second.press(kOpenUpgrades);
    second.press(kHealthBuy);
    EXPECT_EQ(health.MaxStartHealth, 63.0f) << "160 coins do not buy the 200-coin upgrade";
    stats.Coins = 200;
    second.press(kHealthBuy);
    EXPECT_EQ(health.MaxStartHealth, 70.0f);
    EXPECT_EQ(second.engine->prefs().getInt(keys::kCoins, -1), 0);
}

}  // namespace
}  // namespace economytest
