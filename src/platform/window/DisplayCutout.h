// The display cutout (a notch, a camera hole) as the phone reports it: its insets in pixels of the
// screen. SDL 2.26's usable display bounds leave it out, so on Android the game's activity passes the
// window insets' cutout here (GameActivity.java, through JNI); elsewhere nobody reports one and it stays
// zero. Any thread may set it; Window::safeArea reads it.
#pragma once

#include "platform/math/Math.h"
#include "platform/ui/UiRect.h"

namespace engine {

void setDisplayCutoutPixels(const SafeAreaInsets& pixels);
SafeAreaInsets displayCutoutPixels();

// [px] A window's safe area in window points: at each edge the larger of what the display's usable
// bounds keep (points) and the cutout (pixels, scaled by points per pixel of the window).
SafeAreaInsets safeAreaWithCutout(const SafeAreaInsets& fromBounds, const SafeAreaInsets& cutoutPixels, Vec2 points,
                                  Vec2 pixels);

}  // namespace engine
