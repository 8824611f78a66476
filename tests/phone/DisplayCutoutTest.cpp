// The display cutout a phone reports (Android's window insets, passed by the game's activity) is kept
// clear like the usable bounds: the real window's safe area takes it, scaled from pixels to window
// points, and the interface lays itself out inside it.
#include <gtest/gtest.h>

#include "WindowedGame.h"
#include "platform/ui/UiRect.h"
#include "platform/window/DisplayCutout.h"

namespace {

using engine::SafeAreaInsets;

struct CutoutCase {
    const char* what;
    SafeAreaInsets bounds;   // [points] from the usable bounds
    SafeAreaInsets cutout;   // [pixels]
    engine::Vec2 points, pixels;
    SafeAreaInsets expected; // [points]
};

TEST(DisplayCutout, EachEdgeTakesTheLargerOfBoundsAndCutout) {
    const CutoutCase cases[] = {
        {"no cutout keeps the bounds", {0, 24, 0, 0}, {}, {2400, 1080}, {2400, 1080}, {0, 24, 0, 0}},
        {"a notch on the left", {}, {132, 0, 0, 0}, {2400, 1080}, {2400, 1080}, {132, 0, 0, 0}},
        {"high density: pixels are half points", {}, {132, 0, 40, 0}, {1200, 540}, {2400, 1080}, {66, 0, 20, 0}},
        {"a bar wider than the cutout wins", {0, 0, 0, 60}, {0, 0, 0, 48}, {2400, 1080}, {2400, 1080}, {0, 0, 0, 60}},
        {"a negative report counts as none", {}, {-10, 0, 0, 0}, {2400, 1080}, {2400, 1080}, {0, 0, 0, 0}},
    };
    for (const CutoutCase& c : cases)
        EXPECT_EQ(engine::safeAreaWithCutout(c.bounds, c.cutout, c.points, c.pixels), c.expected) << c.what;
}

TEST(DisplayCutout, TheRealWindowKeepsTheInterfaceClearOfIt) {
    engine::setDisplayCutoutPixels({132, 0, 132, 48});
    struct Reset {
        ~Reset() { engine::setDisplayCutoutPixels({}); }
    } reset;
    phone_test::WindowedGame game;
    std::string why;
    if (!game.open(2400, 1080, std::nullopt, why)) GTEST_SKIP() << "no offscreen GL window: " << why;
    game.frames(3);
    // The offscreen window has as many points as pixels.
    EXPECT_EQ(engine::uiScreen().safe, (SafeAreaInsets{132, 0, 132, 48}));
    const engine::PixelRect room = engine::uiScreen().safeRect();
    EXPECT_NEAR(room.x, 132.0f * engine::uiScreen().unitsPerPoint(), 0.5f);
    EXPECT_NEAR(room.x + room.width, (2400.0f - 132.0f) * engine::uiScreen().unitsPerPoint(), 0.5f);
}

}  // namespace
