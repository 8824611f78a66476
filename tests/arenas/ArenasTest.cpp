// The second and third arenas as a player reaches them by the scene change: the same registries and
// button bindings as the first arena, and the shop, bomb, torus purchase, free-coins offer and (in the
// third arena) the dark-500 cube working through real presses and taps on the shipped scenes.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "enemies/DifficultyController.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemyDamage.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/ui/Image.h"
#include "platform/ui/ShadowEffect.h"
#include "platform/ui/Text.h"
#include "player/HealthController.h"
#include "services/FarControl.h"
#include "torus/PefectTorus.h"

namespace arenastest {
namespace {

struct Arena {
    int scene;
    bool startScreen;  // the second arena starts its run on its first frame, without a start screen
    const char* dark500;  // the dark-500 cube placed by the scene, or nullptr
};
const Arena kArenas[] = {{1, false, nullptr}, {2, true, "Dark500Cube"}};
void PrintTo(const Arena& a, std::ostream* os) { *os << "scene " << a.scene; }
std::string sceneName(const ::testing::TestParamInfo<Arena>& info) { return "Scene" + std::to_string(info.param.scene); }

template <class T>
std::string pathOf(const engine::Ref<T>& r) {
    if (!r) return "<none>";
    if constexpr (std::is_same_v<T, engine::GameObject>)
        return r->path();
    else
        return r->gameObject().path();
}

// Where each registry entry the arenas must share points, as a path from the scene root.
std::map<std::string, std::string> registryPaths() {
    const game::Gf& g = *game::Gf::master;
    const game::Gf2& g2 = *game::Gf2::master;
    const game::PlayerStats& s = *g.playerStats;
    std::map<std::string, std::string> out = {
        {"Gf.zuboAdsManager", pathOf(g.zuboAdsManager)},
        {"Gf.googleAds", pathOf(g.googleAds)},
        {"Gf.isConnectedToGooglePlayServicesGo", pathOf(g.isConnectedToGooglePlayServicesGo)},
        {"Gf.RemoveAdsButton", pathOf(g.RemoveAdsButton)},
        {"Gf.PressSound", pathOf(g.PressSound)},
        {"Gf.TorusSound", pathOf(g.TorusSound)},
        {"Gf.TorusBraekSound", pathOf(g.TorusBraekSound)},
        {"Gf2.TorusAnimator", pathOf(g2.TorusAnimator)},
        {"Gf2.pefectTorus", pathOf(g2.pefectTorus)},
        {"Gf2.removeAdsController", pathOf(g2.removeAdsController)},
        {"PlayerStats.BombAnimator", pathOf(s.BombAnimator)},
        {"PlayerStats.UpgradePanel", pathOf(s.UpgradePanel)},
        {"PlayerStats.CoinsShadow", pathOf(s.CoinsShadow)},
    };
    for (size_t i = 0; i < s.Texts.size(); ++i) out["PlayerStats.Texts " + std::to_string(i)] = pathOf(s.Texts[i]);
    for (size_t i = 0; i < s.Object.size(); ++i) out["PlayerStats.Object " + std::to_string(i)] = pathOf(s.Object[i]);
    for (size_t i = 0; i < s.BuyImages.size(); ++i)
        out["PlayerStats.BuyImages " + std::to_string(i)] = pathOf(s.BuyImages[i]);
    return out;
}

// Every button of the scene with what a press runs: "target path#Operation" in order, and whether game
// code listens to it as well (the first arena's registry serves the language and remove-ads buttons so).
struct Press {
    std::vector<std::string> ops;
    bool listened = false;
};
std::map<std::string, Press> buttonPresses(const engine::Scene& scene) {
    std::map<std::string, Press> out;
    for (const auto& o : scene.objects()) {
        const auto* button = o->getComponent<engine::Button>();
        if (!button) continue;
        Press& p = out[o->path()];
        p.listened = button->listenerCount() > 0;
        for (const engine::Binding& b : button->onClick)
            p.ops.push_back((b.target ? b.target->gameObject().path() : std::string("<gone>")) + "#" + b.operation);
    }
    return out;
}

// The remote probes of the scene: action and address of each, in order.
std::vector<std::string> remoteProbes(const engine::Scene& scene) {
    std::vector<std::string> out;
    if (const engine::GameObject* remote = scene.find("Remote"))
        for (const engine::Component* c : remote->components())
            if (const auto* probe = dynamic_cast<const game::FarControl*>(c))
                out.push_back(std::to_string(probe->ActionNum) + " " + probe->URL + probe->URL_Float + probe->URL_Int);
    return out;
}

class ArenasTest : public adstest::AdsFixture, public ::testing::WithParamInterface<Arena> {
protected:
    void loadArena() {
        ASSERT_TRUE(loadScene(GetParam().scene));
        runFrames(2);
        ASSERT_TRUE(game::Gf::master && game::Gf2::master && game::Gf::master->playerStats &&
                    game::Gf::master->healthController && game::Gf2::master->pefectTorus);
    }
    // The run under way, its waves held back so only the test's cubes are on the floor.
    void startRun() {
        loadArena();
        if (GetParam().startScreen) pressUi("Hud/Start/StartButton");
        ASSERT_TRUE(object("Hud/InRun")->activeInHierarchy());
        spawner().setEnabled(false);
    }
    void pressUi(std::string_view path) {
        engine::GameObject* o = object(path);
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is not on screen";
        ASSERT_TRUE(tapUi(*o)) << "the tap on " << path << " did not press it";
    }
    bool active(std::string_view path) {
        engine::GameObject* o = scene().find(path);
        return o && o->activeInHierarchy();
    }
    game::PefectTorus& torus() { return *game::Gf2::master->pefectTorus; }
};

TEST_P(ArenasTest, RegistriesAndButtonsAreWiredAsInTheFirstArena) {
    ASSERT_TRUE(loadScene(0));
    runFrames(1);
    const auto firstRegistry = registryPaths();
    const auto firstButtons = buttonPresses(scene());
    const auto firstProbes = remoteProbes(scene());
    loadArena();
    const auto registry = registryPaths();
    for (const auto& [field, path] : firstRegistry) {
        EXPECT_NE(path, "<none>") << field << " is empty in the first arena";
        EXPECT_EQ(registry.at(field), path) << field;
    }
    const auto buttons = buttonPresses(scene());
    int compared = 0;
    for (const auto& [path, press] : firstButtons) {
        auto it = buttons.find(path);
        if (it == buttons.end()) {
            // Only the first-run tutorial lives in the first arena alone.
            EXPECT_EQ(path.rfind("TutorialCanvas", 0), 0u) << path << " is missing";
            continue;
        }
        ++compared;
        if (press.ops.empty() && press.listened) {
            // Served by the registry there; here either the registry or the scene's own bindings.
            EXPECT_TRUE(it->second.listened || !it->second.ops.empty()) << path << " does nothing";
            EXPECT_FALSE(it->second.listened && !it->second.ops.empty()) << path << " would act twice";
        } else {
            EXPECT_EQ(it->second.ops, press.ops) << path;
        }
    }
    EXPECT_GE(compared, 30);
    EXPECT_GE(firstProbes.size(), 18u);
    EXPECT_EQ(remoteProbes(scene()), firstProbes) << "the remote control applies to this scene's own registries";
    EXPECT_EQ(active("Hud/Start"), GetParam().startScreen);
    EXPECT_EQ(scene().findByName("Dark500Cube") != nullptr, GetParam().dark500 != nullptr);
}

TEST_P(ArenasTest, ABombPressSpendsSeventyCoinsAndKillsTheListedCubes) {
    startRun();
    difficulty().Round = 5;  // the layout switch shows the bomb button from Round 5 on
    pressUi("Hud/InRun/LayoutSwitch/ToLeft");
    std::vector<engine::Ref<game::EnemyController>> cubes;
    for (float x : {-3.0f, 0.0f, 3.0f}) cubes.push_back(placeCube({x, 0, 6}));
    stats().Coins = 70;
    ASSERT_TRUE(gf().PressSound);
    const int64_t presses = gf().PressSound->playCount();
    pressUi("Hud/InRun/BombButton2");
    EXPECT_EQ(stats().Coins, 0);
    EXPECT_EQ(gf().PressSound->playCount(), presses + 1);
    ASSERT_TRUE(stats().BombAnimator);
    EXPECT_EQ(stats().BombAnimator->currentState(), "BombFadeInEffect");
    for (const auto& cube : cubes) {
        ASSERT_TRUE(cube);
        EXPECT_TRUE(cube->enemyDamage->isDead);
    }
    // The right-hand layout's button is bound the same way.
    runSeconds(3);
    difficulty().Round = 5;
    pressUi("Hud/InRun/LayoutSwitch/ToRight");
    stats().Coins = 69;
    pressUi("Hud/InRun/BombButton");
    EXPECT_EQ(stats().Coins, 69) << "below the price";
    stats().Coins = 70;
    pressUi("Hud/InRun/BombButton");
    EXPECT_EQ(stats().Coins, 0);
}

TEST_P(ArenasTest, TorusPurchasesOnEitherLayoutFireTheRing) {
    struct Case {
        const char* layout;
        const char* button;
        int32_t price;
    };
    const Case cases[] = {{"ToRight", "Hud/InRun/RightButtons/Torus1", 50},
                          {"ToLeft", "Hud/InRun/LeftButtons/Torus2", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        startRun();
        pressUi(std::string("Hud/InRun/LayoutSwitch/") + c.layout);
        ASSERT_FALSE(torus().isActive);
        stats().Coins = c.price + 5;
        pressUi(c.button);
        EXPECT_EQ(stats().Coins, 5);
        EXPECT_TRUE(torus().isActive) << "the purchase fires on the next frame";
    }
}

// The arenas that open on their start screen.
class StartScreenArenas : public ArenasTest {};

TEST_P(StartScreenArenas, SellUpgradesThroughTheShop) {
    loadArena();
    pressUi("Hud/Start/Upgrades");
    EXPECT_TRUE(stats().isUpgrading);
    stats().Coins = 140 + 200;
    const float startHealth = health().MaxStartHealth;
    pressUi("Shop/UpgradePanel/Box/Health/Buy");
    EXPECT_EQ(stats().Coins, 200);
    EXPECT_GT(health().MaxStartHealth, startHealth);
    pressUi("Shop/UpgradePanel/Box/Damage/Buy");
    EXPECT_EQ(stats().Coins, 0);
    EXPECT_EQ(stats().PlayerDamage, 2);
    pressUi("Shop/UpgradePanel/Box/Close");
    EXPECT_FALSE(stats().isUpgrading);
}

TEST_P(StartScreenArenas, OpenTheRemoveAdsPanelAndItsCloseControlShutsIt) {
    loadArena();
    pressUi("Hud/Start/RemoveAds");
    EXPECT_TRUE(active("RemoveAdsPanel/Camera"));
    EXPECT_FALSE(active("CameraRig/Camera"));
    runSeconds(1.5);
    ASSERT_TRUE(active("RemoveAdsPanel/Canvas/Panel/Close"));
    pressUi("RemoveAdsPanel/Canvas/Panel/Close");
    runSeconds(panel().CloseTime + 0.2);
    EXPECT_FALSE(active("RemoveAdsPanel/Canvas"));
    EXPECT_TRUE(active("CameraRig/Camera"));
}

TEST_P(ArenasTest, TheDeathPanelOffersFreeCoinsThatAReadyVideoPays) {
    startRun();
    health().Health = 0.0f;
    health().UpdateHealth();
    runSeconds(1.2);
    ASSERT_TRUE(active("Hud/Death/Panel2/FreeCoins"));
    ASSERT_TRUE(gf().zuboAdsManager);
    const int32_t coins = stats().Coins;
    first.ready.insert("rewardedVideo");
    runFrames(1);  // the offer lights up once its ad is loaded
    pressUi("Hud/Death/Panel2/FreeCoins");
    ASSERT_EQ(first.shown, std::vector<std::string>{"rewardedVideo"});
    ASSERT_TRUE(first.receiver);
    first.receiver->onAdFinish("rewardedVideo", engine::ShowResult::Finished);
    runFrames(1);
    EXPECT_GT(ads().FreeCoinValue, 0);
    EXPECT_EQ(stats().Coins, coins + ads().FreeCoinValue);
}

// The arenas with a dark-500 cube of their own.
class DarkFiveHundredArenas : public ArenasTest {};

TEST_P(DarkFiveHundredArenas, TheCubeStartsTheShowOnItsThirdTap) {
    loadArena();
    engine::GameObject* o = scene().find(GetParam().dark500);
    ASSERT_NE(o, nullptr);
    engine::Ref<game::EnemyController> cube = o->getComponent<game::EnemyController>();
    ASSERT_TRUE(cube && cube->isDark_500_Show);
    // It leaves the ball alone on the start screen, and sits on the floor away from the spawn points.
    runSeconds(10);
    EXPECT_EQ(health().Health, health().MaxStartHealth);
    for (const auto& point : spawner().Point)
        EXPECT_GT(engine::Vec3::distance(point->transform().position(), cube->transform().position()), 3.0f);
    const engine::Vec3 ball = game::Gf2::master->Player->transform().position();
    EXPECT_LT(engine::Vec3::distance(ball, cube->transform().position()), 10.0f) << "within reach of the ball";

    pressUi("Hud/Start/StartButton");
    for (int tap = 1; tap <= 3; ++tap) {
        EXPECT_FALSE(spawner().isDark_500_Show) << "before tap " << tap;
        ASSERT_TRUE(cube) << "gone before tap " << tap;
        tapOn(*cube);
        EXPECT_EQ(cube->Dark_500_ShowInt, tap + 1);
    }
    EXPECT_TRUE(spawner().isDark_500_Show);
    runSeconds(2.2);
    EXPECT_FALSE(cube) << "it leaves two seconds after the third tap";
}

INSTANTIATE_TEST_SUITE_P(SecondAndThird, ArenasTest, ::testing::ValuesIn(kArenas), sceneName);
INSTANTIATE_TEST_SUITE_P(Third, StartScreenArenas, ::testing::Values(kArenas[1]), sceneName);
INSTANTIATE_TEST_SUITE_P(Third, DarkFiveHundredArenas, ::testing::Values(kArenas[1]), sceneName);

}  // namespace
}  // namespace arenastest
