// The hostile rings of the shipped torus cubes on the dark-cubes side of the first arena: the ring
// level each kind takes from the torus-cube spawner, which of ring and perfect torus breaks when they
// meet, and the ring that kills the player's figure unless the torus burns. Real physics contacts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Assets.h"
#include "torus/TorusFixture.h"

namespace torustest {
namespace {

using economytest::kTorus2Right;

// Drops single ringed cubes near the player's torus and reads back what the contact did to ring,
// torus and player. The tests share one order: start a dark-side run, set the torus up, make the
// cube, then step frames, because levels and contacts take effect only as frames run. Cubes at x =
// 2 meet the burning torus without reaching the figure, while a cube at the origin touches the
// figure itself.
class HostileRingTest : public TorusFixture {
protected:
    // A run on the dark-cubes side, the player's figure moved there.
    void startDarkSideRun() {
        startQuietRun(300);
        gf2().ChangeLevel();
        runFrames(2);
    }
    // The cube must carry a torusDamage, since the pointer is dereferenced unchecked; the first
    // test asserts that for all four kinds.
    game::TorusDamage& ringOf(game::EnemyController& cube) { return *cube.torusDamage; }
    // Counts by child name under the ring's own object, so a sound that is parented elsewhere or
    // already destroyed is not counted.
    int breakSoundsOf(game::EnemyController& cube) {
        int n = 0;
        for (const engine::GameObject* child : ringOf(cube).gameObject().children())
            if (child->name() == "TorusBreakSound") ++n;
        return n;
    }
    engine::Animator& ringAnimator(game::EnemyController& cube) { return *ringOf(cube).animator; }
};

TEST_F(HostileRingTest, EachKindTakesItsRingLevelFromTheSpawnerOnItsFirstFrame) {
    startDarkSideRun();
    // The index into this list is the cube's kind, so the size check also guards the lookup in the
    // loop.
    const std::vector<uint8_t> levels = gf2().torusEnemy_Spowner->TorusLevel;
    ASSERT_EQ(levels.size(), 4u);
    for (int32_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        // Kinds 0 to 3 stand at z = -10, -5, 0 and 5, five units apart.
        game::EnemyController* cube = makeTorusCube(kind, {-10, 0, -10 + 5.0f * static_cast<float>(kind)});
        ASSERT_NE(cube, nullptr);
        ASSERT_TRUE(cube->torusDamage);
        runFrames(1);
        EXPECT_TRUE(cube->isActiveTorus);
        EXPECT_TRUE(cube->TorusHolder->activeSelf());
        EXPECT_EQ(ringOf(*cube).TorusLevel, levels[static_cast<size_t>(kind)]);
        EXPECT_FALSE(ringOf(*cube).isPlayer);
    }
}

TEST_F(HostileRingTest, EachRingWearsTheLookOfItsLevel) {
    startDarkSideRun();
    // Compares materials by address: four rings leave three entries only if both level 1 rings
    // share one material object. A copy per ring would give four.
    std::set<const engine::Material*> looks;
    for (int32_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        game::EnemyController* cube = makeTorusCube(kind, {-10, 0, -10 + 5.0f * static_cast<float>(kind)});
        ASSERT_NE(cube, nullptr);
        runFrames(2);
        auto* mesh = ringOf(*cube).gameObject().getComponent<engine::Renderer>();
        ASSERT_TRUE(mesh && mesh->material);
        EXPECT_EQ(mesh->material.target->name, "hostileRing" + std::to_string(ringOf(*cube).TorusLevel));
        looks.insert(mesh->material.target);
    }
    EXPECT_EQ(looks.size(), 3u) << "the shipped kinds carry levels 1, 1, 2 and 3";
}

// A ring breaks when its level is at most the torus's, unless isSpowner is set. Level 2 against
// torus 2 breaks the ring; level 3 against torus 1 breaks the torus; the breaker case has level 1
// against torus 3 and would lose without the flag.
TEST_F(HostileRingTest, TheWeakerOfRingAndTorusBreaksAnEqualRingBreaksAndABreakerRingNeverDoes) {
    struct Case {
        const char* name;
        uint8_t torusLevel;
        int32_t kind;  // the shipped spawner's kinds carry levels 1, 1, 2, 3
        bool breaker;  // a ring without a level (isSpowner)
        bool ringBreaks;
    };
    const Case cases[] = {
        {"weaker ring", 3, 2, false, true},
        {"equal ring", 2, 2, false, true},
        {"stronger ring", 1, 3, false, false},
        {"breaker ring against a strong torus", 3, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDarkSideRun();
        tapUi(kTorus2Right);
        ASSERT_TRUE(torus().isActive);
        // Set before the cube exists, so the first contact already compares against this level.
        torus().TorusLevel = c.torusLevel;
        auto* torusAnimator = gf2().TorusAnimator.get();
        ASSERT_NE(torusAnimator, nullptr);
        // Inside the long ring, not yet touching the player's figure.
        game::EnemyController* cube = makeTorusCube(c.kind, {2, 0, 0});
        ASSERT_NE(cube, nullptr);
        ringOf(*cube).isSpowner = c.breaker;
        runFrames(4);

        if (c.ringBreaks) {
            EXPECT_FALSE(cube->isActiveTorus) << "the cube can be tapped again";
            // A broken ring leaves the cube at the regular speed that its RandomValue picks from
            // the master table.
            EXPECT_EQ(cube->NavSpeed, game::Gf::master->EnemySpeed.at(static_cast<size_t>(cube->RandomValue)));
            EXPECT_EQ(ringAnimator(*cube).currentState(), "Torus_crash");
            EXPECT_GT(torus().PTValue, 6.0f) << "the torus burns on";
            EXPECT_FALSE(torus().isOnCrashEffect);
            runSeconds(0.5);
            EXPECT_FALSE(ringOf(*cube).gameObject().activeSelf()) << "the broken ring has gone";
        } else {
            EXPECT_TRUE(cube->isActiveTorus);
            EXPECT_LE(torus().PTValue, 0.5f);
            // With 0.5 lasting one second, the 0.01 of slack allows about 0.02 s of burning since
            // the last hold.
            EXPECT_GT(torus().PTValue, 0.49f) << "held at 0.5 on every physics step";
            EXPECT_TRUE(torus().isOnCrashEffect);
            EXPECT_EQ(torusAnimator->currentState(), "Torus_crash");
            // Twice as long as 0.5 lasts, so the torus can still be active only if contact keeps
            // renewing the value.
            runSeconds(2.0);
            EXPECT_TRUE(torus().isActive) << "the touching ring keeps the torus broken, not ended";
            // The ring leaves the torus: it burns out the 0.5 left in one second.
            engine::destroy(&cube->gameObject());
            // Checks at 0.9 s and 1.1 s bracket the expected end at one second.
            runSeconds(0.9);
            EXPECT_TRUE(torus().isActive);
            runSeconds(0.2);
            EXPECT_FALSE(torus().isActive);
            EXPECT_FALSE(torus().isOnCrashEffect);
            // The cube was destroyed above, so the sound count below must not read it.
            continue;
        }
        EXPECT_EQ(breakSoundsOf(*cube), 1) << "one break sound per ring";
    }
}

TEST_F(HostileRingTest, TheBreakSoundOfABreakingRingIsMadeOnceHoweverLongItTouches) {
    startDarkSideRun();
    tapUi(kTorus2Right);
    torus().TorusLevel = 1;
    // Level 3 against torus level 1: the ring survives and stays in contact for the whole second,
    // giving a repeated sound every chance to show.
    game::EnemyController* cube = makeTorusCube(3, {2, 0, 0});
    ASSERT_NE(cube, nullptr);
    runSeconds(1.0);
    EXPECT_TRUE(ringOf(*cube).isSoundPlayed);
    EXPECT_EQ(breakSoundsOf(*cube), 1);
}

TEST_F(HostileRingTest, ARingTouchingThePlayerKillsUnlessTheTorusBurns) {
    enum class Torus { Idle, Charging, Burning };
    struct Case {
        const char* name;
        Torus torusState;
        bool dies;
    };
    const Case cases[] = {
        {"idle", Torus::Idle, true},
        {"charging", Torus::Charging, true},
        {"burning", Torus::Burning, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDarkSideRun();
        if (c.torusState == Torus::Burning) tapUi(kTorus2Right);
        // Charge without the tap that lights the torus, which shows that a filled PTValue alone
        // does not protect.
        if (c.torusState == Torus::Charging) torus().PTValue = 5.0f;
        torus().TorusLevel = 1;  // below the level-3 ring, which therefore stays up
        takeDamageTo(100.0f);    // full health does not save the player
        ASSERT_FALSE(death().isDead);
        // Taken per case because the check is on the increase, whatever count earlier cases left.
        const int32_t loses = statistics().Loses;
        makeTorusCube(3, {0, 0, 0});
        // Several frames of contact, so a death counted on each touch would raise Loses by more
        // than one.
        runFrames(6);
        EXPECT_EQ(death().isDead, c.dies);
        if (c.dies) {
            EXPECT_EQ(health().Health, 0.0f);
            EXPECT_EQ(statistics().Loses, loses + 1) << "a ring that keeps touching ends the run once";
        } else {
            EXPECT_GT(health().Health, 95.0f) << "only the cube's own attack drains, and slowly";
        }
    }
}

}  // namespace
}  // namespace torustest
