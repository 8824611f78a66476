// Keeps a piece of user interface over a point of the 3D world, such as the face on the dark-500
// cube: its rect's pivot is placed where that point shows on the screen, and it hides when the point
// is behind the camera.
// Templates put it on a UI object (with a UiRect) under a canvas; the target is usually the cube itself.
#pragma once

#include "platform/math/Math.h"
#include "platform/scene/GameObject.h"

namespace game {

class ScreenFollow : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target;  // the world object followed; none: the object stays put
    engine::Vec3 offset{0, 0, 0};            // [m] from the target's position, in world axes

    void describe(engine::FieldVisitor& v) override;
    // After every behaviour has moved its objects and the camera rig has followed the ball.
    void onAfterUpdate() override;
};

}  // namespace game
