#include "player/PlayerStats.h"

#include <algorithm>
#include <charconv>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "core/StoredValue.h"
#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemyDamage.h"
#include "flow/DeathController.h"
#include "flow/StatisticsCounter.h"
#include "platform/EngineCalls.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/ShadowEffect.h"
#include "platform/ui/Text.h"
#include "player/HealthController.h"
#include "torus/PefectTorus.h"

namespace game {

TA_REGISTER_COMPONENT(PlayerStats);

PlayerStats* Gf::stats() { return Gf::master ? Gf::master->playerStats.get() : nullptr; }

namespace {
// The damage ladder: one point per upgrade below 19, then 18, then 36 from 91 on.
constexpr int32_t kMidStepFrom = 19;
constexpr int32_t kMidStep = 18;
constexpr int32_t kHighStepFrom = 91;
constexpr int32_t kHighStep = 36;

// Prices climb by a fixed amount per purchase until they reach the cap, then stay.
constexpr int32_t kPriceCap = 950;
constexpr int32_t kDamagePriceRise = 50;
constexpr int32_t kHealthPriceRise = 60;

// The health upgrade takes the bigger step of 11 once the start health is this high.
constexpr float kBigHealthStepFrom = 91.0f;    // when an upgrade is pressed
constexpr float kBigHealthStepOnLoad = 98.0f;  // when the stats are loaded
constexpr int32_t kBigHealthStep = 11;

// The dark-cubes side and the strong start: tap damage above 14 with the start health at 100, or
// damage above 36 whatever the health.
constexpr int32_t kDarkDamageAbove = 14;
constexpr float kDarkHealthFrom = 100.0f;
constexpr int32_t kDarkDamageAloneAbove = 36;

// The starting difficulty.
constexpr int32_t kStrongDamageFrom = 15;
constexpr int32_t kWeakRound = 1;
constexpr int32_t kStrongRound = 10;
constexpr int32_t kWeakBusyDamageFrom = 9;     // a weak player starts with 7 spawn points from here
constexpr int32_t kStrongBusyDamageFrom = 55;  // a strong one from here
constexpr int32_t kCalmSpawnPoints = 5;
constexpr int32_t kBusySpawnPoints = 7;

constexpr int32_t kBombButtonsFromDamage = 5;  // the stats show a bomb button above a damage of 4
constexpr int32_t kLayoutLeft = 1;

constexpr float kShortRingSpawnSlowdown = 0.5f;  // [s] added to the spawn interval by a short-ring purchase

// The purchase pause: shown for at least this long, then held while the torus burns.
constexpr double kPauseShownSeconds = 1.0;  // [s] of game time
constexpr double kTorusPollSeconds = 0.5;   // [s] of game time between two looks at the torus

// Shop items: bomb, short ring, long ring. Labels and images of the first layout, the second is +3.
constexpr size_t kItems = 3;
constexpr size_t kFirstPriceLabel = 7;
constexpr size_t kSecondSetOffset = 3;
enum Colour : size_t { kButtonAffordable = 0, kButtonTooDear = 1, kLabelAffordable = 2, kLabelTooDear = 3 };

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}

void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

template <class T>
T* at(const std::vector<engine::Ref<T>>& list, size_t index) {
    return index < list.size() ? list[index].get() : nullptr;
}

void play(engine::Ref<engine::SoundSource> Gf::*sound) {
    if (!Gf::master) return;
    if (engine::SoundSource* s = (Gf::master.get()->*sound).get()) s->play();
}

}  // namespace

void PlayerStats::describe(engine::FieldVisitor& v) {
    v.field("Coins", Coins);
    v.field("PlayerDamage", PlayerDamage);
    v.field("NextPlayerDamage", NextPlayerDamage);
    v.field("PlayerDamageIncreseValue", PlayerDamageIncreseValue);
    v.field("MaxPlayerDamage", MaxPlayerDamage);
    v.field("UpgradePrice_PlayerDamage", UpgradePrice_PlayerDamage);
    v.field("NextPlayerBaseHealth", NextPlayerBaseHealth);
    v.field("PlayerBaseHealthIncreseValue", PlayerBaseHealthIncreseValue);
    v.field("UpgradePrice_BaseHealth", UpgradePrice_BaseHealth);
    v.field("Torus_1_Price", Torus_1_Price);
    v.field("Torus_2_Price", Torus_2_Price);
    v.field("BumbPrice", BumbPrice);
    v.field("ToursBuyDelayTime", ToursBuyDelayTime);
    v.field("TorusDelayTime", TorusDelayTime);
    v.field("TorusDeleyBool", TorusDeleyBool);
    v.field("isUpgrading", isUpgrading);
    v.field("UpgradePanel", UpgradePanel);
    v.field("Texts", Texts);
    v.field("DamageText", DamageText);
    v.field("NextDamageText", NextDamageText);
    v.field("Object", Object);
    v.field("BuyImages", BuyImages);
    v.field("BuyCoinImages", BuyCoinImages);
    v.field("BuyButtonsColors", BuyButtonsColors);
    v.field("CoinsShadow", CoinsShadow);
    v.field("BombButton", BombButton);
    v.field("BombButton2", BombButton2);
    v.field("AfterBombEffect", AfterBombEffect);
    v.field("isBombing", isBombing);
    v.field("UseBombFade", UseBombFade);
    v.field("BombAnimator", BombAnimator);
    v.op("UpdateTexts", [this] { UpdateTexts(); });
    v.op("ImagesColorUpdate", [this] { ImagesColorUpdate(); });
    v.op("MaxCheck", [this] { MaxCheck(); });
    v.op("Save", [this] { Save(); });
    v.op("UpgradePlayerDamage", [this] { UpgradePlayerDamage(); });
    v.op("UpgradePlayerHealth", [this] { UpgradePlayerHealth(); });
    v.op("BuyTorus_1", [this] { BuyTorus_1(); });
    v.op("BuyTorus_2", [this] { BuyTorus_2(); });
    v.op("BuyBomb", [this] { BuyBomb(); });
    v.op("isUpgrading_true", [this] { isUpgrading_true(); });
    v.op("isUpgrading_false", [this] { isUpgrading_false(); });
}

float PlayerStats::maxStartHealth() const {
    const HealthController* health = Gf::health();
    return health ? health->MaxStartHealth : 0.0f;
}

float PlayerStats::maxHealth() const {
    const HealthController* health = Gf::health();
    return health ? health->MaxHealth : 0.0f;
}

std::string PlayerStats::floatLabel(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

void PlayerStats::applyDamageStep(int32_t damage) {
    if (damage >= kHighStepFrom) {
        PlayerDamageIncreseValue = kHighStep;
    } else if (damage >= kMidStepFrom) {
        PlayerDamageIncreseValue = kMidStep;
    } else {
        return;
    }
    NextPlayerDamage = damage + PlayerDamageIncreseValue;
}

bool PlayerStats::darkCubesTest() const {
    return PlayerDamage > kDarkDamageAbove &&
           (maxStartHealth() >= kDarkHealthFrom || PlayerDamage > kDarkDamageAloneAbove);
}

void PlayerStats::moveToDarkSideIfStrong() {
    if (!darkCubesTest()) return;
    // Every qualifying upgrade reports the achievement again; the service keeps it once.
    startSequence(DarkCubesSideAchievement());
    if (Gf2::master) Gf2::master->ChangeLevel();
}

void PlayerStats::onFirstFrame() {
    Load();
    if (darkCubesTest() && Gf2::master) Gf2::master->ChangeLevel();
    NextPlayerDamage = PlayerDamage + PlayerDamageIncreseValue;
    HealthController* health = Gf::health();
    // The bar shows the bought start health from the first frame on, whichever first frame ran before.
    if (health) health->fillToStartHealth();
    NextPlayerBaseHealth = maxStartHealth() + static_cast<float>(PlayerBaseHealthIncreseValue);

    // Without the second registry nobody knows whether bombs are sold: the buttons stay as the scene has them.
    if (Gf2::master && !Gf2::master->isBomb) {
        setActive(BombButton, false);
        setActive(BombButton2, false);
    } else if (Gf2::master && PlayerDamage >= kBombButtonsFromDamage) {
        const bool left = health && health->SwitchPricesImagesPosNum == kLayoutLeft;
        setActive(BombButton, !left);
        setActive(BombButton2, left);
    }

    applyDamageStep(PlayerDamage);
    // After the next start health above: the step of 11 counts from the next upgrade on.
    if (maxStartHealth() >= kBigHealthStepOnLoad) PlayerBaseHealthIncreseValue = kBigHealthStep;
    MaxCheck();
    UpdateTexts();
}

void PlayerStats::Load() {
    // A tap must hurt, a price must cost and the start health must be alive: anything else is refused.
    Coins = storedIntIn(prefkeys::kCoins, Coins, 0, kStoredCountMax);
    PlayerDamage = storedIntIn(prefkeys::kPlayerDamage, PlayerDamage, 1, kStoredCountMax);
    UpgradePrice_PlayerDamage =
        storedIntIn(prefkeys::kUpgradePricePlayerDamage, UpgradePrice_PlayerDamage, 1, kStoredCountMax);
    UpgradePrice_BaseHealth = storedIntIn(prefkeys::kUpgradePriceBaseHealth, UpgradePrice_BaseHealth, 1, kStoredCountMax);
    if (HealthController* health = Gf::health())
        health->MaxStartHealth = storedFloatIn(prefkeys::kMaxStartHealth, health->MaxStartHealth, 1.0f, kStoredAmountMax);
}

void PlayerStats::Save() {
    engine::PrefStore& store = engine::prefs();
    // A purchase is the coins and what they bought: on disk both or neither.
    engine::PrefStore::Group group(store);
    store.setInt(prefkeys::kCoins, atMostCeiling(Coins));
    store.setInt(prefkeys::kPlayerDamage, atMostCeiling(PlayerDamage));
    store.setInt(prefkeys::kUpgradePricePlayerDamage, atMostCeiling(UpgradePrice_PlayerDamage));
    store.setInt(prefkeys::kUpgradePriceBaseHealth, atMostCeiling(UpgradePrice_BaseHealth));
    if (const HealthController* health = Gf::health())
        store.setFloat(prefkeys::kMaxStartHealth, health->MaxStartHealth);
}

void PlayerStats::MaxCheck() {
    const float startHealth = maxStartHealth();
    auto show = [this](size_t index, bool active) {
        if (index < Object.size()) setActive(Object[index], active);
    };
    // Only ever towards the ceiling: nothing here brings an upgrade back on sale.
    if (Gf::health() && startHealth >= maxHealth()) {
        show(0, false);
        show(1, false);
        show(2, true);
        show(3, true);
    }
    if (PlayerDamage >= MaxPlayerDamage) {
        show(4, false);
        show(5, false);
        show(6, true);
        show(7, true);
    }

    DifficultyController* difficulty = Gf::difficulty();
    if (!difficulty) return;
    if (PlayerDamage < kStrongDamageFrom || startHealth < kDarkHealthFrom) {
        difficulty->Round = kWeakRound;
        difficulty->ActiveSpownPoints = PlayerDamage < kWeakBusyDamageFrom ? kCalmSpawnPoints : kBusySpawnPoints;
    } else {
        difficulty->Round = kStrongRound;
        difficulty->ActiveSpownPoints = PlayerDamage < kStrongBusyDamageFrom ? kCalmSpawnPoints : kBusySpawnPoints;
    }
}

void PlayerStats::UpgradePlayerDamage() {
    applyDamageStep(PlayerDamage);
    if (Coins >= UpgradePrice_PlayerDamage && PlayerDamage < MaxPlayerDamage) {
        Coins -= UpgradePrice_PlayerDamage;
        play(&Gf::TorusSound);
        PlayerDamage += PlayerDamageIncreseValue;
        NextPlayerDamage = PlayerDamage + PlayerDamageIncreseValue;
        if (UpgradePrice_PlayerDamage < kPriceCap) UpgradePrice_PlayerDamage += kDamagePriceRise;
        applyDamageStep(PlayerDamage);
        Save();
        UpdateTexts();
        MaxCheck();
        moveToDarkSideIfStrong();
    }
    MaxCheck();
}

void PlayerStats::UpgradePlayerHealth() {
    HealthController* health = Gf::health();
    if (!health) return;
    if (health->MaxStartHealth >= kBigHealthStepFrom) {
        PlayerBaseHealthIncreseValue = kBigHealthStep;
        NextPlayerBaseHealth = health->MaxStartHealth + static_cast<float>(kBigHealthStep);
    }
    if (Coins >= UpgradePrice_BaseHealth && health->MaxStartHealth < health->MaxHealth) {
        Coins -= UpgradePrice_BaseHealth;
        play(&Gf::TorusSound);
        // The last purchase may overshoot the ceiling: it takes the whole step.
        health->raiseStartHealthTo(NextPlayerBaseHealth);
        NextPlayerBaseHealth = health->MaxStartHealth + static_cast<float>(PlayerBaseHealthIncreseValue);
        if (UpgradePrice_BaseHealth < kPriceCap) UpgradePrice_BaseHealth += kHealthPriceRise;
        health->UpdateHealth();
        Save();
        UpdateTexts();
        moveToDarkSideIfStrong();
    }
    MaxCheck();
}

void PlayerStats::BuyTorus_1() {
    buyTorus(Torus_1_Price, true);
}

void PlayerStats::BuyTorus_2() {
    buyTorus(Torus_2_Price, false);
}

void PlayerStats::buyTorus(int32_t price, bool slowsSpawning) {
    const PefectTorus* torus = Gf2::perfectTorus();
    const bool torusBurning = torus && torus->isActive;
    if (Coins >= price && !torusBurning && !TorusDeleyBool) {
        if (slowsSpawning) {
            if (DifficultyController* difficulty = Gf::difficulty())
                difficulty->slowSpawningBy(kShortRingSpawnSlowdown);
        }
        TorusDeleyBool = true;
        TorusDeleyAssist();
        Coins -= price;
        // The torus fires on its next frame: the first charge (the one that slows spawning) its short
        // ring, the second its long ring.
        if (PefectTorus* ring = Gf2::perfectTorus()) ring->chargeByPurchase(slowsSpawning);
        play(&Gf::PressSound);
    }
    Save();
    UpdateTexts();
}

void PlayerStats::TorusDeleyAssist() {
    if (ToursBuyDelayTime) {
        startSequence(TorusDeley());
    } else {
        TorusDeleyBool = false;
    }
}

void PlayerStats::setPauseObjects(bool active) {
    constexpr size_t kFirst = 8, kLast = 11;
    if (Object.size() <= kLast) return;
    for (size_t i = kFirst; i <= kLast; ++i)
        if (!Object[i]) return;
    for (size_t i = kFirst; i <= kLast; ++i) Object[i]->setActive(active);
}

engine::Sequence PlayerStats::TorusDeley() {
    setPauseObjects(true);
    co_await engine::waitSeconds(kPauseShownSeconds);
    while (const PefectTorus* torus = Gf2::perfectTorus()) {
        if (!torus->isActive) break;
        co_await engine::waitSeconds(kTorusPollSeconds);
    }
    co_await engine::waitSeconds(TorusDelayTime);
    TorusDeleyBool = false;
    setPauseObjects(false);
    // Only the two rings are brightened again; what cannot be bought keeps its colours.
    if (Coins >= Torus_1_Price) colourItem(1, true);
    if (Coins >= Torus_2_Price) colourItem(2, true);
}

void PlayerStats::colourItem(size_t item, bool affordable) {
    if (BuyButtonsColors.size() < kColourCount) return;
    const engine::Color& button = BuyButtonsColors[affordable ? kButtonAffordable : kButtonTooDear];
    const engine::Color& label = BuyButtonsColors[affordable ? kLabelAffordable : kLabelTooDear];
    for (size_t set = 0; set < 2; ++set) {
        const size_t image = item + set * kSecondSetOffset;
        if (engine::Text* t = at(Texts, kFirstPriceLabel + image)) t->color = label;
        if (engine::Image* i = at(BuyImages, image)) i->color = button;
        if (engine::Image* i = at(BuyCoinImages, image)) i->color = button;
    }
}

void PlayerStats::UpdateTexts() {
    if (Gf::master && Gf::master->deathController) {
        DeathController& death = *Gf::master->deathController;
        setText(death.CoinsText, std::to_string(Coins));
        setText(death.PlayerDamageText, std::to_string(PlayerDamage));
        setText(death.NextPlayerDamageText, std::to_string(NextPlayerDamage));
    }
    const HealthController* health = Gf::health();
    const std::string labels[kTextCount] = {
        health ? floatLabel(health->MaxStartHealth) : std::string(),
        floatLabel(NextPlayerBaseHealth),
        health ? floatLabel(health->MaxHealth) : std::string(),
        std::to_string(UpgradePrice_PlayerDamage),
        std::to_string(UpgradePrice_BaseHealth),
        std::to_string(MaxPlayerDamage),
        std::to_string(Coins),
        std::to_string(BumbPrice),
        std::to_string(Torus_1_Price),
        std::to_string(Torus_2_Price),
        std::to_string(BumbPrice),
        std::to_string(Torus_1_Price),
        std::to_string(Torus_2_Price),
    };
    for (size_t i = 0; i < kTextCount; ++i) {
        // Without a health controller its three labels keep what they show.
        if (!health && (i == 0 || i == 2)) continue;
        if (engine::Text* t = at(Texts, i)) t->text = labels[i];
    }
    setText(DamageText, std::to_string(PlayerDamage));
    setText(NextDamageText, std::to_string(NextPlayerDamage));
    ImagesColorUpdate();
}

void PlayerStats::ImagesColorUpdate() {
    const int32_t prices[kItems] = {BumbPrice, Torus_1_Price, Torus_2_Price};
    for (size_t item = 0; item < kItems; ++item) colourItem(item, Coins >= prices[item]);
}

// --- the bomb ---

namespace {
constexpr int32_t kAfterBombWavesAboveRound = 4;  // a bomb past this Round starts the after-bomb waves
constexpr const char* kBombFadeState = "BombFadeInEffect";
}  // namespace

void PlayerStats::BuyBomb() {
    if (Gf2::master && !Gf2::master->isBomb) {
        setActive(BombButton, false);
        setActive(BombButton2, false);
        return;
    }
    if (Coins < BumbPrice) return;
    // The bomb's statistic and its price are one purchase: on disk both or neither.
    engine::PrefStore::Group group(engine::prefs());
    if (StatisticsCounter* statistics = Gf::statistics()) {
        statistics->BombActiveTimes += 1;
        statistics->Save();
    }
    Coins -= BumbPrice;
    if (PefectTorus* torus = Gf2::perfectTorus()) torus->chargeByBomb();
    play(&Gf::PressSound);
    Save();
    UpdateTexts();
    BombEffect();
}

void PlayerStats::BombEffect() {
    DifficultyController* difficulty = Gf::difficulty();
    if (difficulty && difficulty->Round > kAfterBombWavesAboveRound) {
        AfterBombEffect = true;
        // The spawner shows the current layout's button again when the after-bomb waves end.
        setActive(BombButton, false);
        setActive(BombButton2, false);
    }
    // Before the sweep: the animation raises isBombing at its start, so the kills below score as bomb kills.
    if (UseBombFade && BombAnimator) BombAnimator->play(kBombFadeState);
    if (difficulty) {
        difficulty->AfterBombRound = -1;
        difficulty->restartTick();
        difficulty->BeforeBombActiveSpownPoints = difficulty->ActiveSpownPoints;
    }
    Gf* g = Gf::master.get();
    if (!g) return;
    // Cubes leave the list only in their drop two seconds later, but a copy keeps the sweep safe from
    // whatever a death sets off.
    const std::vector<engine::Ref<EnemyController>> listed = g->Enemies;
    for (const engine::Ref<EnemyController>& ref : listed) {
        EnemyController* cube = ref.get();
        if (!cube) continue;
        // A torus cube whose ring is up ignores the tap and lives on at 0: its first tap after the ring
        // breaks finishes it.
        cube->Health = 0.0f;
        if (EnemyDamage* damage = cube->enemyDamage.get()) damage->OnTap();
    }
    // Each death above has already counted its cube out. What is left are the survivors, torus cubes
    // behind their rings, which count themselves out when they die later: zeroing the counters here
    // would send them below zero then and let the waves overfill the arena. Only drift below zero is
    // mended.
    g->mendCountersBelowZero();
}

void PlayerStats::FarControl_Price(int32_t value1, int32_t value2) {
    (void)value1;
    (void)value2;
}

}  // namespace game
