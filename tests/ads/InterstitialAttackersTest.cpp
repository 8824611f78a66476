// The end of an interstitial and the attack counter: a cube that still touches the ball when the ad
// closes is still an attacker, so when it lets go later the counter comes back to 0, never below.
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "core/Gf2.h"
#include "enemies/EnemyController.h"
#include "enemies/EnemyDamage.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/RollingBody.h"

namespace adstest {
namespace {

using InterstitialAttackers = AdsFixture;

TEST_F(InterstitialAttackers, ACubeStillOnTheBallWhenTheAdClosesStaysCounted) {
    loadArena();
    gf().isZuboAds = true;  // the first network serves, as a published 1 selects
    first.ready.insert(ads().interstitialAD);
    ASSERT_TRUE(tapUi(*object("Hud/Start/StartButton")));

    // A cube of the waves on the ball, held there: the physics reports the touch and it attacks.
    engine::GameObject* player = game::Gf2::master->Player.get();
    ASSERT_TRUE(player);
    engine::Ref<game::EnemyController> cube =
        placeCube(player->transform().position() + engine::Vec3{0, 0, 6}, {}, Stand::Walking);
    ASSERT_TRUE(cube && cube->Nav);
    const engine::Vec3 p = player->transform().position();
    ASSERT_TRUE(cube->Nav->warp({p.x, 0, p.z}));
    cube->Nav->setEnabled(false);
    runFrames(5);
    ASSERT_TRUE(cube->gameObject().getComponent<game::EnemyDamage>()->isAttacking);
    const int32_t attackers = gf().AttackersNumber;
    ASSERT_GE(attackers, 1);

    // The back key pauses and asks for the interstitial; the player closes it.
    input().keyDown(engine::Key::Back);
    runFrames(1);
    input().keyUp(engine::Key::Back);
    runFrames(1);
    ASSERT_EQ(first.shown.size(), 1u);
    EXPECT_EQ(first.shown[0], ads().interstitialAD);
    first.receiver->onAdFinish(ads().interstitialAD, engine::ShowResult::Skipped);
    runFrames(1);
    EXPECT_EQ(gf().AttackersNumber, attackers) << "the cube on the ball is still attacking";

    // Resumed, the cube is carried off the ball: its contact ends and it counts itself out.
    ASSERT_TRUE(tapUi(*object("Menus/Pause/Panel1/Resume")));
    ASSERT_TRUE(cube);
    cube->transform().setPosition(p + engine::Vec3{0, 0, 12});
    runFrames(5);
    EXPECT_EQ(gf().AttackersNumber, attackers - 1);
    EXPECT_GE(gf().AttackersNumber, 0);
}

}  // namespace
}  // namespace adstest
