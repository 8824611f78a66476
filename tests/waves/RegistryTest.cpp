// The registries: one master each per scene, taken over quietly by a reloaded scene; the switch to the
// dark-cubes side; and the short spawning break, which runs on game time.
#include <ostream>
#include <string>

#include "ArenaFixture.h"
#include "platform/log/Log.h"
#include "platform/scene/FieldAccess.h"
#include "torus/TorusCharger.h"

namespace wavetest {
namespace {

// The warnings are counted by this text, so rewording the message in the registries would make the
// checks for zero pass without proving anything.
constexpr const char* kSecondInstance = "More than one instance found";

// The count runs on from call to call: a test that has read 2 expects 2 again when nothing new was
// logged.
int secondInstanceWarnings() { return engine::log::count(engine::log::Level::Warning, kSecondInstance); }

using Registries = ArenaFixture;

TEST_F(Registries, AReloadedSceneTakesOverWithoutAWarning) {
    // Copies of the references, not raw pointers: they turn false when the old scene's objects go,
    // which is what shows that the old registries are gone. The fixture's own pointers must not be
    // used after the reload.
    const engine::Ref<game::Gf> oldGf = game::Gf::master;
    const engine::Ref<game::Gf2> oldGf2 = game::Gf2::master;
    first->setEnabled(true);
    runSeconds(6);  // some play, so the reload replaces a scene in motion

    engine().requestSceneLoad(0);
    // The request alone does not swap the scene here; the load is carried out in the frame that
    // follows.
    runFrames(1);

    // The fixture's own load of scene 0 is the first, the requested one the second.
    EXPECT_EQ(engine().sceneLoads(), 2);
    EXPECT_FALSE(oldGf);
    EXPECT_FALSE(oldGf2);
    ASSERT_TRUE(game::Gf::master);
    ASSERT_TRUE(game::Gf2::master);
    EXPECT_EQ(&game::Gf::master->scene(), engine().scene());
    EXPECT_EQ(&game::Gf2::master->scene(), engine().scene());
    EXPECT_EQ(game::Gf::master->gf2.get(), game::Gf2::master.get());
    EXPECT_EQ(secondInstanceWarnings(), 0);
}

// Built on GameFixture because ArenaFixture always loads scene 0, while this test picks the scene
// by its parameter.
class SecondRegistryLookup : public testsupport::GameFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SecondRegistryLookup, FoundByNameExceptInTheThirdArena) {
    ASSERT_TRUE(loadScene(GetParam()));
    ASSERT_TRUE(game::Gf::master && game::Gf2::master);
    // Parameter 2 is the third arena, counting from zero. Its second registry exists and is
    // master, yet the first registry's link to it stays empty, so code reading gf2 there must
    // allow for null.
    if (GetParam() == 2) {
        EXPECT_FALSE(game::Gf::master->gf2);
    } else {
        EXPECT_EQ(game::Gf::master->gf2.get(), game::Gf2::master.get());
        EXPECT_EQ(game::Gf::master->gf2->gameObject().name(), game::kRegistry2ObjectName);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryArena, SecondRegistryLookup, ::testing::Values(0, 1, 2));

TEST_F(Registries, ASecondInstanceWarnsAndStaysInert) {
    game::Gf* const gfMaster = gf;
    game::Gf2* const gf2Master = gf2;
    engine::GameObject* intruder = scene().createObject("Intruder");
    auto* extraGf = intruder->addComponent<game::Gf>();
    auto* extraGf2 = intruder->addComponent<game::Gf2>();
    // Both registries are attached before the object is activated, and the checks follow with no
    // frame in between, so the warnings must come from the activation itself.
    scene().activate(*intruder);

    EXPECT_EQ(secondInstanceWarnings(), 2) << "one for each registry";
    EXPECT_EQ(game::Gf::master.get(), gfMaster);
    EXPECT_EQ(game::Gf2::master.get(), gf2Master);
    EXPECT_FALSE(extraGf->gf2) << "the inert one looks nothing up";
    (void)extraGf2;

    // The master going away lets the next registry take over: a dead master counts as absent.
    scene().destroy(&gfMaster->gameObject());
    engine::GameObject* next = scene().createObject("Next");
    auto* nextGf = next->addComponent<game::Gf>();
    // Again no frame runs after the destroy: the dead master has to count as absent at once, or
    // this registry would stay inert and log a third warning.
    scene().activate(*next);
    EXPECT_EQ(game::Gf::master.get(), nextGf);
    EXPECT_EQ(secondInstanceWarnings(), 2);
}

TEST_F(Registries, ChangeLevelMovesTheRunToTheDarkSide) {
    engine::GameObject* player = gf2->Player.get();
    engine::GameObject* cam = gf2->PlayerCam.get();
    ASSERT_TRUE(player && cam);
    // Kept so the second ChangeLevel below has a player standing somewhere else to bring back.
    const engine::Vec3 firstSidePlayer = player->transform().position();

    gf2->ChangeLevel();

    EXPECT_EQ(dc->DefaultSpownTimerValue, 7.0f);
    EXPECT_EQ(gf2->spownController.get(), dark);
    EXPECT_EQ(gf2->torusEnemy_Spowner.get(), gf2->torusEnemy_Spowner2.get());
    EXPECT_TRUE(gf2->torusCharger);
    EXPECT_EQ(gf2->torusCharger.get(), gf2->torusCharger2.get());
    EXPECT_EQ(player->transform().position(), gf2->PlayerPos);
    EXPECT_EQ(cam->transform().position(), gf2->PlayerCameraPos);
    EXPECT_TRUE(dark->gameObject().activeInHierarchy());
    EXPECT_FALSE(first->gameObject().activeInHierarchy());
    // Activating the side's object and enabling its spawner component are separate steps;
    // ChangeLevel does only the first, and a run start must do the second.
    EXPECT_FALSE(dark->enabled()) << "the dark side's spawner waits for the run start like the first one";

    // Called again (after another upgrade), the player and camera go back to their dark-side spots.
    player->transform().setPosition(firstSidePlayer);
    // Moved off its dark-side spot on purpose; otherwise the second call could do nothing and
    // still pass.
    cam->transform().setPosition({1, 2, 3});
    gf2->ChangeLevel();
    EXPECT_EQ(player->transform().position(), gf2->PlayerPos);
    EXPECT_EQ(cam->transform().position(), gf2->PlayerCameraPos);
    EXPECT_EQ(gf2->spownController.get(), dark);
    EXPECT_EQ(secondInstanceWarnings(), 0);
}

TEST_F(Registries, ChangeLevelSwitchesOnBeforeOffAndKeepsAChargerWhenTheDarkSideHasNone) {
    engine::GameObject* both = object("Arena/DarkSide/Floor");
    ASSERT_TRUE(both);
    // The same object goes into both lists so that the order shows: it ends up off only if
    // ObjectFalse is worked through after ObjectTrue.
    gf2->ObjectTrue.push_back(both);
    gf2->ObjectFalse.push_back(both);
    auto* firstCharger = object("Arena/Side1")->addComponent<game::TorusCharger>();
    gf2->torusCharger = firstCharger;
    // With no second charger to switch to, ChangeLevel must leave the current one in place instead
    // of overwriting it with null.
    gf2->torusCharger2 = nullptr;

    gf2->ChangeLevel();

    EXPECT_FALSE(both->activeSelf()) << "an object in both lists ends up off";
    EXPECT_EQ(gf2->torusCharger.get(), firstCharger);
}

// Only unpaused time counts: 1.0 s before the pause and 1.45 s after it make 2.45 of the 2.5 s, so
// spawning is still off; another 0.07 s makes 2.52 and it resumes. The ten paused seconds add
// nothing.
TEST_F(Registries, LittleBreakWaitsOnGameTimeSoAPauseLengthensIt) {
    startSpawning(first);
    gf2->LittleBreak(2.5f);
    EXPECT_FALSE(first->isActive);
    runSeconds(1.0);
    // Read while the break is already running, so the exact comparison further down shows that the
    // timer neither advanced nor was reset.
    const float timer = dc->SpownTimerValue;
    engine::setTimeScale(0.0f);
    runSeconds(10.0);
    EXPECT_FALSE(first->isActive) << "paused: the break does not run down";
    engine::setTimeScale(1.0f);
    runSeconds(1.45);
    EXPECT_FALSE(first->isActive);
    EXPECT_EQ(dc->SpownTimerValue, timer) << "the spawn timer stands still during the break";
    runSeconds(0.07);
    EXPECT_TRUE(first->isActive);
}

struct OverlapCase {
    const char* name;
    float firstBreak;
    double secondStart;  // [s] after the first
    float secondBreak;
    double resumesAt;    // [s] after the first: whichever break ends first
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class OverlappingBreaks : public ArenaFixture, public ::testing::WithParamInterface<OverlapCase> {};

// Breaks neither add up nor extend each other. In the first case they would end at 2.0 and 1.0 +
// 2.0 = 3.0 s, so spawning resumes at 2.0; in the second at 3.0 and 0.5 + 1.0 = 1.5 s, so it
// resumes at 1.5 although the first break is still running.
TEST_P(OverlappingBreaks, TheFirstToFinishResumesSpawning) {
    const OverlapCase& c = GetParam();
    startSpawning(first);
    const double start = clock().gameTime;
    gf2->LittleBreak(c.firstBreak);
    runSeconds(c.secondStart);
    gf2->LittleBreak(c.secondBreak);
    // Subtracting the game time really elapsed keeps frame rounding in the earlier run from
    // shifting the check, which lands about 0.05 s before the expected end; the next 0.07 s
    // carries it just past.
    runSeconds(c.resumesAt - (clock().gameTime - start) - 0.05);
    EXPECT_FALSE(first->isActive);
    runSeconds(0.07);
    EXPECT_TRUE(first->isActive);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlappingBreaks,
                         ::testing::Values(OverlapCase{"FirstEndsFirst", 2.0f, 1.0, 2.0f, 2.0},
                                           OverlapCase{"SecondEndsFirst", 3.0f, 0.5, 1.0f, 1.5}),
                         [](const auto& test) { return std::string(test.param.name); });

// The break wakes whichever spawner gf2 holds when it ends, not the one it stopped. It starts at 0
// and the side changes at 1.0 s; at 2.4 s the dark spawner still waits, and by 2.6 s the 2.5 s are
// over.
TEST_F(Registries, ABreakAcrossTheSideChangeWakesTheDarkSidesSpawner) {
    startSpawning(first);
    gf2->LittleBreak(2.5f);
    runSeconds(1.0);
    dark->isActive = false;  // so that waking it shows
    gf2->ChangeLevel();
    startSpawning(dark);
    runSeconds(1.4);
    EXPECT_FALSE(dark->isActive);
    runSeconds(0.2);
    EXPECT_FALSE(first->isActive) << "the first side's spawner stays stopped";
    EXPECT_TRUE(dark->isActive);
}

TEST_F(Registries, LittleBreakIsBindableWithItsSeconds) {
    // Called by its name with a float argument, as a scene binding would do it, so renaming the
    // operation or changing its argument type breaks this route even where direct calls still
    // compile.
    ASSERT_TRUE(engine::invokeOperation(*gf2, "LittleBreak", engine::OpArg{1.0f}));
    EXPECT_FALSE(first->isActive);
    runSeconds(1.02);
    EXPECT_TRUE(first->isActive);
}

}  // namespace
}  // namespace wavetest
