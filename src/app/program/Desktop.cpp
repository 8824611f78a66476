#include "app/program/Desktop.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/inspectors/DebugOverlay.h"
#include "app/drivers/Recorder.h"
#include "app/program/Runner.h"
#include "app/drivers/Script.h"
#include "app/program/Termination.h"
#include "core/Gf.h"
#include "flow/DeathController.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/GlRenderer.h"
#include "platform/window/Window.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiRenderer.h"

namespace app {

namespace {

// The pace of a free-running window: the display's 60 Hz, and on a still screen left alone for a
// second, game frames at 10 Hz (no longer than the clock's longest frame, so no real time is lost)
// of which one every two seconds is drawn: on llvmpipe a drawn frame wakes a thread per core, and
// two a second cost a static screen 5 to 9 % of a core here.
constexpr std::chrono::microseconds kDisplayFrame{16667};
constexpr std::chrono::milliseconds kIdleFrame{100};
constexpr std::chrono::milliseconds kIdleAfter{1000};
constexpr std::chrono::milliseconds kIdleDrawEvery{2000};

// A screen that does not change by itself: the start screen (no run yet) and everything shown while
// the game time stands (the pause menu, the death panel).
bool stillScreen(engine::Engine& engine) {
    if (engine.clock().timeScale == 0.0f) return true;
    const game::DeathController* death = game::Gf::death();
    return death && death->Panel0 && death->Panel0->activeInHierarchy();
}

}  // namespace

using SteadyClock = std::chrono::steady_clock;

struct DesktopRunner::Impl {
    const Options& options;
    engine::Engine& engine;
    engine::InputSystem& input;
    engine::Window window;
    engine::GlRenderer renderer;
    engine::UiRenderer ui;
    engine::AudioSystem audio;
    DebugOverlay overlay;
    int overlayDrawCalls = 0;
    int drawCallsBefore = 0;  // the renderer's count of the previous frame, for the overlay
    bool added = false;
    SteadyClock::time_point openedAt;
    int64_t frames = 0;
    double firstFrame = 0;
    SteadyClock::time_point firstSwap;  // when the first frame was on screen
    double steadyFrames = 0;  // [s] wall time of every frame after the first
    // --record: the input as the window delivers it, and the summary a replay prints.
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<WindowInputTap> tap;
    std::unique_ptr<HeadlessRunner> tally;

    Impl(const Options& o, engine::Engine& e, engine::InputSystem& i) : options(o), engine(e), input(i) {}
    void syncSizes() {
        input.setScreenSize(window.size());
        if (options.safeArea) {
            const auto& e = *options.safeArea;
            engine::uiScreen().safe = {e[0], e[1], e[2], e[3]};
        } else {
            engine::uiScreen().safe = window.safeArea();
        }
        renderer.setFramebufferSize(window.framebufferSize());
    }
    bool writeScreenshot();
    // Sent to the background: the run pauses as with the back key, everything is saved (a phone may end
    // the game there without a word) and the sound stops; the caller stops the frames.
    void enterBackground();
    // A new GL context came (the old one went in the background): every GL object is made again.
    void remakeGlObjects();
    std::atomic<bool> asleep{false};  // in the event queue, in the background
    // Right after an event pump: what it delivered reaches the input in the coming frame.
    void delivered() {
        if (tap) tap->delivered(engine.clock().frame + 1, window.size(), input.screenSize());
    }
};

DesktopRunner::DesktopRunner(const Options& options, engine::Engine& engine, engine::InputSystem& input)
    : impl_(std::make_unique<Impl>(options, engine, input)) {}

DesktopRunner::~DesktopRunner() {
    Impl& m = *impl_;
    if (m.added) {
        m.engine.removeSystem(&m.audio);
        m.engine.removeSystem(&m.renderer);
    }
    m.audio.shutdown();
    m.window.setInputClaim(nullptr);
    if (m.window.isOpen()) {
        m.overlay.shutdown();
        m.ui.shutdown();
        m.renderer.shutdown();
    }
    m.window.close();
}

int64_t DesktopRunner::framesRun() const { return impl_->frames; }
double DesktopRunner::firstFrameSeconds() const { return impl_->firstFrame; }
double DesktopRunner::meanFrameSeconds() const {
    return impl_->frames > 1 ? impl_->steadyFrames / static_cast<double>(impl_->frames - 1) : 0.0;
}
int DesktopRunner::lastDrawCalls() const { return impl_->renderer.drawCalls(); }
bool DesktopRunner::overlayOpen() const { return impl_->overlay.isOpen(); }
bool DesktopRunner::overlayReady() const { return impl_->overlay.ready(); }
int DesktopRunner::lastOverlayDrawCalls() const { return impl_->overlayDrawCalls; }
bool DesktopRunner::inBackground() const { return impl_->asleep; }
bool DesktopRunner::soundPaused() const { return impl_->audio.paused(); }
engine::Window& DesktopRunner::window() { return impl_->window; }
long long DesktopRunner::overlaySelection() const { return impl_->overlay.selectedObject(); }
engine::Vec2 DesktopRunner::windowSize() const { return impl_->window.size(); }
engine::Vec2 DesktopRunner::framebufferSize() const { return impl_->window.framebufferSize(); }
std::string DesktopRunner::summary() const { return impl_->tally ? impl_->tally->summary() : std::string(); }

bool DesktopRunner::open(std::string& error) {
    Impl& m = *impl_;
    m.openedAt = SteadyClock::now();
    // Fonts and sounds need no context: they are made on threads of their own while the GL driver
    // loads, which is most of the wait for the window.
    m.ui.prepare(m.engine.config().assetsDir);
    m.audio.prepare();
    engine::WindowConfig config;
    config.gles = m.options.gles;
    config.width = m.options.windowWidth;
    config.height = m.options.windowHeight;
    if (!m.window.open(config, error)) return false;
    if (!m.renderer.init(config.gles, &engine::Window::glProcAddress, error)) {
        error = "the 3D renderer cannot start: " + error;
        m.renderer.shutdown();
        m.window.close();
        return false;
    }
    // Without the UI (or the debug overlay) the game still plays and shows; each has logged why.
    const bool uiReady = m.ui.init(config.gles, m.engine.config().assetsDir);
    // The overlay reads the mouse and keys first: what it takes (a press on it, typing) is not the game's.
    if (m.overlay.init(config.gles)) m.window.setInputClaim(&m.overlay);
    m.renderer.setOverlay([&m, uiReady](engine::Scene& scene, engine::Vec2 size) {
        int calls = 0;
        if (uiReady) {
            m.ui.draw(scene, size);
            calls = m.ui.drawCalls();
        }
        // F1 is read here, after this frame's input step, so the overlay opens in the frame it was pressed.
        if (m.input.keyPressedThisFrame(engine::Key::F1)) m.overlay.toggle();
        m.overlayDrawCalls = m.overlay.draw(scene, m.window.size(), size, m.drawCallsBefore);
        return calls + m.overlayDrawCalls;
    });
    m.engine.addSystem(&m.renderer);
    // Sound comes with the window only: headless runs stay silent and fast. It never stops the game.
    m.audio.start(m.engine.prefs());
    m.engine.addSystem(&m.audio);
    m.added = true;
    m.syncSizes();
    engine::log::info("window: " + m.window.glDescription());
    return true;
}

void DesktopRunner::Impl::enterBackground() {
    if (recorder) recorder->background(engine.clock().frame + 1);
    engine.pauseForBackground();
    engine.saveProgressNow();
    audio.setPaused(true);
    engine::log::info("window: in the background; the run is paused and saved");
}

void DesktopRunner::Impl::remakeGlObjects() {
    std::string error;
    if (!renderer.contextReplaced(error)) engine::log::error("renderer: cannot start again in the new GL context: " + error);
    ui.contextReplaced();
    overlay.contextReplaced();
    engine::log::info("window: a new GL context (" + window.glDescription() + "); every GL object made again");
}

bool DesktopRunner::Impl::writeScreenshot() {
    std::string error;
    if (!renderer.saveScreenshot(options.screenshot, error)) {
        engine::log::error("screenshot: " + error);
        return false;
    }
    engine::Vec2 fb = window.framebufferSize();
    engine::log::info("screenshot: " + options.screenshot + " (" + std::to_string(static_cast<int>(fb.x)) + "x" +
                      std::to_string(static_cast<int>(fb.y)) + ")");
    return true;
}

bool DesktopRunner::run() {
    Impl& m = *impl_;
    if (!m.window.isOpen()) return false;
    const bool recording = !m.options.record.empty();
    if (recording) {
        m.recorder = std::make_unique<Recorder>();
        m.tap = std::make_unique<WindowInputTap>(*m.recorder);
        m.tally = std::make_unique<HeadlessRunner>(m.options, m.engine);
        m.tally->begin();
    }

    const bool budgeted = m.options.frames || m.options.seconds;
    // A recording replays at the headless frame time, so the window steps it too.
    const bool fixedStep = budgeted || recording;
    const int64_t budget = budgeted ? framesFor(m.options) : -1;
    SteadyClock::time_point last = SteadyClock::now();
    // A free-running window never outruns the display's rate (when the swap does not wait for it,
    // as under the offscreen driver or Xvfb, the loop waits itself), and on a still screen left alone
    // it drops to a low rate: a menu with nobody touching it must not cost a phone its battery.
    const bool paced = !fixedStep;
    SteadyClock::time_point lastActive = last;
    SteadyClock::time_point lastDrawn = last;
    bool quitByWindow = false;
    while (!m.engine.quitRequested() && (!budgeted || m.frames < budget)) {
        engine::WindowEvents events = m.window.pollEvents(&m.input);
        m.delivered();
        if (events.quit || terminationRequested()) {
            // Closed or told to end: the progress is saved before anything else happens.
            m.engine.saveProgressNow();
            quitByWindow = true;
            break;
        }
        if (events.background || events.hidden) {
            // Nothing runs in the background: the loop sleeps in the event queue, and the clock restarts
            // on return so no time has passed for the game, which shows its pause menu then.
            if (events.background) m.enterBackground();
            if (events.hidden) {
                m.asleep = true;
                const bool visible = m.window.waitUntilVisible(&m.input, &terminationRequested);
                m.asleep = false;
                m.delivered();
                if (!visible) {
                    quitByWindow = true;
                    break;
                }
            }
            m.audio.setPaused(false);
            last = SteadyClock::now();
            continue;
        }
        if (events.contextReset) m.remakeGlObjects();
        m.syncSizes();
        if (m.recorder) m.recorder->screen(m.engine.clock().frame + 1, m.input.screenSize());
        SteadyClock::time_point now = SteadyClock::now();
        if (events.any || m.overlay.isOpen()) lastActive = now;
        const bool idle = paced && now - lastActive > kIdleAfter && stillScreen(m.engine);
        // Idle, the game still runs every frame (its real-time waits keep their pace) but draws only
        // now and then; the screen shows the last drawn frame meanwhile.
        const bool draw = !idle || now - lastDrawn >= kIdleDrawEvery;
        m.engine.setRenderEnabled(draw);
        float delta = fixedStep ? kFixedFrameSeconds : std::chrono::duration<float>(now - last).count();
        // The phases are timed only while someone looks at them.
        m.engine.setPhaseTiming(m.overlay.isOpen());
        m.engine.frame(delta);
        if (!m.engine.scene()) return false;  // a requested scene failed to load
        ++m.frames;
        m.drawCallsBefore = m.renderer.drawCalls();
        if (m.tally) m.tally->frameDone();
        bool lastFrame = budgeted && m.frames == budget;
        if (lastFrame && !m.options.screenshot.empty() && !m.writeScreenshot()) return false;
        if (draw) {
            m.window.swap();
            lastDrawn = now;
        }
        m.engine.setRenderEnabled(true);
        if (paced) std::this_thread::sleep_until(now + (idle ? kIdleFrame : kDisplayFrame));
        SteadyClock::time_point done = SteadyClock::now();
        if (m.frames == 1) {
            m.firstFrame = std::chrono::duration<double>(done - m.openedAt).count();
            m.firstSwap = done;
        }
        else m.steadyFrames += std::chrono::duration<double>(done - last).count();
        DebugOverlay::FrameTimes t;
        t.total = std::chrono::duration<float>(done - last).count();
        t.logic = static_cast<float>(m.engine.lastLogicSeconds());
        t.physics = static_cast<float>(m.engine.lastSystemSeconds(m.engine.findSystem<engine::PhysicsWorld>()));
        t.navigation = static_cast<float>(m.engine.lastSystemSeconds(m.engine.findSystem<engine::NavWorld>()));
        t.render = static_cast<float>(m.engine.lastSystemSeconds(&m.renderer));
        m.overlay.frameTime(t);
        last = now;
    }
    // A run without a budget ends by closing the window: its last frame is drawn again (the scene has
    // not changed since) for the screenshot, as the back buffer is gone after the swap.
    if (!budgeted && !m.options.screenshot.empty() && m.engine.scene() && (quitByWindow || m.engine.quitRequested())) {
        m.syncSizes();
        m.renderer.render(*m.engine.scene());
        if (!m.writeScreenshot()) return false;
    }
    m.engine.saveProgressNow();
    if (m.recorder) {
        m.tap.reset();
        m.recorder->finish(m.engine.clock().frame);
        std::string error;
        if (!m.recorder->save(m.options.record, error)) engine::log::error("record: " + error);
        else engine::log::info("record: " + m.options.record + " (" + std::to_string(m.recorder->stepCount()) + " steps)");
    }
    // The first swap also on the system's monotonic clock, so that whoever launched the program can
    // tell the whole wait from the launch (loading the libraries included) to the first picture.
    char line[220];
    std::snprintf(line, sizeof line,
                  "desktop: %lld frames, first after %.3f s (on screen at %.6f s of the monotonic clock), mean frame "
                  "%.2f ms, %d draw calls",
                  static_cast<long long>(m.frames), m.firstFrame,
                  std::chrono::duration<double>(m.firstSwap.time_since_epoch()).count(), meanFrameSeconds() * 1000.0,
                  m.renderer.drawCalls());
    engine::log::info(line);
    return true;
}

}  // namespace app
