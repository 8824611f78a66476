// Taps and death: a tap at a cube's screen position takes the player's tap damage off it and charges
// the perfect torus; at zero health the death branch counts the cube out, scores it, counts the kill,
// drops an item two seconds of real time later and removes the cube after DestroyTime of game time.
#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "CubeFixture.h"
#include "core/PrefKeys.h"
#include "enemies/NewTorusDamage.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "flow/StatisticsCounter.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/render/WorldLabel.h"
#include "player/PickUp.h"
#include "services/ZuboAdsManager.h"
#include "torus/PefectTorus.h"

namespace enemytest {
namespace {

// Cubes are killed here by two routes: tapOn sends a tap through the input at the cube's screen
// position, while setting Health to 0 and calling OnTap directly reaches the death branch without
// the tap damage, as the bomb does. Score, kills and active cubes are running totals of the loaded
// scene, so tests read them just before the act and compare the difference. Tests that need a cube
// to stay put switch its agent off after spawnCube has run its first frame. Checks of timed
// effects stop shortly before and shortly after the moment, with real time and game time told
// apart by the time scale.
class Taps : public CubeFixture {
protected:
    // Both getters read the reference afresh and may return null, so tests assert on the result
    // before relying on it.
    game::DeathController* death() { return gf->deathController.get(); }
    game::PefectTorus* torus() { return gf2->pefectTorus.get(); }
};

// One row is one tap on a fresh cube. The round fixes the starting health: 20 at Round 10 and 80
// at Round 20, so damage 7 on the latter leaves 73.
struct TapCase {
    int32_t damage;
    int32_t round;
    float healthAfter;  // after one tap
    bool dies;
};
// GoogleTest finds this by its name and prints it for a failing row instead of the raw bytes of
// the struct.
void PrintTo(const TapCase& c, std::ostream* os) { *os << "damage " << c.damage << " on Round " << c.round; }

class TapDamage : public Taps, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapDamage, ATapAtTheCubeTakesTheTapDamageAndChargesTheTorus) {
    ASSERT_TRUE(torus());
    torus()->Decrease_Speed = 0.0f;  // no drain between tap and check: the charge reads exactly
    stats->PlayerDamage = GetParam().damage;
    game::EnemyController* cube = spawnCube({0, 0, 2}, GetParam().round);
    ASSERT_TRUE(cube);
    cube->Nav->setEnabled(false);  // stands where it is tapped
    // Read before the tap, because the tap itself lowers this value on the cube.
    const float charge = cube->enemyDamage->TorusIncreseValue;
    EXPECT_EQ(charge, gf->TorusIncreseValue);
    const float ptBefore = torus()->PTValue;

    tapOn(*cube);

    EXPECT_EQ(cube->Health, GetParam().healthAfter);
    // A dead cube is expected to show a plain 0, while a living one shows its health as healthText
    // formats it.
    EXPECT_EQ(cube->HealthText[0]->text, GetParam().dies ? "0" : game::healthText(GetParam().healthAfter));
    EXPECT_EQ(cube->enemyDamage->isDead, GetParam().dies);
    // The tap pays the full charge first and only then divides the cube's own charge by 1.3. A
    // cube worth 1.3 pays 1.3 on this tap and would pay 1.0 on the next, so repeated taps on one
    // cube bring less and less.
    EXPECT_FLOAT_EQ(torus()->PTValue, ptBefore + charge);
    EXPECT_FLOAT_EQ(cube->enemyDamage->TorusIncreseValue, charge / 1.3f);
    EXPECT_EQ(cube->enemyDamage->animator->currentState(), GetParam().dies ? "Death" : "Damage");
}

// Damage 20 meets the 20 health exactly and 25 goes past it. Both must end at 0, which shows that
// health is clamped and does not drop to -5.
INSTANTIATE_TEST_SUITE_P(Taps, TapDamage,
                         ::testing::Values(TapCase{1, 10, 19, false}, TapCase{3, 10, 17, false},
                                           TapCase{7, 20, 73, false}, TapCase{20, 10, 0, true},
                                           TapCase{25, 10, 0, true}));

TEST_F(Taps, WhileTheTorusIsUpATapAddsAFixedChargeAndAHitSound) {
    game::EnemyController* cube = spawnCube({0, 0, 2}, 10);
    ASSERT_TRUE(cube && torus());
    cube->Nav->setEnabled(false);
    torus()->Decrease_Speed = 0.0f;  // no drain between tap and check: the charge reads exactly
    // This flag selects the other charging rule: a flat 0.02 for the tap, so 5.0 becomes 5.02
    // whatever the cube's own charge is.
    torus()->isActive = true;
    torus()->PTValue = 5.0f;
    const float charge = cube->enemyDamage->TorusIncreseValue;
    tapOn(*cube);
    EXPECT_FLOAT_EQ(torus()->PTValue, 5.02f);
    EXPECT_EQ(cube->enemyDamage->TorusIncreseValue, charge) << "the falling charge is kept for later";
    ASSERT_NE(cube->gameObject().child("CubeHitSound"), nullptr);
    EXPECT_TRUE(cube->gameObject().child("CubeHitSound")->getComponent<engine::SoundSource>()->isPlaying());

    // isActive is still set, so this shows that the crash flag wins over it.
    torus()->isOnCrashEffect = true;
    tapOn(*cube);
    EXPECT_FLOAT_EQ(torus()->PTValue, 5.02f) << "a broken torus takes no charge";
}

TEST_F(Taps, ShownPanelsAndARaisedRingStopTheDamage) {
    game::EnemyController* cube = spawnCube({0, 0, 2}, 10);
    ASSERT_TRUE(cube && death() && death()->Canvas);
    cube->Nav->setEnabled(false);
    death()->Canvas->setActive(true);
    // OnTap is called directly so that the refusal comes from the method itself and not from a
    // panel catching the touch on the screen.
    cube->enemyDamage->OnTap();
    EXPECT_EQ(cube->Health, 20.0f);
    death()->Canvas->setActive(false);
    cube->isActiveTorus = true;
    // With health at 0 the call would go straight to the death branch, so only the ring flag can
    // hold it back. The same call kills the cube once the flag is cleared below.
    cube->Health = 0.0f;
    cube->enemyDamage->OnTap();
    EXPECT_FALSE(cube->enemyDamage->isDead) << "a cube behind its own ring ignores even the bomb";
    cube->isActiveTorus = false;
    cube->enemyDamage->OnTap();
    EXPECT_TRUE(cube->enemyDamage->isDead);
}

TEST_F(Taps, TheDeathBranchCountsScoresAndRemovesTheCubeOnItsClocks) {
    game::StatisticsCounter* statistics = gf->statisticsCounter.get();
    ASSERT_TRUE(statistics && death());
    // More than the 20 health of a Round 10 cube, so a single tap is enough to kill.
    stats->PlayerDamage = 30;
    game::EnemyController* cube = spawnCube({0, 0, 6}, 10);
    ASSERT_TRUE(cube);
    // The cube must be attacking when it dies, to show that death ends the attack and takes it out
    // of AttackersNumber. Its agent stays on here, since death is expected to switch it off.
    putOnPlayer(*cube);
    runFrames(2);
    ASSERT_TRUE(cube->enemyDamage->isAttacking);
    ASSERT_EQ(gf->AttackersNumber, 1);
    const int32_t active = gf->CurrentActiveEnemies;
    const int32_t score = death()->Score;
    // The counts have to be loaded before index 10 can be read as the starting value.
    statistics->ensureLoaded();
    ASSERT_GT(statistics->EnemiesDestroyTimes.size(), 10u);
    const int32_t kills = statistics->EnemiesDestroyTimes[10];
    // These references turn false once their object is destroyed, so they can be tested after the
    // removal, when a raw pointer would dangle. They are taken before the tap because the ticker
    // is already gone right after it.
    engine::Ref<engine::GameObject> ticker = &cube->enemyDamage->newTorusDamage->gameObject();
    engine::Ref<engine::GameObject> object = &cube->gameObject();
    engine::Ref<game::EnemyController> ref = cube;

    tapOn(*cube);

    game::EnemyDamage& d = *cube->enemyDamage;
    EXPECT_TRUE(d.isDead);
    EXPECT_FALSE(d.isAttacking);
    EXPECT_EQ(gf->AttackersNumber, 0);
    EXPECT_EQ(gf->CurrentActiveEnemies, active - 1);
    EXPECT_EQ(death()->Score, score + gf->EnemyDestroyPoint[10]);
    EXPECT_EQ(statistics->EnemiesDestroyTimes[10], kills + 1);
    EXPECT_EQ(engine().prefs().getInt("Statistics Data_1 10", -1), kills + 1) << "saved at once";
    EXPECT_EQ(cube->Health, 0.0f);
    EXPECT_EQ(cube->HealthText[0]->text, "0");
    EXPECT_FALSE(cube->Nav->enabled());
    EXPECT_EQ(d.animator->currentState(), "Death");
    EXPECT_FALSE(ticker) << "the ticker goes at once";
    engine::GameObject* sound = cube->gameObject().child("CubeDestroySound");
    ASSERT_NE(sound, nullptr) << "the destruction sound plays on the cube";
    EXPECT_TRUE(sound->getComponent<engine::SoundSource>()->isPlaying());

    // Paused, the drop still comes after 2 s of real time; the removal waits for game time.
    engine::setTimeScale(0.0f);
    // 1.9 s and then 0.2 s more put the two checks at 1.9 and 2.1 s, on either side of the 2 s
    // mark.
    runSeconds(1.9);
    EXPECT_EQ(std::count(gf->Enemies.begin(), gf->Enemies.end(), ref), 1) << "listed until the drop";
    runSeconds(0.2);
    EXPECT_EQ(std::count(gf->Enemies.begin(), gf->Enemies.end(), ref), 0);
    runSeconds(5.0);
    EXPECT_TRUE(object) << "a paused game does not bring the removal closer";
    engine::setTimeScale(1.0f);
    // The 7.1 s spent paused count for nothing, so the full DestroyTime is still to run. The
    // checks fall 0.1 s before and 0.1 s after it.
    runSeconds(cube->DestroyTime - 0.1);
    EXPECT_TRUE(object);
    runSeconds(0.2);
    EXPECT_FALSE(object) << "gone DestroyTime seconds of game time after its death";
}

TEST_F(Taps, ASecondTapOnADeadCubeDoesNothing) {
    stats->PlayerDamage = 30;
    game::EnemyController* cube = spawnCube({0, 0, 2}, 10);
    ASSERT_TRUE(cube);
    cube->Nav->setEnabled(false);
    tapOn(*cube);
    ASSERT_TRUE(cube->enemyDamage->isDead);
    const int32_t active = gf->CurrentActiveEnemies;
    const int32_t score = death()->Score;
    const int32_t kills = gf->statisticsCounter->EnemiesDestroyTimes[10];
    // Taken after the first death, whose pending drop is already among the sequences. A second
    // drop would raise the count by one.
    const size_t sequences = scene().sequenceCount();

    tapOn(*cube);          // a finger on the dying cube
    cube->enemyDamage->OnTap();  // and the bomb's sweep, which finds it still listed

    EXPECT_EQ(gf->CurrentActiveEnemies, active);
    EXPECT_EQ(death()->Score, score);
    EXPECT_EQ(gf->statisticsCounter->EnemiesDestroyTimes[10], kills);
    EXPECT_EQ(scene().sequenceCount(), sequences) << "no second drop";
}

TEST_F(Taps, KillsScoreTheBombPointsDuringTheBombAndNothingDuringAnInterstitial) {
    ASSERT_TRUE(death() && gf->zuboAdsManager);
    game::EnemyController* a = spawnCube({-2, 0, 2}, 10);
    game::EnemyController* b = spawnCube({2, 0, 2}, 10);
    ASSERT_TRUE(a && b);
    const int32_t score = death()->Score;
    stats->isBombing = true;
    a->Health = 0;
    a->enemyDamage->OnTap();
    EXPECT_EQ(death()->Score, score + death()->DestroyCubesByBombPoint);
    stats->isBombing = false;
    // No frame may run between this flag and the OnTap below: within two frames an interstitial
    // clears the arena, and the cube would be gone before it could be killed.
    gf->zuboAdsManager->isinterstitialAd = true;
    b->Health = 0;
    b->enemyDamage->OnTap();
    EXPECT_EQ(death()->Score, score + death()->DestroyCubesByBombPoint);
}

TEST_F(Taps, AnInterstitialClearsTheArenaAndFreesTheCap) {
    ASSERT_TRUE(gf->zuboAdsManager);
    // Held as references because the cubes are destroyed by the frames below and are then only
    // asked whether they still exist.
    std::vector<engine::Ref<engine::GameObject>> cubes;
    for (int i = 0; i < 3; ++i) cubes.emplace_back(&spawnCube({static_cast<float>(i) * 3, 0, 8}, 10)->gameObject());
    const int32_t active = gf->CurrentActiveEnemies;
    gf->zuboAdsManager->isinterstitialAd = true;
    runFrames(2);
    for (const auto& c : cubes) EXPECT_FALSE(c);
    EXPECT_TRUE(gf->Enemies.empty());
    EXPECT_EQ(gf->CurrentActiveEnemies, active - 3);
}

// --- drops ---

struct DropCase {
    // Each row sets up one situation and states the range of the draw and which draws should leave
    // an item. The name also becomes the test's name.
    const char* name;
    int32_t round;
    bool assister;
    bool afterBomb;
    float playerHealth;
    int firstAidLying;
    int32_t drawBound;     // draws come from 0 to this, exclusive
    int firstAidDraws;     // how many draw values give first aid under the first-aid rule
    bool firstAidAllowed;  // the first-aid rule lets an item through
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class Drops : public Taps, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drops, TheDrawDecidesTheDropTwoSecondsAfterDeath) {
    const DropCase& c = GetParam();
    // Stand-ins for the coin and first-aid items: small templates whose roots can be counted.
    gf->SpownObjects = {templateNamed("spawnPoint"), templateNamed("cubeHitSound")};
    const engine::TemplateRef tpl = c.assister ? gf->Dark_500_ShowG : gf->SpownEnemy;
    stats->AfterBombEffect = c.afterBomb;
    dc->AfterBombRound = c.round;
    std::vector<engine::GameObject*> lying;
    // Fills the list of lying first-aid items up to the wanted number, as the first-aid rule
    // depends on how many are there.
    for (int i = 0; i < c.firstAidLying; ++i) {
        engine::GameObject* o = scene().createObject("Aid");
        scene().activate(*o);
        gf->FirstAid.emplace_back(o->addComponent<game::PickUp>());
    }

    std::vector<game::EnemyController*> cubes;
    // 17 by 17 gives 289 cubes, two units apart from -16 to 16 on both axes, enough for the spread
    // of the draws to be judged.
    for (int x = 0; x < 17; ++x)
        for (int z = 0; z < 17; ++z) {
            dc->Round = c.round;
            engine::GameObject* o = scene().instantiate(tpl, {x * 2.0f - 16, 0, z * 2.0f - 16}, engine::Quat{});
            cubes.push_back(o->getComponent<game::EnemyController>());
        }
    // One frame sets up all the cubes together, before their agents are switched off and their
    // health is set.
    runFrames(1);
    for (game::EnemyController* cube : cubes) {
        cube->Nav->setEnabled(false);
        // -1 marks a cube that has not drawn yet. It must still be there at 1.9 s and be replaced
        // by a real draw at 2.1 s.
        cube->enemyDamage->SpownInt = -1;
        cube->Health = 0;
        cube->enemyDamage->OnTap();
    }
    health->Health = c.playerHealth;  // after the deaths: the bar would end the run at 0
    runSeconds(1.9);
    EXPECT_EQ(countRoots("SpawnPoint") + countRoots("CubeHitSound"), 0) << "nothing before 2 s";
    for (game::EnemyController* cube : cubes) EXPECT_EQ(cube->enemyDamage->SpownInt, -1);
    runSeconds(0.2);

    std::map<int32_t, int> draws;
    for (game::EnemyController* cube : cubes) {
        const int32_t n = cube->enemyDamage->SpownInt;
        ASSERT_GE(n, 0);
        ASSERT_LT(n, c.drawBound);
        ++draws[n];
    }
    EXPECT_EQ(static_cast<int32_t>(draws.size()), c.drawBound) << "every number comes up";
    // With 20 numbers, 289 cubes give 14.45 each, so counts from 6 to 26 pass. The wide band
    // allows for chance while still catching a badly skewed draw.
    const double expected = static_cast<double>(cubes.size()) / c.drawBound;
    for (const auto& [n, count] : draws) {
        EXPECT_GT(count, expected * 0.4) << n;
        EXPECT_LT(count, expected * 1.8) << n;
    }
    // A 0 gives first aid in every row. Rows with more than one such draw add 3, 4 and 5, which is
    // 4 numbers of 20, or about 58 of the 289 cubes. The lookups can insert missing keys, so they
    // come after the check on the map's size.
    const int firstAidDrawn = draws[0] + (c.firstAidDraws > 1 ? draws[3] + draws[4] + draws[5] : 0);
    EXPECT_EQ(countRoots("CubeHitSound"), draws[1]) << "a coin on every 1";
    EXPECT_EQ(countRoots("SpawnPoint"), c.firstAidAllowed ? firstAidDrawn : 0);
}

// The last two rows pin the limit on lying first aid: four still let another through, five do not.
// Full health blocks it as well, even with the wider after-bomb odds, while coins are expected in
// every row.
INSTANTIATE_TEST_SUITE_P(
    Odds, Drops,
    ::testing::Values(DropCase{"ordinary", 10, false, false, 50, 0, 20, 1, true},
                      DropCase{"dark", 20, false, false, 50, 0, 15, 1, true},
                      DropCase{"assister", 10, true, false, 50, 0, 2, 1, true},
                      DropCase{"afterBomb", 10, false, true, 50, 0, 20, 4, true},
                      DropCase{"fullHealth", 10, false, true, 100, 0, 20, 4, false},
                      DropCase{"fiveAidsLying", 10, false, false, 50, 5, 20, 1, false},
                      DropCase{"fourAidsLying", 10, false, false, 50, 4, 20, 1, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A player whose stored upgrades make them strong: the start button starts their run at the wave level
// of the strong, with the spawner on, as the shipped start does.
class TapsInAStrongRun : public CubeFixture {
protected:
    // The base SetUp loads the scene and reads startByTap_, so the stored upgrades and the flag
    // must be in place before it is called.
    void SetUp() override {
        engine().prefs().setInt(game::prefkeys::kPlayerDamage, 15);
        engine().prefs().setFloat(game::prefkeys::kMaxStartHealth, 100);
        startByTap_ = true;
        CubeFixture::SetUp();
    }
};

// A cube the spawner made on one frame is set up before a tap on the very next frame reaches it: the tap
// meets the cube's own type, health and score, not the class defaults.
TEST_F(TapsInAStrongRun, ATapOnTheFrameAfterASpawnTickMeetsACubeThatIsSetUp) {
    ASSERT_EQ(dc->Round, 10) << "the start of a strong run";
    game::SpownController* spawner = gf2->spownController.get();
    ASSERT_TRUE(spawner);
    ASSERT_TRUE(spawner->enabled()) << "the start turned the waves on";
    stats->PlayerDamage = 3;  // a tap weak enough for every cube type of the wave to outlive it
    const int64_t before = engine().instantiatedWithTag("Enemy");
    int frames = 0;
    // Stops on the first frame that adds a cube, which leaves the new cubes not yet started. The
    // limit is 1200 frames, 20 s at 60 frames a second.
    while (engine().instantiatedWithTag("Enemy") == before && frames < 60 * 20) {
        runFrames(1);
        ++frames;
    }
    ASSERT_GT(engine().instantiatedWithTag("Enemy"), before) << "no spawn tick in 20 s";

    // The cubes of this tick, not yet past a frame of their own.
    game::EnemyController* cube = nullptr;
    for (const auto& o : scene().objects()) {
        auto* c = o->getComponent<game::EnemyController>();
        // Skips cubes that have already had their first frame, since those would not show whether
        // setup comes before the tap.
        if (!c || o->isDestroyed() || c->hasStarted()) continue;
        engine::Vec2 screen;
        const engine::Vec3 body = c->transform().position() + engine::Vec3{0, 0.5f, 0};
        // The cube must be on the screen with no UI element over that point, or the tap would not
        // reach it. With several candidates the last one is kept.
        if (input().worldToScreen(scene(), body, screen) && !input().uiElementAt(scene(), screen)) cube = c;
    }
    ASSERT_TRUE(cube) << "no new cube in sight";
    engine::Ref<game::EnemyController> ref = cube;
    const engine::Vec3 at = cube->transform().position() + engine::Vec3{0, 0.5f, 0};
    // Read while the new cube is still uncounted. The check at the end asks for at least one more,
    // because other cubes of the same tick may be counted in along with it.
    const int32_t counted = gf->CurrentActiveEnemies;

    tapWorld(at);

    ASSERT_TRUE(ref);
    // Read only after the tap, as the type is known once the cube has been set up. The range
    // checks guard the table lookups below.
    const int32_t type = cube->RandomValue;
    ASSERT_GE(type, 0);
    ASSERT_LT(static_cast<size_t>(type), gf->EnemyHealth.size());
    EXPECT_GT(type, 0) << "Round 10 brings no cube of type 0";
    EXPECT_FALSE(cube->enemyDamage->isDead) << "a cube of its type outlives one tap of 3";
    EXPECT_EQ(cube->Health, static_cast<float>(gf->EnemyHealth[static_cast<size_t>(type)] - 3));
    EXPECT_EQ(cube->DestroyPoint, gf->EnemyDestroyPoint[static_cast<size_t>(type)]);
    EXPECT_GE(gf->CurrentActiveEnemies, counted + 1) << "counted in before the tap";
}

}  // namespace
}  // namespace enemytest
