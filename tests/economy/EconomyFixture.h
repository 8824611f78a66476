// Drives the shop of the shipped first arena the way a player does: presses on the upgrade panel and the
// buy buttons at their screen positions through the input path, real frames, and a store that can be
// seeded with saved progress before the scene loads.
// The economy tests derive from it; each test starts with a fresh engine and an empty store.
#pragma once

#include <string>
#include <string_view>

#include "core/PrefKeys.h"
#include "flow/FlowFixture.h"
#include "platform/audio/SoundSource.h"
#include "platform/ui/Image.h"
#include "torus/PefectTorus.h"

namespace economytest {

namespace keys = game::prefkeys;

inline constexpr std::string_view kOpenUpgrades = "Hud/Start/Upgrades";
inline constexpr std::string_view kHealthBuy = "Shop/UpgradePanel/Box/Health/Buy";
inline constexpr std::string_view kDamageBuy = "Shop/UpgradePanel/Box/Damage/Buy";
inline constexpr std::string_view kCloseUpgrades = "Shop/UpgradePanel/Box/Close";
inline constexpr std::string_view kTorus1Right = "Hud/InRun/RightButtons/Torus1";
inline constexpr std::string_view kTorus2Right = "Hud/InRun/RightButtons/Torus2";
inline constexpr std::string_view kTorus1Left = "Hud/InRun/LeftButtons/Torus1";
inline constexpr std::string_view kTorus2Left = "Hud/InRun/LeftButtons/Torus2";

// Indices into PlayerStats::Texts.
enum Label : size_t {
    kStartHealthLabel = 0,
    kNextStartHealthLabel = 1,
    kHealthCeilingLabel = 2,
    kDamagePriceLabel = 3,
    kHealthPriceLabel = 4,
    kDamageCeilingLabel = 5,
    kCoinsLabel = 6,
};

class EconomyFixture : public flowtest::FlowFixture {
protected:
    game::PlayerStats& stats() { return playerStats(); }
    game::PefectTorus& torus() { return *game::Gf2::master->pefectTorus; }

    std::string label(size_t index) {
        engine::Text* t = stats().Texts.at(index).get();
        EXPECT_NE(t, nullptr) << "label " << index;
        return t ? t->text : std::string();
    }
    std::string deathText(engine::Ref<engine::Text> game::DeathController::*field) {
        engine::Text* t = (death().*field).get();
        return t ? t->text : std::string("<none>");
    }

    // Loads the arena and opens the upgrade panel from the start screen.
    void openUpgrades() {
        loadArena();
        tapUi(kOpenUpgrades);
        ASSERT_TRUE(active("Shop/UpgradePanel"));
        ASSERT_TRUE(stats().isUpgrading);
    }

    // Loads the arena and starts a run, so the in-run buy buttons are on screen.
    void startRun() {
        loadArena();
        tapStart();
        ASSERT_TRUE(object("Hud/InRun")->activeInHierarchy());
    }

    int32_t storedInt(std::string_view key) { return engine().prefs().getInt(key, -1); }
    float storedFloat(std::string_view key) { return engine().prefs().getFloat(key, -1.0f); }
    int64_t upgradeSounds() { return game::Gf::master->TorusSound->playCount(); }
    int64_t pressSounds() { return game::Gf::master->PressSound->playCount(); }
};

}  // namespace economytest
