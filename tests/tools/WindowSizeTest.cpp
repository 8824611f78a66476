// The frame fills the window whatever size the window really has: after a fullscreen switch that no
// window manager carries out (the system then reports the display's size for a window that never
// changed), the renderer, the input and the screenshot follow the surface the context draws into.
// Once through pushed events under the offscreen driver, once with a real X server and xdotool.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include <stb/stb_image.h>

#include "app/program/Desktop.h"
#include "app/program/GameSystems.h"
#include "app/program/Options.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "support/SdlEvents.h"
#include "support/TempDir.h"

namespace {

// The start screen as the 3D renderer and the UI draw it: sky in both top corners, floor at the bottom.
// A frame drawn for another size leaves the window's corners undrawn (or cuts them off).
void expectAFullFrame(const std::string& png, int width, int height) {
    int w = 0, h = 0, channels = 0;
    unsigned char* img = stbi_load(png.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(img, nullptr) << png;
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    for (int x : {8, w - 8}) {
        const unsigned char* sky = img + 3 * (8 * w + x);
        // A hue, not a level: the sign-in prompt of a first start dims the whole picture.
        EXPECT_GT(sky[2] * 2, sky[0] * 3) << "the sky at the top, x " << x;
        EXPECT_GT(sky[2], sky[1]) << "the sky at the top, x " << x;
    }
    const unsigned char* floor = img + 3 * ((h * 2 / 3) * w + w / 2 + w / 5);
    EXPECT_GT(floor[0], 40) << "the floor in the lower middle";
    stbi_image_free(img);
}

TEST(WindowSize, AfterAFullscreenSwitchTheFrameFollowsTheSurfaceOffscreen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::log::setConsoleLevel(engine::log::Level::Error);
    testing_support::TempDir dir;
    app::Options options;
    options.frames = 3;
    options.screenshot = dir.file("shot.png");
    engine::EngineConfig config;
    config.assetsDir = std::string(TA_SOURCE_DIR) + "/assets";
    config.dataDir = dir.file("data");
    app::GameSystems systems;
    engine::Engine engine(config);
    systems.attach(engine);
    engine.prefs().setInt("isOnStart Quality Int Data", 0);
    {
        app::DesktopRunner desktop(options, engine, systems.input);
        std::string error;
        if (!desktop.open(error)) GTEST_SKIP() << "no offscreen GL window here: " << error;
        ASSERT_TRUE(engine.loadSceneNow(0, error)) << error;
        const engine::Vec2 surface = desktop.framebufferSize();
        ASSERT_GT(surface.x, 0);
        // The offscreen surface keeps its size; the system reports the display's for the fullscreen window.
        testsupport::pushKeyStroke(SDLK_F11);
        ASSERT_TRUE(desktop.run());
        EXPECT_EQ(desktop.framebufferSize().x, surface.x);
        EXPECT_EQ(desktop.framebufferSize().y, surface.y);
        EXPECT_EQ(desktop.windowSize().x, surface.x) << "taps are read on the same window";
        EXPECT_EQ(systems.input.screenSize().y, surface.y);
        expectAFullFrame(options.screenshot, static_cast<int>(surface.x), static_cast<int>(surface.y));
    }
    systems.detach(engine);
}

// A real X server without a window manager: the window is made smaller by the X server itself, then
// F11 is pressed. The game is closed as a desktop closes it, which draws the last frame for the
// screenshot; the picture must have the window's real size and be drawn to its corners.
TEST(WindowSize, WithoutAWindowManagerF11AndResizesKeepTheFrameOnTheWindow) {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "needs Xvfb and xdotool";
    testing_support::TempDir dir;
    const std::string shot = dir.file("shot.png"), log = dir.file("game.log"), script = dir.file("drive.sh");
    std::ofstream(script) << R"(set -u
dir=$1 game=$2 shot=$3 log=$4 runner=${5:-}
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for i in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$dir/display")
# Waits until the game's log has the line (the game, not the clock, says when a step has been taken).
await() { for i in $(seq 300); do grep -q "$1" "$log" && return 0; sleep 0.1; done; echo "never logged: $1"; exit 1; }
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy $runner "$game" --data-dir "$dir/data" --pref "isOnStart Quality Int Data=int:0" --screenshot "$shot" >"$log" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --name torus-arena | head -1)
[ -n "$window" ] || { echo "no window"; exit 1; }
await "window: 1280x720 pixels"
xdotool windowsize --sync "$window" 960 540
await "window: 960x540 pixels"
xdotool mousemove --window "$window" 100 100 key F11
await "window: fullscreen on"
xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: /geometry /p'
kill -TERM $pid
wait $pid
echo "exit $?"
)";
    FILE* p = popen(("bash " + script + " " + dir.path() + " " + TA_BINARY + " " + shot + " " + log + " '" + TA_RUNNER + "' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    const std::string gameLog = testing_support::readText(log);
    ASSERT_NE(out.find("exit 0"), std::string::npos) << out << gameLog;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("geometry ([0-9]+)x([0-9]+)"))) << out;
    EXPECT_EQ(m[1], "960") << "no window manager: the window stays as it was";
    EXPECT_NE(gameLog.find("screenshot: " + shot + " (960x540)"), std::string::npos) << gameLog;
    expectAFullFrame(shot, std::stoi(m[1]), std::stoi(m[2]));
}

}  // namespace
