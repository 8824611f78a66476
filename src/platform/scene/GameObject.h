// Scene objects: a name, a tag, an active flag, a transform in a parent hierarchy, and components.
// An object is active in the hierarchy only when it and all its parents are active; activation runs the
// lifecycle of its components as in a mainstream engine (see docs/engine.md for the exact rules).
// The Scene owns every object; an object owns its components; destroying a parent takes its children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace engine {

class Scene;
class GameObject;

class Transform {
public:
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    void setLocalRotation(Quat r) { localRotation_ = r; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    // World space, through the parents.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }

    GameObject& gameObject() const { return *object_; }
    GameObject* parent() const;
    // Reparents; keepWorld keeps the world position and rotation (local values are recomputed).
    void setParent(GameObject* parent, bool keepWorld = true);

private:
    friend class GameObject;
    GameObject* object_ = nullptr;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    // Rises by one with every object the scene creates, so a later object has a larger serial: a walk
    // back from the end of Scene::objects() finds what came since a look at the scene.
    uint64_t serial() const { return serial_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    // "parent/child/name" from the scene root (or template root).
    std::string path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Switching on or off runs onCreate/onEnable/onDisable down the subtree where the effective state
    // changes, and drops the timed sequences of components that go inactive.
    void setActive(bool active);
    // True from destroy() on; the handle is already dead then.
    bool isDestroyed() const { return destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* child(std::string_view name) const;
    // Finds a descendant by a relative path "a/b/c".
    GameObject* find(std::string_view relativePath) const;
    Scene& scene() const { return *scene_; }

    const std::vector<Component*>& components() const { return componentList_; }
    // UiRect components on this object and below it (destroyed ones count until they are removed): none
    // means no UI element anywhere in the subtree.
    uint32_t uiRectsBelow() const { return uiRectsBelow_; }
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    Component* getComponent(const ComponentType& type) const;
    // Adds a component of a registered type; its lifecycle starts as the object's active state allows.
    Component* addComponent(const ComponentType& type);
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(*componentTypeOf<T>()));
    }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    void updateActiveInHierarchy(bool parentActive);
    // The component as a T, or nullptr: dynamic_cast's answer (see detail::isKindOf).
    template <class T>
    static T* as(Component* c);
    // Adds n (which may be negative) to the UI rect counts of this object and every parent.
    void countUiRects(int64_t n);

    Scene* scene_;
    std::string name_;
    uint64_t serial_ = 0;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when the scene activates the object
    bool destroyed_ = false;
    uint16_t cameras_ = 0;  // components of a camera type: switching this object can change the main camera
    uint32_t uiRectsBelow_ = 0;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Component*> componentList_;
};

inline Transform& Component::transform() const { return object_->transform(); }
inline Scene& Component::scene() const { return object_->scene(); }
inline GameObject* Transform::parent() const { return object_->parent(); }

namespace detail {
// Whether components of type `of` are `base`s (the type itself or one derived from it). It is a fact of
// the two types, so it is found with one cast the first time a pair is asked and kept: a cast that
// misses compares type names all the way up the hierarchy, and the game asks for components all the time.
bool isKindOf(const ComponentType& of, const ComponentType& base, const Component& sample);
}  // namespace detail

template <class T>
T* GameObject::as(Component* c) {
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>) {
        if (const ComponentType* t = componentTypeOf<T>()) {
            if (c->type_ == t || detail::isKindOf(*c->type_, *t, *c)) return static_cast<T*>(c);
            return nullptr;
        }
    }
    return dynamic_cast<T*>(c);  // an interface (not a registered type)
}

template <class T>
T* GameObject::getComponent() const {
    for (Component* c : componentList_)
        if (auto* t = as<T>(c)) return t;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (GameObject* c : children_)
        if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (Component* c : componentList_)
        if (auto* t = as<T>(c)) out.push_back(t);
    for (GameObject* c : children_) c->getComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
