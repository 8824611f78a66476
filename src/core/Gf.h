// The first scene-wide registry: every behaviour reaches the game's controllers, the per-enemy-type
// tables and the run-wide enemy counters and lists through Gf::master, so no behaviour has to search
// the scene for another.
// One per scene (a second one stays inert), published on creation; everyone reads it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace engine {
class Button;
class SoundSource;
}  // namespace engine

namespace game {

class Gf2;
class HealthController;
class DifficultyController;
class DeathController;
class PlayerStats;
class ZuboAdsManager;
class PauseController;
class TutorialController;
class GoogleAds;
class StatisticsCounter;
class EnemyController;
class PickUp;
class AndroidJoystickController;

// The scene object that carries Gf2, the same name in every scene.
inline constexpr std::string_view kRegistry2ObjectName = "Registry2";

class Gf : public engine::Behaviour {
public:
    static engine::Ref<Gf> master;  // the live registry; tests false once its scene is gone

    // Questions about the run, asked here once. Each answers null (or false) when the scene has no
    // registry or no such controller, so callers test only the answer. The registry knows its members
    // by declaration only: each answer is given in its member's own file, beside its registration.
    static HealthController* health();
    static DifficultyController* difficulty();
    static DeathController* death();
    static PlayerStats* stats();  // the player's stats
    static ZuboAdsManager* ads();
    static PauseController* pause();
    static TutorialController* tutorial();
    static GoogleAds* secondAds();
    static StatisticsCounter* statistics();
    static AndroidJoystickController* joystick();
    // The run is over: the death panel is shown.
    static bool runIsOver();
    // A panel holds the run: the death panel or the pause menu is shown, so taps on cubes and pickups
    // and drag movement are ignored.
    static bool panelHoldsRun();
    // An interstitial is showing: cubes leave the arena and kills score nothing.
    static bool interstitialIsShowing();
    // Ads were on at the first frame (the short ring rests the spawner only without them).
    static bool adsWereOnAtStart();
    // What the run asks of the ads manager, which decides whether an ad shows: the banner when the
    // waves start, an interstitial at a pause or a confirm press.
    static void requestBanner();
    static void requestInterstitial();

    // Run-wide counters, changed by increments at events and never recounted from the scene.
    int32_t CurrentActiveEnemies = 0;  // cubes counted as alive
    int32_t MaxActiveEnemies = 12;     // spawn cap of the normal spawn loop
    int32_t AttackersNumber = 0;       // cubes attacking the player right now
    // The counters change only through these, at the events that move them.
    void cubeCountedIn() { CurrentActiveEnemies += 1; }
    void cubeCountedOut() { CurrentActiveEnemies -= 1; }
    void attackerJoined() { AttackersNumber += 1; }
    void attackerLeft() { AttackersNumber -= 1; }
    // After an ad the attackers are counted afresh from the cubes that are attacking.
    void recountAttackers(int32_t attacking) { AttackersNumber = attacking; }
    // Drift below zero is mended; a count above it is left alone (its cubes count themselves out later).
    void mendCountersBelowZero();

    float TorusDamageSpeed = 2.0f;     // [s] between two hits of the torus on a cube
    float TorusIncreseValue = 0.2f;    // torus charge that a cube's first tap gives
    bool isZuboAds = false;            // true: the ads manager's own network serves; false: the second network
    bool isConnectedToGooglePlayServices = false;
    engine::Ref<engine::GameObject> isConnectedToGooglePlayServicesGo;  // shown while signed in

    engine::Ref<Gf2> gf2;  // looked up by kRegistry2ObjectName on creation; empty in the third arena

    engine::Ref<HealthController> healthController;
    engine::Ref<DifficultyController> difficultyController;
    engine::Ref<DeathController> deathController;
    engine::Ref<PlayerStats> playerStats;
    engine::Ref<ZuboAdsManager> zuboAdsManager;
    engine::Ref<PauseController> pauseController;
    engine::Ref<TutorialController> tutorialController;
    engine::Ref<GoogleAds> googleAds;
    engine::Ref<StatisticsCounter> statisticsCounter;
    engine::Ref<AndroidJoystickController> androidJoystickController;  // the on-screen joystick

    engine::TemplateRef Dark_500_ShowG;  // assister cube of the dark-500 show
    engine::TemplateRef SpownEnemy;      // the ordinary cube of the waves
    engine::Ref<engine::Button> RemoveAdsButton;
    engine::Ref<engine::SoundSource> PressSound;
    engine::Ref<engine::SoundSource> TorusSound;
    engine::Ref<engine::SoundSource> TorusBraekSound;
    std::vector<engine::TemplateRef> SpownObjects;  // drops: 0 = first-aid item, 1 = coin

    std::vector<engine::Ref<EnemyController>> Enemies;  // cubes for the bomb sweep and the scene change

    // Per-enemy-type tables, parallel, indexed by the type; EnemyHealth's length is the number of types.
    std::vector<int32_t> EnemyHealth;
    std::vector<float> EnemySpeed;
    std::vector<int32_t> EnemyDamegeSpeed;  // health taken from the player per second of contact
    std::vector<int32_t> EnemyDestroyPoint;
    std::vector<engine::MaterialRef> EnemyMaterial;

    std::vector<engine::Ref<engine::Button>> LanguageButton;  // the 7 language choices
    std::vector<engine::Ref<PickUp>> FirstAid;                // first-aid items lying in the arena

    // Tuning values that only the remote control sets.
    float HealMax = 10.0f;
    float HealMin = 4.0f;
    float CoinsMax = 17.0f;
    float CoinsMin = 1.0f;

    void describe(engine::FieldVisitor& v) override;
    void onCreate() override;
    void onFirstFrame() override;

    // The game service; the three live in services/GameServices.cpp with the other game-service pieces.
    void SignInToGooglePlayServices();
    void ShowLeaderboard();  // bound to the leaderboard control
    void RecallSignInToGooglePlayServices();

private:
    // The language buttons call the language controller of gf2 (given in flow/LanguageController.cpp)
    // and the remove-ads button opens its panel (services/RemoveAdsController.cpp): each is looked up
    // at the click, so the controller is the one in the scene at that moment.
    void connectLanguageButtons();
    void connectRemoveAdsButton();
};

}  // namespace game
