/*
 * Runs a scene through the engine and draws its interface into an offscreen GL context, so tests
 * can read the pixels back. A test calls load before draw, since the renderer is set up only
 * there; runUntilDeath and rectOf then follow the same running scene.
 */
#include "ScreenFixture.h"

#include "core/Gf.h"
#include "flow/DeathController.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"

namespace screentest {

void ScreenFixture::SetUp() {
    const std::string why = gl_.open("screen", kWidth, kHeight, testsupport::OffscreenGl::Api::Core33);
    if (!why.empty()) GTEST_SKIP() << why;
    input().setScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
}

// Also runs after a skipped SetUp or a test that never loaded, so ui_ may not have been
// initialised here.
void ScreenFixture::TearDown() {
    ui_.shutdown();
    gl_.close();
}

// A failed assertion returns only from this function, so callers check HasFatalFailure before
// going on.
void ScreenFixture::load(int buildIndex) {
    ASSERT_TRUE(loadScene(buildIndex));
    runFrames(2);
    // Later loads in the same test keep the one renderer.
    if (!uiReady_) {
        ASSERT_TRUE(ui_.init(false, TA_SOURCE_DIR "/assets"));
        uiReady_ = true;
    }
}

Shot ScreenFixture::draw(float background) {
    Shot shot;
    if (uiReady_ && gl_.clear(background, background, background)) {
        ui_.draw(scene(), {static_cast<float>(kWidth), static_cast<float>(kHeight)});
        shot.rgba = gl_.read();
    }
    // Reached with no pixels when load has not succeeded, or when the clear or read-back fails;
    // the shot then keeps its default size.
    if (shot.rgba.empty()) {
        ADD_FAILURE() << "no GL read-back or no renderer";
        return shot;
    }
    shot.width = kWidth;
    shot.height = kHeight;
    shot.unitsPerPixel = engine::uiScreen().unitsPerPoint();
    testsupport::keepShot("TA_SCREEN_SHOTS", shots_, kWidth, kHeight, shot.rgba);
    return shot;
}

bool ScreenFixture::runUntilDeath(double seconds) {
    for (double t = 0; t < seconds; t += testsupport::kFrameSeconds) {
        runFrames(1);
        // Looked up again each frame, so no pointer is held across a scene reload.
        game::DeathController* death = game::Gf::master ? game::Gf::master->deathController.get() : nullptr;
        if (death && death->Canvas && death->Canvas->activeInHierarchy()) return true;
    }
    return false;
}

engine::PixelRect ScreenFixture::rectOf(std::string_view path) {
    engine::GameObject* o = object(path);
    auto* r = o ? o->getComponent<engine::UiRect>() : nullptr;
    if (!r) {
        ADD_FAILURE() << path << " has no UiRect";
        return {};
    }
    return r->rect();
}

}  // namespace screentest
