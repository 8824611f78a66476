// The ball and the camera in play: the camera keeps its offset from the figure after every frame,
// the ball rolls where the axes point as seen from the camera, the arena's floor and walls hold it in
// every scene, and "Jump" lifts it off the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MovementFixture.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"

namespace movetest {
namespace {

using engine::Key;
using engine::Vec3;

using Rolling = MovementFixture;

TEST_F(Rolling, TheCameraKeepsItsOffsetAfterEveryFrame) {
    ASSERT_TRUE(follow->Target);
    ASSERT_EQ(follow->Target.get(), player);
    const Vec3 offset = follow->offset;
    ASSERT_GT(offset.length(), 1.0f);
    engine::Camera* cam = engine::mainCamera(scene());
    ASSERT_TRUE(cam);
    const engine::Quat camRotation = cam->gameObject().transform().rotation();

    // Rolling by the keys, then a drag, then rolling the other way: every frame ends with the rig at
    // the figure plus the offset, and the view never turns.
    input().keyDown(Key::W);
    for (int i = 0; i < 60; ++i) {
        runFrames(1);
        ASSERT_LT((rig->transform().position() - (player->transform().position() + offset)).length(), 1e-4f) << i;
    }
    input().keyUp(Key::W);
    input().fingerDown(0, screenMiddle());
    runFrames(1);
    input().fingerMove(0, {screenMiddle().x + 120, screenMiddle().y});
    runFrames(1);
    EXPECT_LT((rig->transform().position() - (player->transform().position() + offset)).length(), 1e-4f);
    input().fingerUp(0, {screenMiddle().x + 120, screenMiddle().y});
    input().keyDown(Key::A);
    for (int i = 0; i < 60; ++i) {
        runFrames(1);
        ASSERT_LT((rig->transform().position() - (player->transform().position() + offset)).length(), 1e-4f) << i;
    }
    EXPECT_EQ(cam->gameObject().transform().rotation(), camRotation);
}

TEST_F(Rolling, TheBallRollsTheWayTheAxesPointAsSeenFromTheCamera) {
    struct Case {
        const char* name;
        float rigYaw;  // [deg] extra turn of the rig about y, to see that the direction follows the view
        Key key;
        bool horizontal;  // the key drives the camera's right (else its forward)
        float sign;
    };
    const Case cases[] = {
        {"up: away from the camera", 0, Key::W, false, 1},
        {"down: towards the camera", 0, Key::S, false, -1},
        {"right: the camera's right", 0, Key::D, true, 1},
        {"left", 0, Key::A, true, -1},
        {"up, with the view turned a quarter", 90, Key::W, false, 1},
        {"right, with the view turned 45 degrees", 45, Key::D, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openScene(0));
        rig->transform().setRotation(engine::Quat::fromEuler({0, c.rigYaw, 0}));
        runSeconds(0.3);
        engine::Camera* cam = engine::mainCamera(scene());
        ASSERT_TRUE(cam);
        const engine::Transform& view = cam->gameObject().transform();
        const Vec3 f = view.forward();
        const Vec3 expected = (c.horizontal ? view.right() : Vec3{f.x, 0, f.z}.normalized()) * c.sign;

        const Vec3 from = player->transform().position();
        input().keyDown(c.key);
        runSeconds(1.0);
        input().keyUp(c.key);
        const Vec3 travelled = player->transform().position() - from;
        const Vec3 flat{travelled.x, 0, travelled.z};
        EXPECT_GT(flat.length(), 1.0f) << "it rolls";
        EXPECT_GT(Vec3::dot(flat.normalized(), expected), 0.98f);
        EXPECT_NEAR(player->transform().position().y, 0.5f, 0.05f) << "on the floor";
    }
}

TEST_F(Rolling, FloorAndWallsHoldTheBallInEveryScene) {
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "scene " << index);
        ASSERT_NO_FATAL_FAILURE(openScene(index));
        ASSERT_TRUE(ball->inWorld());
        runSeconds(1.0);
        EXPECT_NEAR(player->transform().position().y, 0.5f, 0.05f) << "resting on the floor";
        // Full tilt into a corner for long enough to cross the arena twice.
        input().keyDown(Key::W);
        input().keyDown(Key::D);
        float lowest = player->transform().position().y;
        for (int i = 0; i < 8 * 60; ++i) {
            runFrames(1);
            lowest = std::min(lowest, player->transform().position().y);
        }
        input().keyUp(Key::W);
        input().keyUp(Key::D);
        const Vec3 p = player->transform().position();
        EXPECT_GT(lowest, 0.4f) << "never sinks through the floor";
        EXPECT_LT(std::fabs(p.x), 17.0f);
        EXPECT_LT(std::fabs(p.z), 17.0f);
        EXPECT_GT((Vec3{p.x, 0, p.z}).length(), 8.0f) << "it did roll off towards the corner";
    }
}

TEST_F(Rolling, HoldingJumpLiftsTheBallOffTheFloor) {
    runSeconds(0.5);
    float highest = player->transform().position().y;
    input().keyDown(Key::Space);
    for (int i = 0; i < 30; ++i) {
        runFrames(1);
        highest = std::max(highest, player->transform().position().y);
    }
    input().keyUp(Key::Space);
    runSeconds(1.5);
    EXPECT_GT(highest, 0.6f);
    EXPECT_NEAR(player->transform().position().y, 0.5f, 0.05f) << "and it comes down again";
}

}  // namespace
}  // namespace movetest
