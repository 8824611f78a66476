/*
 * Plays random input into the running scene: presses on controls, drags, back keys, stick pushes
 * and taps. Each late frame first releases or advances what earlier frames began, then, once a
 * random gap has run out, draws one new action. Points are kept in screen coordinates and flipped
 * only on the way into the input system. Taps and drags share one finger counter, so a tap can
 * land while a drag is under way. Anything still held is tracked in members, which a scene change
 * uses to let go.
 */
#include "app/drivers/RandomInput.h"

#include <cmath>

#include "platform/ads/LocalAdNetwork.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"

namespace app {

namespace {
// Shares of the actions, in per mille; what is left is a tap at a random point.
constexpr int32_t kPressShare = 380;
constexpr int32_t kDragShare = 160;
constexpr int32_t kBackShare = 60;
constexpr int32_t kStickShare = 80;
// Drawn separately from the shares above: the 400 per mille left over go on to the ordinary roll.
constexpr int32_t kAdCloseShare = 600;  // while an ad is up, of every action
constexpr int kDragFramesMin = 2;
constexpr int kDragFramesMax = 40;
constexpr double kStickSecondsMax = 2.0;  // [s]

bool adUp(engine::Scene& scene) {
    const engine::GameObject* screen = scene.findByName(engine::kAdScreenName);
    return screen && !screen->isDestroyed() && screen->activeInHierarchy();
}

bool quits(const engine::Button& button) {
    for (const engine::Binding& binding : button.onClick)
        if (binding.operation == "Quit") return true;
    return false;
}

// The walk starts at the object itself, so the ad screen counts as being under itself.
bool underAdScreen(const engine::GameObject& o) {
    for (const engine::GameObject* p = &o; p; p = p->parent())
        if (p->name() == engine::kAdScreenName) return true;
    return false;
}
}  // namespace

RandomInput::RandomInput(engine::InputSystem& input, uint64_t seed) : input_(input), random_(seed ^ 0x5eed0f7a11ULL) {}

// Screen y grows upward and window y downward: at a height of 720, y 100 becomes 620. The same
// flip turns a window point back.
engine::Vec2 RandomInput::toWindow(engine::Vec2 screenPoint) const {
    return {screenPoint.x, input_.screenSize().y - screenPoint.y};
}

engine::Vec2 RandomInput::randomPoint() {
    const engine::Vec2 size = input_.screenSize();
    return {random_.rangeFloat(0.0f, size.x - 1.0f), random_.rangeFloat(0.0f, size.y - 1.0f)};
}

// Whatever is drawn on top takes the finger: a quit control there would end the storm.
bool RandomInput::quitAt(engine::Scene& scene, engine::Vec2 screenPoint) const {
    // The topmost element may be a label or picture inside a button, so its parents are searched
    // too.
    for (engine::GameObject* o = input_.uiElementAt(scene, screenPoint); o; o = o->parent())
        if (const auto* button = o->getComponent<engine::Button>(); button && quits(*button)) return true;
    return false;
}

// Returns false when a quit control held the tap back, so callers count only taps that were sent.
bool RandomInput::tapAt(engine::Scene& scene, engine::Vec2 screenPoint) {
    if (quitAt(scene, screenPoint)) return false;
    const int32_t finger = nextFinger_++;
    input_.fingerDown(finger, toWindow(screenPoint));
    input_.fingerUp(finger, toWindow(screenPoint));
    return true;
}

// The controls that show now, each pressed at its centre; an ad's own controls when adOnly.
bool RandomInput::pressRandomControl(engine::Scene& scene, bool adOnly) {
    candidates_.clear();
    for (const auto& o : scene.objects()) {
        if (!o || o->isDestroyed() || !o->activeInHierarchy()) continue;
        auto* button = o->getComponent<engine::Button>();
        if (!button || !button->interactable || (adOnly && !underAdScreen(*o))) continue;
        if (quits(*button)) continue;  // quitting would end the storm; everything else is fair game
        candidates_.emplace_back(button);
    }
    if (candidates_.empty()) return false;
    engine::Button* button = candidates_[static_cast<size_t>(random_.range(0, static_cast<int32_t>(candidates_.size())))].get();
    auto* rect = button ? button->getComponent<engine::UiRect>() : nullptr;
    if (!rect) return false;
    // Where the control is drawn, through the canvas scaler the input reads fingers with.
    const engine::Vec2 window = engine::referenceToWindow(rect->rect().center(), input_.screenSize());
    // tapAt takes a screen point and flips it again, hence the flip here. It also tests what
    // really lies on top at that point, which may not be the chosen control.
    return tapAt(scene, {window.x, input_.screenSize().y - window.y});
}

void RandomInput::stepDrag() {
    if (drag_.finger < 0) return;
    drag_.done += 1;
    // With 4 frames the moves go to 0.25, 0.5 and 0.75 of the way, and the fourth step lifts the
    // finger at the end point. The minimum of 2 frames leaves at least one move before the lift.
    const float t = static_cast<float>(drag_.done) / static_cast<float>(drag_.frames);
    const engine::Vec2 at{drag_.from.x + (drag_.to.x - drag_.from.x) * t, drag_.from.y + (drag_.to.y - drag_.from.y) * t};
    if (drag_.done >= drag_.frames) {
        input_.fingerUp(drag_.finger, toWindow(at));
        drag_.finger = -1;
    } else {
        input_.fingerMove(drag_.finger, toWindow(at));
    }
}

void RandomInput::act(engine::Scene& scene) {
    if (adUp(scene) && random_.range(0, 1000) < kAdCloseShare) {
        if (pressRandomControl(scene, true)) ++counts_.adCloses;
        return;
    }
    int32_t roll = random_.range(0, 1000);
    // Each share is taken off in turn until the roll goes negative: 450 leaves 70 after presses,
    // then -90 after drags, so it is a drag. Rolls from 680 up end as a tap.
    if ((roll -= kPressShare) < 0) {
        if (pressRandomControl(scene, false)) ++counts_.presses;
        return;
    }
    if ((roll -= kDragShare) < 0) {
        if (drag_.finger >= 0) return;  // one finger drags at a time; the taps go on beside it
        drag_.from = randomPoint();
        drag_.to = randomPoint();
        // The finger goes down at one end and lifts at the other, so both are tested before a
        // finger number is taken.
        if (quitAt(scene, drag_.from) || quitAt(scene, drag_.to)) return;
        drag_.finger = nextFinger_++;
        drag_.frames = random_.range(kDragFramesMin, kDragFramesMax + 1);
        drag_.done = 0;
        input_.fingerDown(drag_.finger, toWindow(drag_.from));
        ++counts_.drags;
        return;
    }
    if ((roll -= kBackShare) < 0) {
        input_.keyDown(engine::Key::Back);
        backDown_ = true;
        ++counts_.backKeys;
        return;
    }
    if ((roll -= kStickShare) < 0) {
        const float angle = random_.rangeFloat(0.0f, 6.2831853f);
        // At most 1, so the stick never leaves its unit circle.
        const float travel = random_.rangeFloat(0.0f, 1.0f);
        input_.gamepadStick(std::cos(angle) * travel, std::sin(angle) * travel);
        stickUntil_ = engine::Engine::current()->clock().realTime + random_.rangeFloat(0.1f, kStickSecondsMax);
        ++counts_.sticks;
        return;
    }
    if (tapAt(scene, randomPoint())) ++counts_.taps;
}

void RandomInput::lateFrame(engine::Scene& scene) {
    const double now = engine::Engine::current()->clock().realTime;
    // Released before act can press it again, so the key stays down from one late frame to the
    // next.
    if (backDown_) {
        input_.keyUp(engine::Key::Back);
        backDown_ = false;
    }
    if (stickUntil_ >= 0 && now >= stickUntil_) {
        input_.gamepadStick(0, 0);
        stickUntil_ = -1;
    }
    // Runs before act, so a new drag makes its first move a frame after its finger goes down.
    stepDrag();
    if (now < nextAt_) return;
    nextAt_ = now + random_.rangeFloat(static_cast<float>(kGapMin), static_cast<float>(kGapMax));
    act(scene);
}

// A scene change lifts every finger and key: the next scene starts with the hands off.
void RandomInput::sceneUnloading(engine::Scene&) {
    if (drag_.finger >= 0) input_.fingerUp(drag_.finger, toWindow(drag_.to));
    drag_.finger = -1;
    if (backDown_) input_.keyUp(engine::Key::Back);
    backDown_ = false;
    if (stickUntil_ >= 0) input_.gamepadStick(0, 0);
    stickUntil_ = -1;
    candidates_.clear();
}

}  // namespace app
