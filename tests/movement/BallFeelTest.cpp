// How the ball answers the stick: a push on the on-screen joystick sets it rolling at once, and letting
// go brings it to a stop within a short way, on the shipped arena, through the joystick's own touches.
#include <gtest/gtest.h>

#include "MovementFixture.h"

namespace movetest {
namespace {

using engine::Vec3;

using BallFeel = MovementFixture;

float groundSpeed(const engine::RollingBody& b) {
    const Vec3 v = b.velocity();
    return Vec3{v.x, 0, v.z}.length();
}
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

TEST_F(BallFeel, APushOnTheStickRollsTheBallAndLettingGoStopsItSoon) {
    struct Case {
        const char* name;
        double push;          // [s] the finger holds the stick up
        float movesAtLeast;   // [m] covered while pushed
        double stopsWithin;   // [s] after the release, the ball is down to a crawl...
        float coastsAtMost;   // [m] ...and has gone no further than this since the release
    };
    const Case cases[] = {
        {"a short push", 0.25, 0.15f, 1.0, 1.0f},
        {"a long push", 1.0, 2.0f, 1.5, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openScene(0));
        runSeconds(0.5);
        ASSERT_LT(groundSpeed(*ball), 0.05f) << "at rest before the push";
        const Vec3 start = player->transform().position();
        // Straight up on the stick: away from the camera.
        const engine::PixelRect r = background->rect();
        const engine::Vec2 up = windowPixelOnJoystick({-r.width * 0.5f, r.height * 0.95f});
        input().fingerDown(7, up);
        runSeconds(c.push);
        const Vec3 released = player->transform().position();
        const float speedAtRelease = groundSpeed(*ball);
        EXPECT_GT(flat(released - start).length(), c.movesAtLeast) << "the push moves the ball at once";
        input().fingerUp(7, up);
        runFrames(1);
        ASSERT_EQ(joy->inputVector.length(), 0.0f);
        runSeconds(c.stopsWithin);
        EXPECT_LT(groundSpeed(*ball), 0.15f) << "from " << speedAtRelease << " m/s at the release";
        EXPECT_LT(flat(player->transform().position() - released).length(), c.coastsAtMost) << "it coasted too far";
        runSeconds(1.0);
        EXPECT_LT(groundSpeed(*ball), 0.02f) << "and it comes to rest";
        EXPECT_NEAR(player->transform().position().y, 0.5f, 0.05f) << "on the floor";
    }
}

}  // namespace
}  // namespace movetest
