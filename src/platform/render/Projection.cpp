/*
 * Picks the scene's camera and converts between world points and pixels. Both conversions share
 * one pinhole model, a half-height of tan(fov / 2) at depth 1 with the width scaled by the aspect
 * ratio, so changing one alone makes picked points drift from drawn ones.
 */
#include "platform/render/Projection.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace engine {

Camera* mainCamera(const Scene& scene) {
    // Called several times a frame (input, the game, the renderer); the scene forgets the answer when
    // anything it depends on changes.
    if (scene.mainCameraKnown()) return static_cast<Camera*>(scene.knownMainCamera());
    Camera* found = nullptr;
    for (const auto& o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        if (auto* c = o->getComponent<Camera>(); c && c->enabled()) {
            found = c;
            break;
        }
    }
    // A null result is handed over too, so having no camera is also an answer.
    scene.rememberMainCamera(found);
    return found;
}

bool worldToScreenPoint(const Camera& camera, Vec3 world, Vec2 screenSize, Vec2& screenPoint) {
    const Transform& t = camera.gameObject().transform();
    Vec3 p = t.rotation().inverse() * (world - t.position());
    // Keeps p.z clear of the divisions below; on failure screenPoint is left untouched. Points
    // beyond the sides still succeed, with pixels outside the screen.
    if (p.z <= camera.nearPlane || screenSize.x <= 0 || screenSize.y <= 0) return false;
    float tanHalf = std::tan(camera.fieldOfView * 0.5f * 0.017453292519943295f);
    float aspect = screenSize.x / screenSize.y;
    float ndcX = p.x / (p.z * tanHalf * aspect);
    // With a 60 degree view, y = 1 at depth 2 gives 1 / (2 * 0.577) = 0.866, which is pixel 933 of
    // 1000.
    float ndcY = p.y / (p.z * tanHalf);
    screenPoint = {(ndcX + 1) * 0.5f * screenSize.x, (ndcY + 1) * 0.5f * screenSize.y};
    return true;
}

Ray screenPointToRay(const Camera& camera, Vec2 screenPoint, Vec2 screenSize) {
    const Transform& t = camera.gameObject().transform();
    float tanHalf = std::tan(camera.fieldOfView * 0.5f * 0.017453292519943295f);
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    float ndcX = screenSize.x > 0 ? screenPoint.x / screenSize.x * 2 - 1 : 0;
    float ndcY = screenSize.y > 0 ? screenPoint.y / screenSize.y * 2 - 1 : 0;
    Vec3 local{ndcX * tanHalf * aspect, ndcY * tanHalf, 1};
    return {t.position(), (t.rotation() * local).normalized()};
}

}  // namespace engine
