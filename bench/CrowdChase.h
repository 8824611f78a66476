// What the physical-work benchmarks share: the ball's joystick over time and a cube behaviour that
// hears its contacts, as the game's enemies do, so the contact dispatch does its real work.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

// The ball circles slowly, so the crowd keeps turning after it.
inline engine::Vec3 moveAt(float t) { return {std::cos(t * 0.3f), 0, std::sin(t * 0.3f)}; }

class BenchContactListener : public engine::Behaviour {
public:
    int64_t heard = 0;
    void onContactBegin(engine::GameObject&) override { ++heard; }
    void onContactStay(engine::GameObject&) override { ++heard; }
    void onContactEnd(engine::GameObject&) override { ++heard; }
};
TA_REGISTER_COMPONENT(BenchContactListener);
