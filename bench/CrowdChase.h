// What the physical-work benchmarks share: the ball's joystick over time and a cube behaviour that
// hears its contacts, as the game's enemies do, so the contact dispatch does its real work.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

// The ball circles slowly, so the crowd keeps turning after it.
inline engine::Vec3 moveAt(float t) { return {std::cos(t * 0.3f), 0, std::sin(t * 0.3f)}; }

// The ball's spin cap in the physical-work benchmarks: at 5 rad/s the ball rolls at 2.5 m/s on a circle
// of about 8 m, inside the 40 m floor, so the crowd chases it across the floor and meets it. (At the
// game's 25 rad/s the circle is wider than the floor and the ball falls off in the settling frames.)
constexpr float kPhysicalWorkSpinCap = 5.0f;

class BenchContactListener : public engine::Behaviour {
public:
    int64_t heard = 0;
    int64_t withBall = 0;  // calls whose other object is the player's ball
    void onContactBegin(engine::GameObject& o) override { hear(o); }
    void onContactStay(engine::GameObject& o) override { hear(o); }
    void onContactEnd(engine::GameObject& o) override { hear(o); }

private:
    void hear(engine::GameObject& o) {
        ++heard;
        if (o.tag() == "Player") ++withBall;
    }
};
TA_REGISTER_COMPONENT(BenchContactListener);
