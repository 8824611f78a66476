// The perfect torus of the shipped first arena: the two rings that the in-run purchases fire and how
// long they burn, the spawn interval of the long ring, purchases refused or held back while it burns,
// the break by a dark cube, long frames, the paused game and the charger it hands back at its end.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/SoundSource.h"
#include "platform/nav/NavAgent.h"
#include "services/ZuboAdsManager.h"
#include "platform/render/Renderer.h"
#include "torus/TorusCharger.h"
#include "torus/TorusFixture.h"

namespace torustest {
namespace {

namespace keys = game::prefkeys;
using economytest::kTorus1Right;
using economytest::kTorus2Right;

constexpr int32_t kDarkRound = 20;  // every wave cube from this Round on is of dark type 19

class PerfectTorusTest : public TorusFixture {};

TEST_F(PerfectTorusTest, EachPurchaseFiresItsRingForItsTimeAndTheLongRingSpeedsUpSpawning) {
    struct Case {
        std::string_view button;
        bool longRing;
        double burnSeconds;
        float intervalWhileBurning;  // the short ring keeps what its purchase set (4.0 + 0.5)
        float intervalAfter;
        uint8_t nextRing;            // TorusCount once it has fired
        std::string_view countKey;
    };
    // The numbers cross over: the kTorus1Right button fires the short ring, which is Torus2 and
    // has the Torus2 count key, while kTorus2Right fires the long ring, Torus.
    const Case cases[] = {
        {kTorus1Right, false, 0.6, 4.5f, 4.5f, 1, keys::kStatisticsTorus2ActiveTimes},
        {kTorus2Right, true, 14.0, 2.5f, 4.0f, 0, keys::kStatisticsTorusActiveTimes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button));
        startQuietRun(300);
        // A fixed starting interval makes the rows exact: the short ring's purchase leaves 4.5
        // behind, while the long ring lowers 4.0 to 2.5 and gives 4.0 back at its end.
        difficulty().NextSpownTimer = 4.0f;
        tapUi(c.button);
        engine::GameObject& fired = c.longRing ? longRing() : shortRing();
        engine::GameObject& other = c.longRing ? shortRing() : longRing();
        // No frame is run here because the tap already runs the one in which the charged torus
        // fires.
        EXPECT_TRUE(torus().isActive);
        EXPECT_TRUE(fired.activeSelf());
        EXPECT_FALSE(other.activeSelf());
        EXPECT_EQ(torus().TorusCount, c.nextRing);
        EXPECT_FLOAT_EQ(difficulty().NextSpownTimer, c.intervalWhileBurning);
        // The rows read different keys, so the first pass's firing cannot raise the count that the
        // second expects.
        EXPECT_EQ(storedInt(c.countKey), 1) << "the firing is counted and saved";

        // The end is bracketed from both sides: the rows stop at 0.5 s and 13.9 s here, and the
        // 0.2 s further down takes them to 0.7 s and 14.1 s.
        runSeconds(c.burnSeconds - 0.1);
        EXPECT_TRUE(torus().isActive);
        EXPECT_TRUE(fired.activeSelf());
        EXPECT_FLOAT_EQ(difficulty().NextSpownTimer, c.intervalWhileBurning);

        runSeconds(0.2);
        EXPECT_FALSE(torus().isActive);
        EXPECT_EQ(torus().PTValue, 0.0f);
        EXPECT_FALSE(longRing().activeSelf());
        EXPECT_FALSE(shortRing().activeSelf()) << "the short ring leaves on its own";
        EXPECT_FLOAT_EQ(difficulty().NextSpownTimer, c.intervalAfter);
    }
}

TEST_F(PerfectTorusTest, APurchaseWhileTheTorusBurnsIsRefusedAndGoesThroughOnceItHasEnded) {
    startQuietRun(300);
    stats().ToursBuyDelayTime = false;  // only the burning torus holds purchases back
    tapUi(kTorus2Right);
    // The long ring costs 100 and the short one 50, so the 200 left would pay for either; the
    // refusals below cannot come from a lack of coins.
    ASSERT_EQ(stats().Coins, 200);
    runSeconds(1.0);
    const float left = torus().PTValue;
    for (std::string_view button : {kTorus1Right, kTorus2Right}) {
        SCOPED_TRACE(std::string(button));
        tapUi(button);
        EXPECT_EQ(stats().Coins, 200);
        EXPECT_FALSE(shortRing().activeSelf());
        // The tolerance allows for what the burn drains during the frames of the tap; a purchase
        // that went through would also have taken coins.
        EXPECT_NEAR(torus().PTValue, left, 0.05f) << "the long ring burns on as it was";
    }
    // With the 1.0 s above this makes 14.5 s, past the long ring's 14 s burn.
    runSeconds(13.5);
    ASSERT_FALSE(torus().isActive);
    tapUi(kTorus1Right);
    EXPECT_EQ(stats().Coins, 150);
    EXPECT_TRUE(shortRing().activeSelf());
}

TEST_F(PerfectTorusTest, ThePurchasePauseLastsWhileTheTorusBurnsAndOneAndAHalfSecondsMore) {
    startQuietRun(300);
    tapUi(kTorus2Right);
    ASSERT_TRUE(torus().isActive);
    runSeconds(14.2);
    ASSERT_FALSE(torus().isActive);
    runSeconds(1.2);
    EXPECT_TRUE(stats().TorusDeleyBool);
    tapUi(kTorus1Right);
    EXPECT_EQ(stats().Coins, 200) << "still refused";
    runSeconds(0.6);
    EXPECT_FALSE(stats().TorusDeleyBool);
    tapUi(kTorus1Right);
    EXPECT_EQ(stats().Coins, 150);
}

// A break sets PTValue to 0.1 and freezes it for 0.8 s; the last 0.1 then drains at 0.5 per
// second, which takes 0.2 s. The torus therefore ends about 1.0 s after the first cube, and the
// waits below step through that second, with a further dark cube in each phase.
TEST_F(PerfectTorusTest, ADarkCubeFreezesTheTorusWhichEndsAFifthOfASecondLaterAndFurtherBreaksAreIgnored) {
    startQuietRun(300);
    difficulty().Round = kDarkRound;
    difficulty().NextSpownTimer = 4.0f;
    tapUi(kTorus2Right);
    ASSERT_TRUE(torus().isActive);
    // Sounds are compared with this starting count, so that exactly one more play proves that only
    // the first cube broke the torus.
    const int64_t sounds = game::Gf::master->TorusBraekSound->playCount();
    auto* torusAnimator = object("PlayerMarks/PerfectTorus")->getComponent<engine::Animator>();
    ASSERT_NE(torusAnimator, nullptr);

    // Far corners of the arena, so no cube reaches the ring while the test runs.
    game::EnemyController* first = makeCube({12, 0, 12});
    // The cube's type is drawn in its set-up, which runs on this frame, so RandomValue and the
    // break can be checked only afterwards.
    runFrames(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->RandomValue, 19);
    EXPECT_TRUE(torus().Destroying);
    EXPECT_FLOAT_EQ(torus().PTValue, 0.1f);
    EXPECT_GT(torus().DestroyTorusTimer, 0.75f);
    EXPECT_EQ(torusAnimator->currentState(), "Torus_crash");
    EXPECT_EQ(game::Gf::master->TorusBraekSound->playCount(), sounds + 1);

    // Frozen: nothing drains, and a second dark cube changes nothing.
    runSeconds(0.5);
    makeCube({-12, 0, 12});
    runFrames(1);
    EXPECT_FLOAT_EQ(torus().PTValue, 0.1f);
    // About 0.3 s of the freeze is left by now; a break accepted from the second cube would have
    // put the timer back near 0.8.
    EXPECT_LT(torus().DestroyTorusTimer, 0.4f) << "the freeze is not renewed";
    EXPECT_EQ(game::Gf::master->TorusBraekSound->playCount(), sounds + 1);

    // Thawed and draining its last 0.1: a third one before the next firing is ignored too.
    runSeconds(0.35);
    EXPECT_LT(torus().PTValue, 0.1f);
    makeCube({12, 0, -12});
    runFrames(1);
    // An accepted break would have set the value back to 0.1, so staying below it shows that the
    // third cube was ignored.
    EXPECT_LT(torus().PTValue, 0.1f);
    EXPECT_EQ(game::Gf::master->TorusBraekSound->playCount(), sounds + 1);
    runSeconds(0.05);
    // About 0.9 s and a few frames after the break the torus still burns; the next 0.2 s takes it
    // past 1.0 s.
    EXPECT_TRUE(torus().isActive);

    runSeconds(0.2);
    EXPECT_FALSE(torus().isActive);
    EXPECT_FALSE(longRing().activeSelf());
    EXPECT_FLOAT_EQ(difficulty().NextSpownTimer, 4.0f) << "the interval from before the long ring";
}

TEST_F(PerfectTorusTest, ADarkCubeBreaksTheRingItArrivesInOrWalksIntoUnlessAnUpgradeIsAtItsCeiling) {
    struct Case {
        const char* name;
        bool walksIn;         // made before the firing, inside the ring; else made while it burns
        size_t maxMarker;     // PlayerStats::Object entry switched on; 0 = none
        bool breaks;
    };
    const Case cases[] = {
        {"arrives", false, 0, true},
        {"walks in", true, 0, true},
        {"arrives, health at its ceiling", false, 2, false},
        {"walks in, damage at its ceiling", true, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startQuietRun(300);
        difficulty().Round = kDarkRound;
        // The marker has to be on before a cube meets the torus, since it is what keeps the break
        // from happening. Either entry, 2 or 6, is enough alone.
        if (c.maxMarker != 0) stats().Object.at(c.maxMarker)->setActive(true);
        const engine::Vec3 where = c.walksIn ? engine::Vec3{2, 0, 0} : engine::Vec3{12, 0, 12};
        if (c.walksIn) {
            game::EnemyController* cube = makeCube(where);
            runFrames(1);
            ASSERT_NE(cube, nullptr);
            // Without navigation the cube stays 2 units from the player, so the ring fired next
            // comes up around it.
            cube->Nav->setEnabled(false);
            ASSERT_FALSE(torus().Destroying) << "nothing to break before the torus burns";
        }
        tapUi(kTorus2Right);
        if (!c.walksIn) makeCube(where);
        runFrames(3);
        EXPECT_EQ(torus().Destroying, c.breaks);
        EXPECT_EQ(torus().DestroyTorusTimer > 0.0f, c.breaks);
        // A broken torus holds at most 0.1, while a long ring only a few frames old is still well
        // above 1.0, so this limit tells them apart.
        EXPECT_EQ(torus().PTValue < 1.0f, c.breaks);
    }
}

TEST_F(PerfectTorusTest, AShortRingRestsTheSpawnerNowAndThenOnlyWhileAdsAreOff) {
    struct Case {
        bool adsOn;
        int fewestRests, mostRests;  // of 40 short rings, at a 30 % chance each
    };
    // With ads off, 40 rings at 30 % give 12 rests on average, and the row accepts 8 fewer or 8
    // more. With ads on, not one rest is allowed.
    const Case cases[] = {{true, 0, 0}, {false, 4, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adsOn ? "ads on" : "ads off");
        startQuietRun(0);
        game::Gf::master->zuboAdsManager->isEnabledPublic = c.adsOn;
        game::SpownController& spawner = *gf2().spownController;
        int rests = 0;
        for (int i = 0; i < 40; ++i) {
            // A rest lasts 2.5 s but a pass only about 0.7 s, so the flag is set again each time;
            // otherwise one rest would be counted in several passes.
            spawner.isActive = true;
            // Zero selects the short ring as the next to fire. The counter moves on with each
            // firing, so it is put back in every pass.
            torus().TorusCount = 0;
            // Charging the torus directly needs no coins and meets no purchase pause. The 0.2 on
            // top keeps it over the threshold through the drain of the next frame.
            torus().PTValue = torus().PTActiveValue + 0.2f;
            runFrames(1);
            ASSERT_TRUE(shortRing().activeSelf());
            if (!spawner.isActive) ++rests;
            runSeconds(0.7);
            ASSERT_FALSE(torus().isActive);
        }
        EXPECT_GE(rests, c.fewestRests);
        EXPECT_LE(rests, c.mostRests);
        if (rests > 0) {
            runSeconds(2.5);
            EXPECT_TRUE(spawner.isActive) << "the rest ends after 2.5 s";
        }
    }
}

TEST_F(PerfectTorusTest, APurchaseFiresOnlyIfTheNextFrameLeavesItAtTheThreshold) {
    struct Case {
        float frameSeconds;
        bool fires;
    };
    // The purchase charges 0.2 over the threshold, which a 0.4 s frame drains at 0.5 per second.
    const Case cases[] = {{0.3f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSeconds);
        startQuietRun(300);
        // The cap on a frame's time step is raised above both cases, so that the long frames count
        // in full.
        clock().maxDeltaTime = 1.0f;
        // The purchase is called directly, because a tap would run frames of its own before the
        // one being measured.
        stats().BuyTorus_2();
        engine().frame(c.frameSeconds);
        EXPECT_EQ(torus().isActive, c.fires);
        EXPECT_EQ(longRing().activeSelf(), c.fires);
        runFrames(3);
        EXPECT_EQ(torus().isActive, c.fires) << "a charge below the threshold never fires";
        if (!c.fires) {
            EXPECT_LT(torus().PTValue, torus().PTActiveValue);
        }
    }
}

TEST_F(PerfectTorusTest, APausedGameNeitherDrainsNorThawsTheTorus) {
    startQuietRun(300);
    tapUi(kTorus2Right);
    runSeconds(1.0);
    const float burning = torus().PTValue;
    engine::setTimeScale(0.0f);
    runSeconds(3.0);
    EXPECT_EQ(torus().PTValue, burning);
    EXPECT_TRUE(torus().isActive);
    EXPECT_TRUE(longRing().activeSelf());

    // The break is made during the pause, so both the freeze timer and the value must stay at the
    // numbers it has just set.
    torus().DestroyTorus();
    runSeconds(3.0);
    EXPECT_FLOAT_EQ(torus().DestroyTorusTimer, 0.8f);
    EXPECT_FLOAT_EQ(torus().PTValue, 0.1f);

    engine::setTimeScale(1.0f);
    // Once time runs again, the freeze of 0.8 s and the drain of 0.2 s make 1.0 s: the torus still
    // burns at 0.9 s and is gone at 1.1 s.
    runSeconds(0.9);
    EXPECT_TRUE(torus().isActive);
    runSeconds(0.2);
    EXPECT_FALSE(torus().isActive);
}

TEST_F(PerfectTorusTest, TheEndOfTheTorusPutsTheChargerInUseBackToIdle) {
    startQuietRun(0);
    // The charger used below is expected to be there only after this change of level.
    gf2().ChangeLevel();
    game::TorusCharger* charger = gf2().torusCharger.get();
    ASSERT_NE(charger, nullptr);
    // Materials are indexed by charge level, with entry 0 for the idle charger, so level 2 needs
    // at least three.
    ASSERT_GE(charger->TorusMaterial.size(), 3u);
    charger->ChargeLevel = 2;
    charger->Activte(2);
    runFrames(1);
    ASSERT_TRUE(torus().isActive);
    ASSERT_EQ(charger->torusMash->material, charger->TorusMaterial[2]);
    // Long enough for the 0.6 s short ring to burn out, which is when the charger must be handed
    // back.
    runSeconds(0.8);
    EXPECT_FALSE(torus().isActive);
    EXPECT_FALSE(charger->isActive);
    EXPECT_EQ(charger->torusMash->material, charger->TorusMaterial[0]);
}

}  // namespace
}  // namespace torustest
