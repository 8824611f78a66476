/*
 * Gives the engine the registry's fields and its leaderboard operation, and brings the registry up
 * in two stages. Creation publishes the first live instance in Gf::master, then finds the second
 * registry and connects the language and remove-ads buttons. Signing in to the game service waits
 * for the first frame and is done by the published instance alone.
 */
#include "core/Gf.h"

#include <algorithm>

#include "core/Gf2.h"
#include "platform/gameservice/GameService.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"

namespace game {

TA_REGISTER_COMPONENT(Gf);

engine::Ref<Gf> Gf::master;

namespace {
constexpr int kSceneWithoutSecondRegistry = 2;  // the third arena keeps Gf2 to itself
}

// The quoted names are separate from the members, so renaming a member does not rename its field.
// gf2, Enemies and FirstAid are left out; onCreate fills gf2 itself.
void Gf::describe(engine::FieldVisitor& v) {
    v.field("CurrentActiveEnemies", CurrentActiveEnemies);
    v.field("MaxActiveEnemies", MaxActiveEnemies);
    v.field("AttackersNumber", AttackersNumber);
    v.field("TorusDamageSpeed", TorusDamageSpeed);
    v.field("TorusIncreseValue", TorusIncreseValue);
    v.field("isZuboAds", isZuboAds);
    v.field("isConnectedToGooglePlayServices", isConnectedToGooglePlayServices);
    v.field("isConnectedToGooglePlayServicesGo", isConnectedToGooglePlayServicesGo);
    v.field("healthController", healthController);
    v.field("difficultyController", difficultyController);
    v.field("deathController", deathController);
    v.field("playerStats", playerStats);
    v.field("zuboAdsManager", zuboAdsManager);
    v.field("pauseController", pauseController);
    v.field("tutorialController", tutorialController);
    v.field("googleAds", googleAds);
    v.field("statisticsCounter", statisticsCounter);
    v.field("androidJoystickController", androidJoystickController);
    v.field("Dark_500_ShowG", Dark_500_ShowG);
    v.field("SpownEnemy", SpownEnemy);
    v.field("RemoveAdsButton", RemoveAdsButton);
    v.field("PressSound", PressSound);
    v.field("TorusSound", TorusSound);
    v.field("TorusBraekSound", TorusBraekSound);
    v.field("SpownObjects", SpownObjects);
    v.field("EnemyHealth", EnemyHealth);
    v.field("EnemySpeed", EnemySpeed);
    v.field("EnemyDamegeSpeed", EnemyDamegeSpeed);
    v.field("EnemyDestroyPoint", EnemyDestroyPoint);
    v.field("EnemyMaterial", EnemyMaterial);
    v.field("LanguageButton", LanguageButton);
    v.field("HealMax", HealMax);
    v.field("HealMin", HealMin);
    v.field("CoinsMax", CoinsMax);
    v.field("CoinsMin", CoinsMin);
    v.op("ShowLeaderboard", [this] { ShowLeaderboard(); });
}

void Gf::onCreate() {
    engine::gameService().activate(true);
    // A registry left over from an unloaded scene tests false here, so a fresh scene takes over quietly.
    if (master) {
        engine::log::warning("More than one instance found");
        return;
    }
    master = this;
    // Leaving here keeps gf2 empty and the buttons unconnected, although master is already
    // published.
    if (scene().buildIndex() == kSceneWithoutSecondRegistry) return;

    // Found by object name, not through Gf2::master, so it does not matter which registry is
    // created first. With no such object gf2 stays empty.
    if (engine::GameObject* holder = scene().findByName(kRegistry2ObjectName)) gf2 = holder->getComponent<Gf2>();

    connectLanguageButtons();
    connectRemoveAdsButton();
}

// Each counter is clamped on its own: attackers at -1 become 0 while 5 active cubes stay 5.
void Gf::mendCountersBelowZero() {
    AttackersNumber = std::max(AttackersNumber, 0);
    CurrentActiveEnemies = std::max(CurrentActiveEnemies, 0);
}

void Gf::onFirstFrame() {
    if (master.get() == this) SignInToGooglePlayServices();
}

}  // namespace game
