// Camera projection for the screen: where a world point appears, and the ray under a screen point.
// Screen points are pixels with the origin at the bottom-left, y upwards; the camera looks along its
// object's +z with a vertical field of view.
// Used by the input (tap picking, scripted taps) and the renderer.
#pragma once

#include "platform/math/Math.h"

namespace engine {

class Camera;
class Scene;

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

// The first active, enabled camera of the scene: the one the game is seen through.
Camera* mainCamera(const Scene& scene);

bool worldToScreenPoint(const Camera& camera, Vec3 world, Vec2 screenSize, Vec2& screenPoint);
Ray screenPointToRay(const Camera& camera, Vec2 screenPoint, Vec2 screenSize);

}  // namespace engine
