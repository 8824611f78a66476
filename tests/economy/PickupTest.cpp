// The coin and first-aid items of the shipped first arena, made from the registry's drop templates as a
// dying cube makes them: what they draw when they land, and their collection by a tap at their screen
// position, by the ball rolling over them and by the long ring of the perfect torus, each exactly once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/EconomyFixture.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemyDamage.h"
#include "enemies/SpownController.h"
#include "flow/PauseController.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "player/PickUp.h"

namespace economytest {
namespace {

using game::PickUpType;

constexpr size_t kFirstAidDrop = 0, kCoinDrop = 1;
constexpr const char* kHealLine = "Gf.master.healthController.Health += FirstAidValue";

class PickupTest : public EconomyFixture {
protected:
    void SetUp() override {
        startRun();
        gf2().spownController->setEnabled(false);  // no cubes: nothing but the test touches the ball
        player = gf2().Player.get();
        ASSERT_TRUE(player);
    }

    // One of the registry's drops at a floor position, its first frame run.
    game::PickUp* drop(size_t which, engine::Vec3 at) {
        const auto& drops = game::Gf::master->SpownObjects;
        if (which >= drops.size() || !drops[which]) {
            ADD_FAILURE() << "no drop template " << which;
            return nullptr;
        }
        engine::GameObject* o = engine::instantiate(drops[which], at, engine::Quat{});
        engine::Ref<game::PickUp> item = o ? o->getComponent<game::PickUp>() : nullptr;
        runFrames(1);
        if (!item) ADD_FAILURE() << "the drop carries no pickup or went away on its first frame";
        return item.get();
    }

    // A spot beside the ball, on the camera's side, far enough that the two do not touch.
    engine::Vec3 besideTheBall() { return player->transform().position() + engine::Vec3{3, -0.5f, 0}; }

    // A finger put down where the item is drawn; the tap lands in that frame.
    void fingerOn(const game::PickUp& item) {
        engine::Vec2 screen;
        const engine::Vec3 middle = item.transform().position() + engine::Vec3{0, 0.5f, 0};
        ASSERT_TRUE(input().worldToScreen(scene(), middle, screen)) << "the item is off screen";
        ASSERT_EQ(input().uiElementAt(scene(), screen), nullptr) << "the interface covers the item";
        finger = {screen.x, input().screenSize().y - screen.y};
        input().fingerDown(0, finger);
    }
    void fingerOff() {
        input().fingerUp(0, finger);
        runFrames(1);
    }
    void tap(const game::PickUp& item) {
        fingerOn(item);
        runFrames(1);
        fingerOff();
    }

    // Fires the long ring of the perfect torus round the ball, as a bomb or a purchase does: it shows on
    // the torus's next frame.
    void fireRing() {
        torus().TorusCount = 2;
        torus().PTValue = torus().PTActiveValue + 0.2f;
        runFrames(1);
        ASSERT_TRUE(torus().Torus && torus().Torus->activeSelf()) << "the long ring is up";
    }

    int32_t storedStatistic(std::string_view key) { return engine().prefs().getInt(key, -1); }

    engine::GameObject* player = nullptr;
    engine::Vec2 finger;
};

enum class Way { Tap, Ball, Ring, TapAndBallInOneFrame, BallAndRingInOneFrame };

std::string name(Way w) {
    switch (w) {
        case Way::Tap: return "a tap";
        case Way::Ball: return "the ball";
        case Way::Ring: return "a ring of the torus";
        case Way::TapAndBallInOneFrame: return "a tap and the ball in one frame";
        case Way::BallAndRingInOneFrame: return "the ball and a ring in one frame";
    }
    return "";
}

TEST_F(PickupTest, EachWayOfCollectingGivesTheItemOnceAndTakesItAway) {
    // A frame long enough for a physics step, so a touch comes in the same frame as the tap before it.
    constexpr float kFrameWithAStep = 0.025f;
    const Way ways[] = {Way::Tap, Way::Ball, Way::Ring, Way::TapAndBallInOneFrame, Way::BallAndRingInOneFrame};
    for (size_t which : {kCoinDrop, kFirstAidDrop}) {
        for (Way way : ways) {
            SCOPED_TRACE((which == kCoinDrop ? "coin by " : "first aid by ") + name(way));
            SetUp();
            // Room to see a double grant, and health already full: first aid heals past the ceiling.
            health().Health = health().MaxHealth;
            stats().Coins = 40;
            const int32_t storedCoins = storedInt(keys::kCoins);
            const int32_t earned = statistics().TotalEarnedCoins;
            engine::log::clearHistory();

            engine::Ref<game::PickUp> item = drop(which, besideTheBall());
            ASSERT_TRUE(item);
            const float heal = item->FirstAidValue;
            const int32_t coins = item->CoinValue;
            EXPECT_EQ(game::Gf::master->FirstAid.size(), which == kFirstAidDrop ? 1u : 0u);
            const int64_t taps = input().tapsDelivered();

            switch (way) {
                case Way::Tap:
                    tap(*item);
                    EXPECT_EQ(input().tapsDelivered(), taps + 1);
                    break;
                case Way::Ball:
                    item->transform().setPosition(player->transform().position());
                    runFrames(3);
                    break;
                case Way::Ring:
                    fireRing();
                    runFrames(3);
                    break;
                case Way::TapAndBallInOneFrame:
                    // The item lies on the ball: the tap comes in the input step, the touch in the
                    // physics step of the same frame, before the item is taken away at the frame's end.
                    item->transform().setPosition(player->transform().position());
                    fingerOn(*item);
                    engine().frame(kFrameWithAStep);
                    EXPECT_EQ(input().tapsDelivered(), taps + 1);
                    EXPECT_FALSE(item) << "collected in that frame";
                    fingerOff();
                    break;
                case Way::BallAndRingInOneFrame:
                    // Outside the ring while it comes up, then onto the ball inside it.
                    item->transform().setPosition(besideTheBall() + engine::Vec3{5, 0, 0});
                    fireRing();
                    runFrames(2);
                    ASSERT_FALSE(item->isPicked) << "out of the ring's reach";
                    item->transform().setPosition(player->transform().position());
                    engine().frame(kFrameWithAStep);
                    EXPECT_FALSE(item) << "collected in that frame";
                    break;
            }
            runFrames(1);

            EXPECT_FALSE(item) << "the item leaves the arena";
            EXPECT_EQ(countRoots("PickupSound"), 1) << "the collect sound plays where the item was";
            EXPECT_TRUE(game::Gf::master->FirstAid.empty());
            if (which == kCoinDrop) {
                EXPECT_EQ(stats().Coins, 40 + coins);
                EXPECT_EQ(statistics().TotalEarnedCoins, earned + coins);
                EXPECT_EQ(storedStatistic(keys::kStatisticsTotalEarnedCoins), earned + coins)
                    << "the statistics are saved";
                EXPECT_EQ(label(kCoinsLabel), std::to_string(40 + coins)) << "the balance is redrawn";
                EXPECT_EQ(storedInt(keys::kCoins), storedCoins) << "the balance waits for the next save";
                EXPECT_FLOAT_EQ(health().Health, health().MaxHealth);
            } else {
                EXPECT_FLOAT_EQ(health().Health, health().MaxHealth + heal);
                EXPECT_EQ(engine::log::count(engine::log::Level::Debug, kHealLine), 1);
                EXPECT_EQ(stats().Coins, 40);
                EXPECT_EQ(statistics().TotalEarnedCoins, earned);
            }
        }
    }
}

TEST_F(PickupTest, AnItemThatOnlyLosesItsModelIgnoresEveryLaterTapAndTouch) {
    // Scene data may name just the look as the part to remove: the item itself then stays, collected.
    for (size_t which : {kCoinDrop, kFirstAidDrop}) {
        SCOPED_TRACE(which == kCoinDrop ? "coin" : "first aid");
        SetUp();
        stats().Coins = 0;
        const float healthBefore = health().Health;
        engine::GameObject* o =
            engine::instantiate(game::Gf::master->SpownObjects.at(which), besideTheBall(), engine::Quat{});
        ASSERT_TRUE(o && !o->children().empty());
        engine::Ref<engine::GameObject> model;
        model = o->children().front();
        engine::Ref<game::PickUp> item = o->getComponent<game::PickUp>();
        item->FObject = model;
        runFrames(1);
        tap(*item);
        ASSERT_TRUE(item);
        EXPECT_FALSE(model);
        EXPECT_TRUE(item->isPicked);
        const int32_t coins = stats().Coins;
        const float healed = health().Health;
        EXPECT_EQ(coins, which == kCoinDrop ? item->CoinValue : 0);
        EXPECT_FLOAT_EQ(healed, healthBefore + item->FirstAidValue);
        EXPECT_TRUE(game::Gf::master->FirstAid.empty()) << "collected, though still in the scene";

        tap(*item);
        item->transform().setPosition(player->transform().position());
        fireRing();
        runFrames(3);
        EXPECT_EQ(stats().Coins, coins);
        EXPECT_FLOAT_EQ(health().Health, healed);
        EXPECT_EQ(countRoots("PickupSound"), 1);
    }
}

TEST_F(PickupTest, CubesDyingTogetherDropTheRegistrysItemsButNeverMoreThanFiveFirstAids) {
    // Assister cubes drop a first-aid item or a coin, one in two each: twenty of them, killed in one
    // sweep as a bomb does, all drop in the same frame two seconds later.
    health().Health = 20.0f;  // below the ceiling: first aid may drop
    std::vector<game::EnemyController*> cubes;
    for (int i = 0; i < 20; ++i) {
        engine::GameObject* o = engine::instantiate(game::Gf::master->Dark_500_ShowG,
                                                    {static_cast<float>(i % 5) * 2 - 4, 0, static_cast<float>(i / 5) * 2 - 8},
                                                    engine::Quat{});
        ASSERT_TRUE(o);
        cubes.push_back(o->getComponent<game::EnemyController>());
    }
    runFrames(1);
    for (game::EnemyController* cube : cubes) {
        cube->Health = 0.0f;
        cube->enemyDamage->OnTap();
    }
    health().Health = 20.0f;
    runSeconds(2.1);

    int firstAids = 0, coins = 0;
    for (const auto& o : scene().objects()) {
        if (o->isDestroyed()) continue;
        const game::PickUp* item = o->getComponent<game::PickUp>();
        if (!item || item->isTutorial) continue;
        if (item->type() == PickUpType::FirstAid) {
            ++firstAids;
            EXPECT_GE(item->FirstAidValue, 4.0f);
            EXPECT_LT(item->FirstAidValue, 10.0f);
        } else if (item->type() == PickUpType::Coin) {
            ++coins;
            EXPECT_GE(item->CoinValue, 1);
            EXPECT_LT(item->CoinValue, 17);
        }
    }
    EXPECT_GT(coins, 0);
    EXPECT_GT(firstAids, 0);
    EXPECT_LE(firstAids, 5) << "a first-aid item drops only while at most four lie about";
    EXPECT_EQ(game::Gf::master->FirstAid.size(), static_cast<size_t>(firstAids));
}

TEST_F(PickupTest, TheDropTemplatesDrawTheirValuesFromTheirRangesWhenTheyLand) {
    // The shipped ranges: first aid 4 to 9, coins 1 to 16, each end reached over enough drops.
    struct Range {
        size_t which;
        int32_t low, high;
    };
    for (const Range& r : {Range{kFirstAidDrop, 4, 9}, Range{kCoinDrop, 1, 16}}) {
        SCOPED_TRACE(r.which == kFirstAidDrop ? "first aid" : "coin");
        int32_t seenLow = 1000, seenHigh = -1000;
        for (int i = 0; i < 120; ++i) {
            game::PickUp* item = drop(r.which, besideTheBall() + engine::Vec3{0, 0, static_cast<float>(i % 9) - 4});
            ASSERT_TRUE(item);
            EXPECT_FALSE(item->isPicked);
            const int32_t value = r.which == kFirstAidDrop ? static_cast<int32_t>(item->FirstAidValue) : item->CoinValue;
            if (r.which == kFirstAidDrop) {
                EXPECT_EQ(item->FirstAidValue, static_cast<float>(value)) << "whole numbers";
            }
            seenLow = std::min(seenLow, value);
            seenHigh = std::max(seenHigh, value);
            engine::destroy(&item->gameObject());
            runFrames(1);
        }
        EXPECT_EQ(seenLow, r.low);
        EXPECT_EQ(seenHigh, r.high);
    }
    EXPECT_TRUE(game::Gf::master->FirstAid.empty()) << "items removed uncollected leave no entry behind";
}

TEST_F(PickupTest, FirstAidThatLandsWhileTheTorusBurnsGivesTwoAndAHalfEvenWhenCollectedLater) {
    torus().isActive = true;
    engine::Ref<game::PickUp> item = drop(kFirstAidDrop, besideTheBall());
    ASSERT_TRUE(item);
    EXPECT_FLOAT_EQ(item->FirstAidValue, 2.5f);
    ASSERT_EQ(game::Gf::master->FirstAid.size(), 1u);
    EXPECT_EQ(game::Gf::master->FirstAid[0].get(), item.get());

    torus().isActive = false;
    health().Health = 30.0f;
    tap(*item);
    EXPECT_FLOAT_EQ(health().Health, 32.5f);

    // The torus only matters at landing: an item that landed before it burns keeps its drawn value.
    engine::Ref<game::PickUp> before = drop(kFirstAidDrop, besideTheBall());
    ASSERT_TRUE(before);
    const float drawn = before->FirstAidValue;
    EXPECT_GE(drawn, 4.0f);
    torus().isActive = true;
    tap(*before);
    EXPECT_FLOAT_EQ(health().Health, 32.5f + drawn);
}

TEST_F(PickupTest, OnTheirFirstFrameItemsDrawRegisterOrClearThemselvesAway) {
    struct Case {
        const char* what;
        PickUpType type;
        bool random;
        int32_t min, max;
        float firstAid;
        int32_t coins;
        bool stays, listed;
        float firstAidAfter;
        int32_t coinsAfter;
    };
    const Case cases[] = {
        {"random first aid, equal bounds", PickUpType::FirstAid, true, 6, 6, 0, 0, true, true, 6, 0},
        {"random coin, equal bounds", PickUpType::Coin, true, 9, 9, 0, 0, true, false, 0, 9},
        {"placed first aid worth 0", PickUpType::FirstAid, false, 0, 0, 0, 0, false, false, 0, 0},
        {"placed coin worth 0", PickUpType::Coin, false, 0, 0, 0, 0, false, false, 0, 0},
        {"placed first aid worth 5", PickUpType::FirstAid, false, 0, 0, 5, 0, true, false, 5, 0},
        {"placed coin worth 3", PickUpType::Coin, false, 0, 0, 0, 3, true, false, 0, 3},
        {"typeless", PickUpType::None, false, 0, 0, 0, 0, true, false, 0, 0},
        {"typeless, random", PickUpType::None, true, 2, 8, 0, 0, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A coin template with its fields changed before it lands, as scene data would set them.
        engine::GameObject* o = scene().instantiate(game::Gf::master->SpownObjects.at(kCoinDrop), besideTheBall(),
                                                    engine::Quat{});
        ASSERT_TRUE(o);
        engine::Ref<game::PickUp> item = o->getComponent<game::PickUp>();
        item->pickUpType = static_cast<int32_t>(c.type);
        item->isRandom = c.random;
        item->RandomMinValue = c.min;
        item->RandomMaxValue = c.max;
        item->FirstAidValue = c.firstAid;
        item->CoinValue = c.coins;
        runFrames(1);
        ASSERT_EQ(static_cast<bool>(item), c.stays);
        EXPECT_EQ(game::Gf::master->FirstAid.size(), c.listed ? 1u : 0u);
        if (!item) continue;
        EXPECT_FLOAT_EQ(item->FirstAidValue, c.firstAidAfter);
        EXPECT_EQ(item->CoinValue, c.coinsAfter);

        // A typeless item stays where it is and gives nothing, whatever touches it.
        if (c.type == PickUpType::None) {
            const float before = health().Health;
            tap(*item);
            EXPECT_TRUE(item);
            EXPECT_FALSE(item->isPicked);
            EXPECT_FLOAT_EQ(health().Health, before);
            EXPECT_EQ(stats().Coins, 0);
        }
        engine::destroy(o);
        runFrames(1);
        EXPECT_TRUE(game::Gf::master->FirstAid.empty());
    }
}

TEST_F(PickupTest, WhileThePauseMenuOrTheDeathPanelShowsItemsWaitUncollected) {
    enum class Panel { Pause, Death };
    for (Panel panel : {Panel::Pause, Panel::Death}) {
        SCOPED_TRACE(panel == Panel::Pause ? "pause menu" : "death panel");
        SetUp();
        stats().Coins = 0;
        engine::Ref<game::PickUp> coin = drop(kCoinDrop, besideTheBall());
        engine::Ref<game::PickUp> aid = drop(kFirstAidDrop, besideTheBall() + engine::Vec3{0, 0, 3});
        ASSERT_TRUE(coin && aid);
        game::PauseController& pause = *game::Gf::master->pauseController;
        // A scene without its pause menu yet gets a bare one: only whether it shows matters here.
        if (!pause.Canvas) {
            engine::GameObject* menu = scene().createObject("PauseMenu");
            menu->setActive(false);
            scene().activate(*menu);
            pause.Canvas = menu;
        }
        engine::GameObject* canvas = panel == Panel::Pause ? pause.Canvas.get() : death().Canvas.get();
        ASSERT_TRUE(canvas);
        // The panel is up but the items stay reachable to the ball, as they would be under a menu.
        canvas->setActive(true);
        const float before = health().Health;
        coin->gameObject().transform().setPosition(player->transform().position());
        aid->gameObject().transform().setPosition(player->transform().position());
        runFrames(2);
        ASSERT_TRUE(coin && aid);
        EXPECT_FALSE(coin->isPicked);
        EXPECT_FALSE(aid->isPicked);
        EXPECT_EQ(stats().Coins, 0);
        EXPECT_FLOAT_EQ(health().Health, before);
        EXPECT_EQ(game::Gf::master->FirstAid.size(), 1u);

        // Once the panel is gone they can still be collected: taps reach them again.
        canvas->setActive(false);
        coin->gameObject().transform().setPosition(besideTheBall());
        aid->gameObject().transform().setPosition(besideTheBall() + engine::Vec3{0, 0, 3});
        runFrames(2);
        tap(*coin);
        tap(*aid);
        runFrames(1);
        EXPECT_FALSE(coin);
        EXPECT_FALSE(aid);
        EXPECT_GT(stats().Coins, 0);
        EXPECT_GT(health().Health, before);
        EXPECT_TRUE(game::Gf::master->FirstAid.empty());
    }
}

}  // namespace
}  // namespace economytest
