// A lost GL context in the real window (offscreen driver): the context is destroyed and a new one made
// current, as a phone's system and SDL do to a game in the background, and the desktop loop hears of it
// the way SDL tells it there. The 3D renderer, the UI renderer and the debug overlay make every GL
// object again, so the next frame is the same picture as the one before, to the pixel, on desktop GL
// and on the GL ES 3.0 a phone has; and the game goes on drawing after it.
#include <gtest/gtest.h>

#include <set>

#include "WindowedGame.h"
#include "platform/window/Window.h"

namespace {

struct Api {
    const char* name;
    bool gles;
};

class ContextLoss : public ::testing::TestWithParam<Api> {
protected:
    void SetUp() override {
        std::string why;
        if (!game_.open(1280, 720, std::nullopt, why, GetParam().gles)) GTEST_SKIP() << "no offscreen GL window: " << why;
    }
    phone_test::WindowedGame game_;
};

long differingPixels(const phone_test::Picture& a, const phone_test::Picture& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

TEST_P(ContextLoss, TheFrameAfterANewContextIsTheSamePicture) {
    game_.startRun();
    // Paused, the picture stands still: the arena, the ball, the cubes, the HUD and the pause menu's texts.
    testsupport::pushKeyStroke(SDLK_ESCAPE);
    game_.frames(5);
    ASSERT_TRUE(game_.scene().find("Menus/Pause")->activeInHierarchy());
    const phone_test::Picture before = game_.screenshot();
    ASSERT_EQ(differingPixels(before, game_.screenshot()), 0) << "a paused frame is drawn the same twice";
    std::set<std::array<uint8_t, 3>> colours;
    for (int y = 0; y < before.height; y += 4)
        for (int x = 0; x < before.width; x += 4) colours.insert(before.at(x, y));
    ASSERT_GT(colours.size(), 100u) << "a whole picture, not a cleared screen";

    std::string error;
    ASSERT_TRUE(game_.desktop().window().replaceContext(error)) << error;
    const phone_test::Picture after = game_.screenshot();
    EXPECT_EQ(differingPixels(before, after), 0) << "the same picture in the new context";

    // And on: the run resumes and keeps drawing in the new context.
    game_.clickOn("Menus/Pause/Panel1/Resume");
    game_.frames(30);
    const phone_test::Picture moved = game_.screenshot();
    EXPECT_GT(differingPixels(before, moved), 0) << "the game moves on";
}

INSTANTIATE_TEST_SUITE_P(Apis, ContextLoss, ::testing::Values(Api{"Gl33", false}, Api{"Gles30", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
