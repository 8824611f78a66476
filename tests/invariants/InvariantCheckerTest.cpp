// The soak's invariant checker on the real first arena: silent through honest play, and it catches
// each kind of drift it exists for (counters that disagree with the live cubes, counters below zero,
// statistics the store never got).
#include "app/inspectors/Invariants.h"
#include "core/Gf.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemyDamage.h"
#include "flow/DeathController.h"
#include "flow/StatisticsCounter.h"
#include "platform/log/Log.h"
#include "support/GameFixture.h"

#include <functional>

namespace {

using game::Gf;

class InvariantCheckerTest : public testsupport::GameFixture {
protected:
    // A run under way with cubes on the floor, every frame checked.
    void startRun() {
        ASSERT_TRUE(loadScene(0));
        ASSERT_TRUE(Gf::master && Gf::master->deathController);
        Gf::master->deathController->Play();
        for (int i = 0; i < 60 * 20 && Gf::master->CurrentActiveEnemies < 2; ++i) frame();
        ASSERT_GE(Gf::master->CurrentActiveEnemies, 2) << "no cubes came";
    }
    void frame() {
        runFrames(1);
        checker_.checkFrame(frame_++);
    }
    app::InvariantChecker checker_{engine()};
    int64_t frame_ = 0;
};

TEST_F(InvariantCheckerTest, HonestPlayBreaksNothing) {
    engine::log::setConsoleLevel(engine::log::Level::Error);
    startRun();
    for (int i = 0; i < 60 * 30; ++i) frame();
    EXPECT_EQ(checker_.breaks(), 0);
}

// The third arena's dark-500 cube leaves two seconds after its third tap, without its death branch but
// counted out: the arena has its place back and the checker, which makes no allowance for it, agrees.
TEST_F(InvariantCheckerTest, TheDarkCubeLeavingAfterItsShowTakesItsCountWithIt) {
    engine::log::setConsoleLevel(engine::log::Level::Error);
    ASSERT_TRUE(loadScene(2));
    frame();
    game::EnemyController* show = nullptr;
    for (const auto& o : scene().objects())
        if (auto* cube = o->getComponent<game::EnemyController>(); cube && cube->isDark_500_Show) show = cube;
    ASSERT_TRUE(show) << "the third arena places the dark-500 cube";
    if (engine::GameObject* start = scene().find("Hud/Start")) start->setActive(false);
    engine::Ref<game::EnemyController> held = show;
    const int32_t before = Gf::master->CurrentActiveEnemies;
    for (int tap = 0; tap < 3 && held; ++tap) {
        tapOn(*held);
        checker_.checkFrame(frame_++);
    }
    for (int i = 0; i < 60 * 3; ++i) frame();
    EXPECT_FALSE(held) << "the cube left after its show started";
    EXPECT_EQ(Gf::master->CurrentActiveEnemies, before - 1) << "it is counted out as it goes";
    EXPECT_EQ(checker_.breaks(), 0);
}

struct Drift {
    const char* name;
    std::function<void()> make;
};

// The first live cube that is counted in and not dead.
game::EnemyController* liveCube(engine::Scene& scene) {
    for (const auto& o : scene.objects()) {
        auto* cube = o->isDestroyed() ? nullptr : o->getComponent<game::EnemyController>();
        auto* damage = cube ? o->getComponent<game::EnemyDamage>() : nullptr;
        if (cube && damage && cube->isCountedIn() && !damage->isDead) return cube;
    }
    return nullptr;
}

TEST_F(InvariantCheckerTest, EachKindOfDriftIsCaughtOnTheFrameItHappens) {
    engine::log::setConsoleEnabled(false);  // the breaks log their lines on purpose
    startRun();
    ASSERT_EQ(checker_.breaks(), 0);
    const Drift drifts[] = {
        {"a cube counted twice", [] { Gf::master->CurrentActiveEnemies += 1; }},
        {"attackers below zero", [] { Gf::master->AttackersNumber = -1; }},
        {"a cube dead without being counted out",
         [this] {
             game::EnemyController* cube = liveCube(scene());
             ASSERT_NE(cube, nullptr);
             cube->gameObject().getComponent<game::EnemyDamage>()->isDead = true;
         }},
        {"a phantom attacker",
         [this] {
             game::EnemyController* cube = liveCube(scene());
             ASSERT_NE(cube, nullptr);
             cube->gameObject().getComponent<game::EnemyDamage>()->isAttacking = true;
         }},
        {"a statistic raised and never saved", [] { Gf::master->statisticsCounter->PlayTimes += 1; }},
    };
    for (const Drift& d : drifts) {
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(loadScene(0));  // a clean scene for each drift
        Gf::master->deathController->Play();
        for (int i = 0; i < 60 * 20 && Gf::master->CurrentActiveEnemies < 2; ++i) frame();
        const int64_t before = checker_.breaks();
        frame();
        ASSERT_EQ(checker_.breaks(), before) << "broken before the drift";
        d.make();
        checker_.checkFrame(frame_);
        EXPECT_GT(checker_.breaks(), before);
    }
    engine::log::setConsoleEnabled(true);
}

}  // namespace
