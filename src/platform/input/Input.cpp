#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/BackKeyButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

namespace engine {
namespace {

InputSystem* gInput = nullptr;
constexpr float kPickDistance = 1000.0f;  // [m] taps reach shapes this far from the camera

// Bottom-left screen pixels to UI units, through the canvas scaler.
Vec2 toReference(Vec2 screenPoint, Vec2 screenSize) {
    UiScreen screen = uiScreen();
    screen.window = screenSize;
    const float k = screen.unitsPerPoint();
    return {screenPoint.x * k, screenPoint.y * k};
}

// What a finger on this element talks to: the nearest pointer handler or live button on it or above it,
// up to its canvas.
GameObject* handlerFor(GameObject* element) {
    for (GameObject* o = element; o; o = o->parent()) {
        for (Component* c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (dynamic_cast<PointerHandler*>(c)) return o;
            if (auto* b = dynamic_cast<Button*>(c); b && b->interactable) return o;
        }
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}

bool blocksPointer(const GameObject& o) {
    for (Component* c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        // A cast that misses costs a comparison of type names per base: each kind is asked once.
        if (const auto* image = dynamic_cast<const Image*>(c)) {
            if (image->raycastTarget) return true;
            continue;
        }
        if (dynamic_cast<const Button*>(c) || dynamic_cast<const PointerHandler*>(c)) return true;
    }
    return false;
}

// Walks a canvas subtree in drawing order (parents first, later siblings on top).
void collect(GameObject& o, Vec2 reference, int32_t order, GameObject*& best, int32_t& bestOrder) {
    // Only an object with a UiRect can be the element; a subtree with none (a cube, the arena) is passed.
    if (!o.activeInHierarchy() || o.isDestroyed() || o.uiRectsBelow() == 0) return;
    // Every press walks the whole scene, a cube's many components included: one look at each
    // component's registered type (neither type has subtypes) instead of two casts over the list.
    static const ComponentType* const canvasType = componentTypeOf<Canvas>();
    static const ComponentType* const rectType = componentTypeOf<UiRect>();
    Canvas* canvas = nullptr;
    UiRect* rect = nullptr;
    for (Component* c : o.components()) {
        const ComponentType* type = &c->type();
        if (!canvas && type == canvasType) canvas = static_cast<Canvas*>(c);
        else if (!rect && type == rectType) rect = static_cast<UiRect*>(c);
    }
    if (canvas) order = canvas->sortOrder;
    if (rect && rect->enabled() && blocksPointer(o) && rect->containsPoint(reference) && order >= bestOrder) {
        best = &o;
        bestOrder = order;
    }
    for (GameObject* c : o.children()) collect(*c, reference, order, best, bestOrder);
}

template <class Fn>
void forHandlers(GameObject& o, Fn&& fn) {
    for (Component* c : o.components())
        if (auto* h = dynamic_cast<PointerHandler*>(c); h && c->isActiveAndEnabled()) fn(*h);
}

}  // namespace

bool screenPointToLocalPointInRectangle(const UiRect& rect, Vec2 screenPoint, Vec2 screenSize, Vec2& local) {
    if (screenSize.x <= 0 || screenSize.y <= 0) return false;
    PixelRect r = rect.rect();
    Vec2 reference = toReference(screenPoint, screenSize);
    local = {reference.x - (r.x + rect.pivot.x * r.width), reference.y - (r.y + rect.pivot.y * r.height)};
    return true;
}

InputSystem::InputSystem() {
    gInput = this;
    uiScreen() = UiScreen{screen_, {}};
    events_.reserve(64);
    fingers_.reserve(kMaxTouches);
    touches_.reserve(kMaxTouches);
}

InputSystem::~InputSystem() {
    if (gInput == this) gInput = nullptr;
}

InputSystem* inputSystem() { return gInput; }

const InputSystem& input() {
    if (gInput) return *gInput;
    // The stand-in's constructor resets the UI screen as a program's input system does: keep it.
    const UiScreen kept = uiScreen();
    static const InputSystem still;  // never fed: no touches, axes at rest
    uiScreen() = kept;
    // Its constructor registered it; a stand-in must not hide the program's input system made later.
    if (gInput == &still) gInput = nullptr;
    return still;
}

void InputSystem::setScreenSize(Vec2 windowPixels) {
    if (windowPixels.x > 0 && windowPixels.y > 0) screen_ = windowPixels;
    uiScreen().window = screen_;
}

void InputSystem::fingerDown(int32_t id, Vec2 p) { events_.push_back({Event::Down, id, toScreen(p)}); }
void InputSystem::fingerMove(int32_t id, Vec2 p) { events_.push_back({Event::Move, id, toScreen(p)}); }
void InputSystem::fingerUp(int32_t id, Vec2 p) { events_.push_back({Event::Up, id, toScreen(p)}); }

void InputSystem::keyDown(Key key) {
    auto i = static_cast<size_t>(key);
    if (!held_[i]) pendingPress_[i] = true;
    held_[i] = true;
}

void InputSystem::keyUp(Key key) { held_[static_cast<size_t>(key)] = false; }

void InputSystem::gamepadStick(float x, float y) { stick_ = {std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)}; }
void InputSystem::gamepadSouth(bool down) { south_ = down; }

float InputSystem::axis(std::string_view name) const {
    auto key = [&](Key k) { return held_[static_cast<size_t>(k)] ? 1.0f : 0.0f; };
    auto stick = [](float v) { return std::fabs(v) < kStickDeadZone ? 0.0f : v; };
    float v = 0;
    if (name == "Horizontal") {
        v = std::clamp(key(Key::D) + key(Key::Right) - key(Key::A) - key(Key::Left), -1.0f, 1.0f);
        if (v == 0) v = stick(stick_.x);
    } else if (name == "Vertical") {
        v = std::clamp(key(Key::W) + key(Key::Up) - key(Key::S) - key(Key::Down), -1.0f, 1.0f);
        if (v == 0) v = stick(stick_.y);
    }
    return v;
}

bool InputSystem::button(std::string_view name) const {
    if (name == "Jump") return held_[static_cast<size_t>(Key::Space)] || south_;
    return false;
}

Button* InputSystem::pressedButton() const {
    for (const Finger& f : fingers_)
        if (GameObject* o = f.uiTarget.get())
            if (auto* b = o->getComponent<Button>()) return b;
    return nullptr;
}

InputSystem::Finger* InputSystem::finger(int32_t id) {
    for (Finger& f : fingers_)
        if (f.id == id && !f.ended) return &f;
    return nullptr;
}

GameObject* InputSystem::uiElementAt(Scene& scene, Vec2 screenPoint) const {
    Vec2 reference = toReference(screenPoint, screen_);
    GameObject* best = nullptr;
    int32_t bestOrder = INT32_MIN;
    for (GameObject* root : scene.roots()) collect(*root, reference, INT32_MIN, best, bestOrder);
    return best;
}

bool InputSystem::worldToScreen(Scene& scene, Vec3 world, Vec2& screenPoint) const {
    Camera* camera = mainCamera(scene);
    return camera && worldToScreenPoint(*camera, world, screen_, screenPoint);
}

bool InputSystem::worldToUi(Scene& scene, Vec3 world, Vec2& uiPoint) const {
    Vec2 screen;
    if (!worldToScreen(scene, world, screen)) return false;
    uiPoint = windowToReference({screen.x, screen_.y - screen.y}, screen_);
    return true;
}

void InputSystem::press(Scene& scene, Finger& f) {
    GameObject* element = uiElementAt(scene, f.position);
    if (!element) {
        f.onUi = false;
        pick(scene, f.position);
        return;
    }
    f.onUi = true;
    ++uiPresses_;
    GameObject* handler = handlerFor(element);
    f.uiTarget = handler;
    if (handler) {
        PointerEvent e{f.position, screen_, nullptr};
        forHandlers(*handler, [&](PointerHandler& h) { h.onPointerDown(e); });
    }
}

void InputSystem::release(Scene& scene, Finger& f) {
    GameObject* handler = f.uiTarget.get();
    f.uiTarget = nullptr;
    if (!handler) return;
    PointerEvent e{f.position, screen_, nullptr};
    forHandlers(*handler, [&](PointerHandler& h) { h.onPointerUp(e); });
    // A button clicks when the finger lifts over the element it pressed.
    if (auto* b = handler->getComponent<Button>()) {
        GameObject* under = uiElementAt(scene, f.position);
        for (GameObject* o = under; o; o = o->parent())
            if (o == handler) {
                b->click();
                break;
            }
    }
}

void InputSystem::pick(Scene& scene, Vec2 screenPoint) {
    Camera* camera = mainCamera(scene);
    PhysicsWorld* physics = PhysicsWorld::of(scene);
    if (!camera || !physics) return;
    Ray ray = screenPointToRay(*camera, screenPoint, screen_);
    if (GameObject* hit = physics->raycast(ray.origin, ray.direction, kPickDistance, &Scene::takesTaps)) {
        ++tapsDelivered_;
        scene.tap(*hit);
    }
}

void InputSystem::input(Scene& scene) {
    for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i) {
        pressedThisFrame_[i] = pendingPress_[i];
        pendingPress_[i] = false;
    }
    backPressed_ = pressedThisFrame_[static_cast<size_t>(Key::Escape)] || pressedThisFrame_[static_cast<size_t>(Key::Back)];
    if (backPressed_ && backToScreen(scene)) backPressed_ = false;

    std::erase_if(fingers_, [](const Finger& f) { return f.ended; });
    for (Finger& f : fingers_) {
        f.began = false;
        f.moved = {};
    }
    for (const Event& e : events_) {
        Finger* f = finger(e.finger);
        switch (e.kind) {
            case Event::Down:
                if (!f && fingers_.size() < static_cast<size_t>(kMaxTouches))
                    fingers_.push_back({e.finger, e.position, {}, true, false, {}, false});
                break;
            case Event::Move:
                if (f) {
                    f->moved = f->moved + (e.position - f->position);
                    f->position = e.position;
                }
                break;
            case Event::Up:
                if (f) {
                    f->moved = f->moved + (e.position - f->position);
                    f->position = e.position;
                    f->ended = true;
                }
                break;
        }
    }
    events_.clear();

    // UI first: a finger that lands on an element belongs to the UI until it lifts.
    for (size_t i = 0; i < fingers_.size(); ++i) {
        Finger& f = fingers_[i];
        if (f.began) press(scene, f);
        if (GameObject* handler = f.uiTarget.get(); handler && !f.began && (f.moved.x != 0 || f.moved.y != 0)) {
            PointerEvent e{f.position, screen_, nullptr};
            forHandlers(*handler, [&](PointerHandler& h) { h.onDrag(e); });
        }
        if (f.ended) release(scene, f);
    }

    // The game sees only the fingers the UI did not take: a thumb on the joystick rolls the ball through
    // the joystick and must not drag the figure as well.
    touches_.clear();
    for (const Finger& f : fingers_) {
        if (f.onUi) continue;
        TouchPhase phase = f.began                          ? TouchPhase::Began
                           : f.ended                        ? TouchPhase::Ended
                           : (f.moved.x != 0 || f.moved.y != 0) ? TouchPhase::Moved
                                                            : TouchPhase::Stationary;
        touches_.push_back({f.id, f.position, f.moved, phase});
    }
}

bool InputSystem::backToScreen(Scene& scene) {
    BackKeyButton* top = nullptr;
    int32_t topOrder = INT32_MIN;
    for (const auto& o : scene.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        auto* taker = o->getComponent<BackKeyButton>();
        if (!taker || !taker->enabled()) continue;
        int32_t order = INT32_MIN;
        for (const GameObject* p = o.get(); p; p = p->parent())
            if (const auto* canvas = p->getComponent<Canvas>()) {
                order = canvas->sortOrder;
                break;
            }
        // Equal orders: the screen made later is drawn later, on top.
        if (order >= topOrder) {
            top = taker;
            topOrder = order;
        }
    }
    if (!top) return false;
    if (Button* b = top->button.get()) b->click();
    return true;
}

void InputSystem::sceneUnloading(Scene&) {
    for (Finger& f : fingers_) f.uiTarget = nullptr;
}

}  // namespace engine
