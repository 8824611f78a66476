// A window in the background sleeps in the event queue; a SIGTERM there raises no event, and the game
// told to end must end all the same instead of sleeping on until someone shows the window again.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "app/program/Termination.h"
#include "platform/window/Window.h"

namespace {

// Runs in the death test's child: exits 0 when the hidden window's wait ended on the request.
void hideThenAskToEnd() {
    alarm(10);  // a wait that never ends fails the test instead of hanging the suite
    engine::Window window;
    engine::WindowConfig config;
    config.width = 64;
    config.height = 64;
    config.vsync = false;
    std::string error;
    if (!window.open(config, error)) _exit(4);
    app::installTerminationHandler();
    SDL_HideWindow(SDL_GL_GetCurrentWindow());
    if (!window.pollEvents(nullptr).hidden) _exit(5);
    raise(SIGTERM);
    const bool visible = window.waitUntilVisible(nullptr, &app::terminationRequested);
    _exit(visible ? 6 : 0);
}

TEST(WindowBackground, ASigtermWhileHiddenEndsTheWait) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EXIT(hideThenAskToEnd(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
