/*
 * Picks the scene's bloom settings by walking its objects in order on each call, so the first
 * usable volume wins.
 */
#include "platform/render/BloomVolume.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace engine {

BloomVolume* activeBloomVolume(const Scene& scene) {
    for (const auto& o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        if (auto* b = o->getComponent<BloomVolume>(); b && b->enabled()) return b;
    }
    return nullptr;
}

TA_REGISTER_COMPONENT(BloomVolume);

}  // namespace engine
