// The player's coins, tap damage and the prices of everything coins buy: it loads and saves them, runs
// the two permanent upgrades (tap damage, start health), sells the two torus charges during a run and
// keeps every price label and buy-button colour in step with the balance. From the upgrades reached it
// also picks the difficulty a run starts at and whether the run moves to the dark-cubes side.
// One per scene, reached as Gf::master->playerStats; the shop's buttons are bound to its operations,
// pickups, the run start and the ads call UpdateTexts()/Save(), cubes and spawners read the damage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/GameObject.h"

namespace engine {
class Text;
class Image;
class ShadowEffect;
class Animator;
}  // namespace engine

namespace game {

class PlayerStats : public engine::Behaviour {
public:
    static constexpr size_t kTextCount = 13;
    static constexpr size_t kObjectCount = 12;
    static constexpr size_t kBuyImageCount = 6;
    static constexpr size_t kColourCount = 4;

    int32_t Coins = 0;                     // coin balance; saved as "Coins"
    int32_t PlayerDamage = 1;              // damage of one tap on a cube; saved
    int32_t NextPlayerDamage = 2;          // tap damage after the next damage upgrade (shown only)
    int32_t PlayerDamageIncreseValue = 1;  // step of the damage upgrade; derived again on the first frame
    int32_t MaxPlayerDamage = 12;          // the damage upgrade is sold only below this
    int32_t UpgradePrice_PlayerDamage = 200;
    float NextPlayerBaseHealth = 60.0f;  // start health after the next health upgrade
    int32_t PlayerBaseHealthIncreseValue = 7;
    int32_t UpgradePrice_BaseHealth = 140;
    int32_t Torus_1_Price = 50;      // the short ring
    int32_t Torus_2_Price = 100;     // the long ring
    int32_t BumbPrice = 70;          // a bomb
    bool ToursBuyDelayTime = false;  // a torus purchase starts the purchase pause
    float TorusDelayTime = 1.5f;     // [s] of game time the pause lasts after the perfect torus ended, >= 0
    bool TorusDeleyBool = false;     // a purchase pause runs: torus purchases are refused
    bool isUpgrading = false;        // the upgrade panel is open
    engine::Ref<engine::GameObject> UpgradePanel;
    // 0 start health, 1 next start health, 2 health ceiling, 3 damage price, 4 health price,
    // 5 damage ceiling, 6 coins, 7/10 bomb price, 8/11 short-ring price, 9/12 long-ring price.
    std::vector<engine::Ref<engine::Text>> Texts = std::vector<engine::Ref<engine::Text>>(kTextCount);
    // The upgrade panel's damage row, like its health row: the tap damage now and after the next upgrade.
    engine::Ref<engine::Text> DamageText;
    engine::Ref<engine::Text> NextDamageText;
    // 0,1 health upgrade on sale; 2,3 at its ceiling (2 is the health max marker); 4,5 damage upgrade on
    // sale; 6,7 at its ceiling (6 is the damage max marker); 8..11 shown while the purchase pause runs.
    std::vector<engine::Ref<engine::GameObject>> Object = std::vector<engine::Ref<engine::GameObject>>(kObjectCount);
    // Bomb, short ring, long ring of one button layout (0..2), then of the other (3..5).
    std::vector<engine::Ref<engine::Image>> BuyImages = std::vector<engine::Ref<engine::Image>>(kBuyImageCount);
    std::vector<engine::Ref<engine::Image>> BuyCoinImages = std::vector<engine::Ref<engine::Image>>(kBuyImageCount);
    // 0 button and icon affordable, 1 not affordable, 2 price label affordable, 3 not affordable.
    std::vector<engine::Color> BuyButtonsColors;
    engine::Ref<engine::ShadowEffect> CoinsShadow;  // on the coin label; the free-coins reward switches it on

    // The bomb.
    engine::Ref<engine::GameObject> BombButton;   // bomb button of the right-hand layout
    engine::Ref<engine::GameObject> BombButton2;  // bomb button of the left-hand layout
    bool AfterBombEffect = false;                 // the after-bomb waves run; the spawner clears it at their end
    bool isBombing = false;  // the bomb is going off: cubes drain nothing, kills score the bomb's points
    bool UseBombFade = true;  // play the bomb's screen animation, which holds isBombing while it runs
    engine::Ref<engine::Animator> BombAnimator;  // plays "BombFadeInEffect"

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    // The balance from pickups is only in memory until the next save: kept when the program stops.
    void onSaveProgress() override { Save(); }

    void Load();
    void Save();
    // Coins from outside the shop (a pickup, a reward, the test switch) and spent outside it (the
    // remove-ads panel, which has checked the balance); the next save writes the balance.
    void earnCoins(int32_t coins) { Coins += coins; }
    void spendCoins(int32_t coins) { Coins -= coins; }
    // Every label, then the buy-button colours.
    void UpdateTexts();
    void ImagesColorUpdate();
    // The ceiling markers and the difficulty a run starts at.
    void MaxCheck();
    void UpgradePlayerDamage();
    void UpgradePlayerHealth();
    void BuyTorus_1();
    void BuyTorus_2();
    // The bomb, bound to both bomb buttons: refused without bombs or coins, else paid for and set off.
    void BuyBomb();
    // The bomb going off: every listed cube is swept, the after-bomb waves start past Round 4.
    void BombEffect();
    void isUpgrading_true() { isUpgrading = true; }
    void isUpgrading_false() { isUpgrading = false; }
    // The remote price switch. Which price each selector would name was never settled, so it changes nothing.
    void FarControl_Price(int32_t value1, int32_t value2);
    void TorusDeleyAssist();
    // Reports the dark-cubes-side achievement a second later, if signed in by then (services/GameServices.cpp).
    engine::Sequence DarkCubesSideAchievement();

    // The damage step rule: from a damage of 19 to 90 the step is 18, from 91 on 36, and the next damage
    // follows; below 19 the step and the next damage stay as they are.
    void applyDamageStep(int32_t damage);
    // Tap damage and start health strong enough for the dark-cubes side.
    bool darkCubesTest() const;
    // Floats as the labels show them: the shortest form that reads back the same ("56", "98.5").
    static std::string floatLabel(float value);

private:
    engine::Sequence TorusDeley();
    void buyTorus(int32_t price, bool slowsSpawning);
    void setPauseObjects(bool active);
    void colourItem(size_t item, bool affordable);
    void moveToDarkSideIfStrong();
    float maxStartHealth() const;
    float maxHealth() const;
};

}  // namespace game
