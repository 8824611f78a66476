/*
 * Keeps the latest cutout insets behind a mutex and copies them whole in and out, so a reader
 * never gets edges from two different reports; the scaling works on its arguments alone.
 */
#include "platform/window/DisplayCutout.h"

#include <algorithm>
#include <mutex>

#ifdef __ANDROID__
#include <jni.h>
#endif

namespace engine {
namespace {

std::mutex cutoutMutex;
SafeAreaInsets cutout;

}  // namespace

void setDisplayCutoutPixels(const SafeAreaInsets& pixels) {
    std::lock_guard lock(cutoutMutex);
    cutout = pixels;
}

SafeAreaInsets displayCutoutPixels() {
    std::lock_guard lock(cutoutMutex);
    return cutout;
}

SafeAreaInsets safeAreaWithCutout(const SafeAreaInsets& fromBounds, const SafeAreaInsets& cutoutPixels, Vec2 points,
                                  Vec2 pixels) {
    // A window without pixels on an axis gets scale 1 instead of a division by zero. With 400
    // points over 1200 pixels, a 90 pixel cutout becomes 30 points.
    const float sx = pixels.x > 0 ? points.x / pixels.x : 1.0f;
    const float sy = pixels.y > 0 ? points.y / pixels.y : 1.0f;
    SafeAreaInsets out;
    // Negative cutouts count as zero. Both insets start at the same edge, so they are not added:
    // 20 and 30 give 30.
    out.left = std::max(fromBounds.left, std::max(0.0f, cutoutPixels.left) * sx);
    out.right = std::max(fromBounds.right, std::max(0.0f, cutoutPixels.right) * sx);
    out.top = std::max(fromBounds.top, std::max(0.0f, cutoutPixels.top) * sy);
    out.bottom = std::max(fromBounds.bottom, std::max(0.0f, cutoutPixels.bottom) * sy);
    return out;
}

}  // namespace engine

#ifdef __ANDROID__
// GameActivity.nativeSetCutoutInsets: called on Android's UI thread whenever the window's insets change.
extern "C" JNIEXPORT void JNICALL Java_org_torusarena_game_GameActivity_nativeSetCutoutInsets(JNIEnv*, jclass, jint left,
                                                                                           jint top, jint right,
                                                                                           jint bottom) {
    // Filled locally first, so all four edges are published under one lock.
    engine::SafeAreaInsets pixels;
    pixels.left = static_cast<float>(left);
    pixels.top = static_cast<float>(top);
    pixels.right = static_cast<float>(right);
    pixels.bottom = static_cast<float>(bottom);
    engine::setDisplayCutoutPixels(pixels);
}
#endif
