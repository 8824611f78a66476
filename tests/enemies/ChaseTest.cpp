// Set-up and chase: the wave level picks the type, the type tables give the values, and every frame
// the cube walks the navigation mesh to its chase target, crawling while two cubes attack the player;
// an attacker drains the player's health for as long as it touches the ball.
#include <cmath>
#include <ostream>
#include <set>
#include <vector>

#include "CubeFixture.h"
#include "platform/render/Renderer.h"
#include "platform/render/WorldLabel.h"

namespace enemytest {
namespace {

using Chase = CubeFixture;

// One wave level and the types it may bring. The check runs both ways: a type outside the set
// fails at once, and a member that forty cubes never show fails at the end.
struct TypeCase {
    int32_t round;
    std::set<int32_t> types;  // exactly the types this level brings
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TypeCase; failure messages then name the round instead of dumping bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << "Round " << c.round; }

class TypeByRound : public CubeFixture, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeByRound, BringsExactlyItsTypesWithTheirTableValues) {
    std::set<int32_t> seen;
    for (int i = 0; i < 40; ++i) {
        // The x positions run from -7 to 7 in steps of 2 and repeat after eight cubes: i = 3 gives
        // -1, and i = 8 is back at -7.
        game::EnemyController* cube = spawnCube({static_cast<float>(i % 8) * 2 - 7, 0, 8}, GetParam().round);
        ASSERT_TRUE(cube);
        const int32_t t = cube->RandomValue;
        seen.insert(t);
        // Stops the test before an unexpected type is used as an index; a negative one would turn
        // into a huge size_t below.
        ASSERT_TRUE(GetParam().types.count(t)) << "type " << t;
        const auto ti = static_cast<size_t>(t);
        EXPECT_EQ(cube->Health, static_cast<float>(gf->EnemyHealth[ti]));
        EXPECT_EQ(cube->DestroyPoint, gf->EnemyDestroyPoint[ti]);
        EXPECT_EQ(cube->enemyDamage->DamegeSpeed, static_cast<float>(gf->EnemyDamegeSpeed[ti]));
        EXPECT_TRUE(cube->enemyDamage->skinnedMeshRenderer->material == gf->EnemyMaterial[ti]);
        EXPECT_EQ(cube->HealthText[0]->text, std::to_string(gf->EnemyHealth[ti]));
        const bool black = t == 18 || t == 19;
        // Comparing two booleans checks both directions: types 18 and 19 must have this colour,
        // and the others must not.
        EXPECT_EQ(cube->HealthText[0]->color == cube->Black_500_color, black) << "type " << t;
        // The limit is inclusive: a table health of 24 already makes a dark cube, 23 does not.
        EXPECT_EQ(cube->isDarkCube, gf->EnemyHealth[ti] >= 24);
        engine::destroy(&cube->gameObject());
    }
    EXPECT_EQ(seen, GetParam().types);
}

// Levels on both sides of each change are covered: 1 against 2, 10 against 11, and 19 against 20,
// where the set of nine types shrinks to type 19 alone.
INSTANTIATE_TEST_SUITE_P(Levels, TypeByRound,
                         ::testing::Values(TypeCase{1, {0}}, TypeCase{2, {0, 1, 2}}, TypeCase{3, {0, 1, 2}},
                                           TypeCase{10, {10}}, TypeCase{11, {10, 11}}, TypeCase{12, {10, 11}},
                                           TypeCase{19, {10, 11, 12, 13, 14, 15, 16, 17, 18}},
                                           TypeCase{20, {19}}, TypeCase{25, {19}}));

TEST_F(Chase, EveryCubeCountsInAndOnlyTheShowStaysUnlisted) {
    const int32_t before = gf->CurrentActiveEnemies;
    game::EnemyController* cube = spawnCube({-4, 0, 8}, 1);
    // The third argument replaces the default gf->SpownEnemy template. This cube raises the active
    // count but must not enter gf->Enemies, hence two counted and one listed.
    game::EnemyController* assister = spawnCube({4, 0, 8}, 1, gf->Dark_500_ShowG);
    ASSERT_TRUE(cube && assister);
    EXPECT_EQ(gf->CurrentActiveEnemies, before + 2);
    ASSERT_EQ(gf->Enemies.size(), 1u);
    EXPECT_EQ(gf->Enemies[0].get(), cube);
}

TEST_F(Chase, AQuickKillWalksAtARandomWholeSpeedUnlessTheSpeedIsFixed) {
    // Must be set before the cubes spawn, because spawnCube runs the frame in which they take
    // their speed.
    stats->PlayerDamage = 5;  // type 10 (health 20) goes in four taps, type 0 (health 2) in one
    std::set<float> quick;
    for (int i = 0; i < 40; ++i) {
        game::EnemyController* cube = spawnCube({0, 0, 8}, 1);
        ASSERT_TRUE(cube);
        quick.insert(cube->NavSpeed);
        engine::destroy(&cube->gameObject());
    }
    // Exact float comparison is sound here because small whole numbers have exact float values.
    // Forty cubes have to produce each of the five speeds at least once.
    EXPECT_EQ(quick, (std::set<float>{3, 4, 5, 6, 7}));
    game::EnemyController* slow = spawnCube({0, 0, 8}, 10);
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->isRandomSpeedInt, 10.0f);
    EXPECT_EQ(slow->NavSpeed, gf->EnemySpeed[10]);
}

// The chase target the cube's FollowInt names.
engine::GameObject* chosenTarget(const game::EnemyController& cube) {
    // 1 and 2 pick the side targets; 0, like any other value, falls through to the player itself.
    switch (cube.followInt()) {
        case 1: return cube.TargetR.get();
        case 2: return cube.TargetL.get();
        default: return cube.Target.get();
    }
}

TEST_F(Chase, EachCubeHeadsForTheTargetItChoseBesideThePlayer) {
    ASSERT_TRUE(gf2->PlayerRight && gf2->PlayerLeft);
    std::set<int32_t> choices;
    for (int i = 0; i < 12; ++i) {
        game::EnemyController* cube = spawnCube({static_cast<float>(i) * 2 - 11, 0, 10}, 10);
        ASSERT_TRUE(cube);
        EXPECT_EQ(cube->Target.get(), player);
        EXPECT_EQ(cube->TargetR.get(), gf2->PlayerRight.get());
        EXPECT_EQ(cube->TargetL.get(), gf2->PlayerLeft.get());
        choices.insert(cube->followInt());
        const engine::Vec3 goal = chosenTarget(*cube)->transform().position();
        // The destination is already there after the single frame that spawnCube runs, so a cube
        // does not idle before its chase.
        ASSERT_TRUE(cube->Nav->hasDestination());
        EXPECT_LT(engine::Vec3::distance(cube->Nav->destination(), goal), 1e-3f);
    }
    EXPECT_EQ(choices, (std::set<int32_t>{0, 1, 2}));
    // The side targets keep beside the ball whatever it does; they stand level with it, 1.5 apart.
    const engine::Vec3 p = player->transform().position();
    // The difference is signed, so this also catches swapped sides: right lies towards +x and left
    // towards -x.
    EXPECT_NEAR(gf2->PlayerRight->transform().position().x - p.x, 1.5f, 1e-3f);
    EXPECT_NEAR(gf2->PlayerLeft->transform().position().x - p.x, -1.5f, 1e-3f);
}

TEST_F(Chase, ACrowdChasingThreeMovingTargetsLooksEachUpOnceAFrame) {
    // The ball rolls, so the player and the two side targets move every frame.
    auto* ball = player->getComponent<engine::RollingBody>();
    ASSERT_TRUE(ball);
    std::set<int32_t> choices;
    for (int i = 0; i < 30; ++i) {
        // Three rows of ten: i = 23 stands at x = -3, z = 12.
        game::EnemyController* cube = spawnCube({static_cast<float>(i % 10) * 2 - 9, 0, 8.0f + static_cast<float>(i / 10) * 2}, 10);
        ASSERT_TRUE(cube);
        choices.insert(cube->followInt());
    }
    // All three targets must be in use, or the limits on the lookups below would say little about
    // sharing.
    ASSERT_EQ(choices, (std::set<int32_t>{0, 1, 2}));
    ball->setMove({1, 0, 0});
    runFrames(30);
    // The counter keeps running, so only the difference across the measured frames counts; the
    // thirty frames before it get the ball rolling.
    const int64_t before = systems().nav.destinationLookups();
    constexpr int kFrames = 60;
    runFrames(kFrames);
    const int64_t lookups = systems().nav.destinationLookups() - before;
    EXPECT_GT(lookups, kFrames) << "the targets moved, so they were looked up again";
    // At most 180 lookups in 60 frames, whereas thirty cubes each asking for themselves every
    // frame would make 1800.
    EXPECT_LE(lookups, 3 * kFrames) << "one lookup per target and frame, shared by the cubes chasing it";
}

TEST_F(Chase, ACubeWalksTheMeshToItsTargetAtItsTableSpeed) {
    game::EnemyController* cube = nullptr;
    // A cube that goes for a side target walks all the way: the ball is never in its way.
    for (int i = 0; i < 20 && !cube; ++i) {
        cube = spawnCube({0, 0, 13}, 10);
        ASSERT_TRUE(cube);
        if (cube->followInt() == 0) {
            engine::destroy(&cube->gameObject());
            // Clearing the pointer keeps the loop going and avoids holding a destroyed cube; if
            // all twenty tries choose the player, the assertion after the loop fails.
            cube = nullptr;
        }
    }
    ASSERT_TRUE(cube);
    const float speed = gf->EnemySpeed[10];
    ASSERT_EQ(cube->NavSpeed, speed);
    runSeconds(1.0);  // up to speed
    const engine::Vec3 a = cube->transform().position();
    runSeconds(1.0);
    const engine::Vec3 b = cube->transform().position();
    // Over one second the distance covered equals the speed. It is measured in a straight line, so
    // a detour within that second would shorten it.
    EXPECT_NEAR(engine::Vec3::distance(a, b), speed, speed * 0.05f);
    runSeconds(4.0);
    const engine::Vec3 goal = chosenTarget(*cube)->transform().position();
    const engine::Vec3 end = cube->transform().position();
    // Height is left out, since the cube's feet stay at 0 whatever the height of its target.
    EXPECT_LT(std::hypot(end.x - goal.x, end.z - goal.z), 0.2f);
    EXPECT_EQ(end.y, 0.0f) << "the agent keeps the cube's feet on the floor";
}

TEST_F(Chase, ACubeBeyondItsInteractDistanceKeepsItsLastDestination) {
    game::EnemyController* cube = spawnCube({0, 0, 10}, 10);
    ASSERT_TRUE(cube);
    ASSERT_TRUE(cube->Nav->hasDestination());
    const engine::Vec3 last = cube->Nav->destination();
    cube->interactDistance = 1.0f;
    // Puts the ball roughly 20 units from the cube, far beyond the interact distance of 1, so ten
    // frames of walking cannot bring it back in range.
    player->getComponent<engine::RollingBody>()->teleport({-8, 0.5f, -8});
    runFrames(10);
    EXPECT_EQ(cube->Nav->destination(), last);
}

TEST_F(Chase, TwoAttackersSlowEveryCubeToACrawlUntilOneDies) {
    game::EnemyController* a = spawnCube({-3, 0, 3}, 10);
    game::EnemyController* b = spawnCube({3, 0, 3}, 10);
    game::EnemyController* walker = spawnCube({0, 0, 14}, 10);
    ASSERT_TRUE(a && b && walker);
    walker->interactDistance = 0.0f;  // steers nowhere new: it walks on to where it was sent
    walker->Nav->setDestination({0, 0, -14});
    runSeconds(1.0);
    EXPECT_EQ(walker->Nav->speed(), walker->NavSpeed);

    putOnPlayer(*a);
    putOnPlayer(*b);
    runFrames(2);
    ASSERT_EQ(gf->AttackersNumber, 2);
    ASSERT_TRUE(a->enemyDamage->isAttacking && b->enemyDamage->isAttacking);
    // The crawl applies to the attackers as well as to the walker, which touches nothing.
    for (game::EnemyController* c : {a, b, walker}) EXPECT_EQ(c->Nav->speed(), 0.1f);
    runSeconds(0.5);  // the walker brakes
    const engine::Vec3 before = walker->transform().position();
    runSeconds(1.0);
    // A crawl of 0.1 units per second for one second gives 0.1 units.
    EXPECT_NEAR(engine::Vec3::distance(before, walker->transform().position()), 0.1f, 0.02f);

    a->Health = 0;
    // The tap on a cube with no health left ends its attack at once, without a frame in between;
    // the walker's speed follows on the next frame.
    a->enemyDamage->OnTap();
    EXPECT_EQ(gf->AttackersNumber, 1);
    runFrames(1);
    EXPECT_EQ(walker->Nav->speed(), walker->NavSpeed);
}

struct DrainCase {
    int attackers;
    int32_t round;
};
void PrintTo(const DrainCase& c, std::ostream* os) { *os << c.attackers << " attackers of Round " << c.round; }

class Drain : public CubeFixture, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(Drain, EachAttackerTakesItsDamegeSpeedPerSecondOfContact) {
    std::vector<game::EnemyController*> cubes;
    for (int i = 0; i < GetParam().attackers; ++i) {
        game::EnemyController* c = spawnCube({static_cast<float>(i) * 3 - 3, 0, 4}, GetParam().round);
        ASSERT_TRUE(c);
        cubes.push_back(c);
    }
    // Done only after all cubes exist: spawnCube runs a frame, so a cube placed earlier would
    // start attacking while the rest are still being set up.
    for (game::EnemyController* c : cubes) putOnPlayer(*c);
    runFrames(2);
    ASSERT_EQ(gf->AttackersNumber, GetParam().attackers);
    float perSecond = 0;
    for (game::EnemyController* c : cubes) {
        perSecond += c->enemyDamage->DamegeSpeed;
        EXPECT_EQ(c->Nav->stoppingDistance(), 5.0f);
    }
    // Set after contact is established, so what was drained in the frames before does not enter
    // the measurement.
    health->Health = 50.0f;
    runSeconds(1.0);
    const float step = engine().config().physicsStepSeconds;
    // Allows one physics step of drain either way, as the second need not line up with the steps.
    // With a drain of 10 and a step of 0.02, that would be 0.2.
    EXPECT_NEAR(50.0f - health->Health, perSecond, perSecond * step + 1e-3f);

    // Leaving the ball ends the attack, and the drain with it.
    for (game::EnemyController* c : cubes) c->Nav->warp({c->transform().position().x, 0, 10});
    runFrames(2);
    EXPECT_EQ(gf->AttackersNumber, 0);
    // The stopping distance goes from 5 while attacking back to 3.3 once contact ends.
    for (game::EnemyController* c : cubes) EXPECT_EQ(c->Nav->stoppingDistance(), 3.3f);
    const float after = health->Health;
    runFrames(30);
    EXPECT_EQ(health->Health, after);
}

// The three-cube case checks that drains add up, and the two single cubes check different table
// values.
INSTANTIATE_TEST_SUITE_P(Attackers, Drain,
                         ::testing::Values(DrainCase{1, 1}, DrainCase{1, 10}, DrainCase{2, 10}, DrainCase{3, 20}));

TEST_F(Chase, TheBombGoingOffDrainsNothing) {
    game::EnemyController* c = spawnCube({0, 0, 4}, 10);
    ASSERT_TRUE(c);
    putOnPlayer(*c);
    runFrames(2);
    // Switched on once the attack is under way, so the attacker is already counted and only the
    // drain has to stop.
    stats->isBombing = true;
    health->Health = 50.0f;
    runSeconds(1.0);
    EXPECT_EQ(health->Health, 50.0f);
    EXPECT_EQ(gf->AttackersNumber, 1) << "the touch still counts";
}

}  // namespace
}  // namespace enemytest
