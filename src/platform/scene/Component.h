// Components are the parts of a scene object: engine parts (labels, lights, sounds, animators...) and
// behaviours (game logic). Each type is registered once, with one line in its source file, and the
// registration tells the engine which lifecycle calls the type has, so only those are ever made.
// A GameObject owns its components; the Scene calls their lifecycle in the order of the frame.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/time/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Component;

// Which lifecycle calls a component type overrides (found at compile time by its registration).
enum CallbackBits : uint32_t {
    kCallCreate = 1u << 0,
    kCallEnable = 1u << 1,
    kCallDisable = 1u << 2,
    kCallFirstFrame = 1u << 3,
    kCallFrame = 1u << 4,
    kCallAfterUpdate = 1u << 5,
    kCallContact = 1u << 6,
    kCallTapped = 1u << 7,
    kCallDestroy = 1u << 8,
    kCallSaveProgress = 1u << 9,
};

struct ComponentType {
    std::string_view name;
    Component* (*create)() = nullptr;
    uint32_t callbacks = 0;
    // The per-frame lists' loops, one per type, so the type's frame call is a direct (inlinable) call.
    // They run over the first n entries by index: a call may add components to the same list.
    void (*callFrame)(std::vector<Component*>& items, size_t n) = nullptr;
    void (*callAfterUpdate)(std::vector<Component*>& items, size_t n) = nullptr;
    // The type's key (detail::typeKey<T>()): found from a declaration alone, so a class that only names
    // another's Ref fields needs no more than its forward declaration.
    const void* key = nullptr;
    // Tests whether a component is of this type or derived from it.
    bool (*isInstance)(const Component*) = nullptr;
    uint32_t id = 0;  // dense index in registration order, for per-type lists
    // A camera (the type, or a base of it, says kIsCamera): the scene keeps its main camera until one of
    // these comes, goes or is switched.
    bool camera = false;
    // A UI rect (kIsUiRect): every object counts those in its subtree, so a look for the element under a
    // finger skips the world's objects.
    bool uiRect = false;
};

namespace registry {
const ComponentType* add(ComponentType type);
const ComponentType* find(std::string_view name);
const ComponentType* find(const void* key);
const std::vector<const ComponentType*>& all();
}  // namespace registry

namespace detail {
// One address per type, taken without the type's definition (typeid would need it).
template <class T>
struct TypeKey {
    static constexpr char key = 0;
};
template <class T>
constexpr const void* typeKey() {
    return &TypeKey<T>::key;
}
}  // namespace detail

template <class T>
const ComponentType* componentTypeOf() {
    if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Component>) {
        return nullptr;
    } else {
        static const ComponentType* type = registry::find(detail::typeKey<T>());
        return type;
    }
}

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    const ComponentType& type() const { return *type_; }
    template <class T>
    T* getComponent() const;

    bool enabled() const { return enabled_; }
    // Enabling and disabling run onEnable/onDisable as the object's active state allows.
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Its first-frame step has run; only then do contacts and taps reach it.
    bool hasStarted() const { return started_; }

    // The component's fields and operations, for the loader and tools.
    virtual void describe(FieldVisitor& v) { (void)v; }

    // --- lifecycle, called by the engine ---
    // Once, when the object is first active (at load or instantiation, or at first activation).
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Once, before the first frame call, on the first frame the component is active and enabled.
    virtual void onFirstFrame() {}
    virtual void onFrame() {}
    // After every frame call and due timed sequence of this frame (the camera follows here).
    virtual void onAfterUpdate() {}
    // Physics-step contacts with another object's contact shape.
    virtual void onContactBegin(GameObject& other) { (void)other; }
    virtual void onContactStay(GameObject& other) { (void)other; }
    virtual void onContactEnd(GameObject& other) { (void)other; }
    // A touch hit this object's contact shape.
    virtual void onTapped() {}
    // When the object is removed (at the end of the frame it was destroyed in, or at scene unload).
    virtual void onDestroy() {}
    // The program is about to quit or go to the background, where the system may end it without a
    // word: write to the store whatever progress is still only in memory. Called on every component
    // that has had its first frame call and is not destroyed, active or not (an inactive object's
    // values are progress too), before the store is drained.
    virtual void onSaveProgress() {}
    // Right before setEnabled(false) takes effect, whatever the object's active state: for engine parts
    // that hand what they computed over to others (a layout group leaves its children where it put them).
    virtual void onSwitchingOff() {}
    // The program goes to the background (a phone's home key or a call, a minimised window): no frame
    // runs until it returns, and a phone may end it there. Called between frames on every active,
    // enabled component that has had its first frame call; a run pauses itself here as the back key
    // would, so the player comes back to the pause menu rather than to a game already going on.
    virtual void onApplicationPause() {}

    // Starts a timed sequence owned by this component: it runs at once up to its first wait, and is
    // dropped when this component's object is deactivated or destroyed.
    void startSequence(Sequence sequence);
    void stopAllSequences();

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not
    bool startQueued_ = false;
    int32_t frameSlot_ = -1;     // index in the scene's per-type frame list, or -1
    int32_t afterSlot_ = -1;     // index in the scene's per-type after-update list, or -1
};

// Base of the game's behaviours. Behaviours are components whose lifecycle the game writes.
class Behaviour : public Component {};

namespace detail {
template <class T, class M>
constexpr bool overrides(M T::*) {
    return true;
}
template <class M>
constexpr bool overrides(M Component::*) {
    return false;
}

template <class T>
ComponentType makeComponentType(std::string_view name) {
    ComponentType t;
    t.name = name;
    t.create = []() -> Component* { return new T(); };
    t.key = typeKey<T>();
    t.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    uint32_t bits = 0;
    if (overrides(&T::onCreate)) bits |= kCallCreate;
    if (overrides(&T::onEnable)) bits |= kCallEnable;
    if (overrides(&T::onDisable)) bits |= kCallDisable;
    if (overrides(&T::onFirstFrame)) bits |= kCallFirstFrame;
    if (overrides(&T::onFrame)) {
        bits |= kCallFrame;
        t.callFrame = [](std::vector<Component*>& items, size_t n) {
            for (size_t i = 0; i < n; ++i)
                if (Component* c = items[i]) static_cast<T*>(c)->T::onFrame();
        };
    }
    if (overrides(&T::onAfterUpdate)) {
        bits |= kCallAfterUpdate;
        t.callAfterUpdate = [](std::vector<Component*>& items, size_t n) {
            for (size_t i = 0; i < n; ++i)
                if (Component* c = items[i]) static_cast<T*>(c)->T::onAfterUpdate();
        };
    }
    if (overrides(&T::onContactBegin) || overrides(&T::onContactStay) || overrides(&T::onContactEnd))
        bits |= kCallContact;
    if (overrides(&T::onTapped)) bits |= kCallTapped;
    if (overrides(&T::onDestroy)) bits |= kCallDestroy;
    if (overrides(&T::onSaveProgress)) bits |= kCallSaveProgress;
    t.callbacks = bits;
    if constexpr (requires { T::kIsCamera; }) t.camera = T::kIsCamera;
    if constexpr (requires { T::kIsUiRect; }) t.uiRect = T::kIsUiRect;
    return t;
}
}  // namespace detail

// The one registration line of a component type, in its source file:  TA_REGISTER_COMPONENT(Gf)
#define TA_REGISTER_COMPONENT(Type)                                                 \
    static const ::engine::ComponentType* const ta_registered_##Type [[maybe_unused]] = \
        ::engine::registry::add(::engine::detail::makeComponentType<Type>(#Type))

}  // namespace engine
