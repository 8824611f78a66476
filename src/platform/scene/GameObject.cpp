/*
 * Works out world transforms from local ones, keeps the object tree and its activity flags in
 * step, and starts or stops components as objects switch on and off. Only local values are stored,
 * so a world read climbs the parents and a world write converts back through the parent.
 * Activation creates a component once and then hands it to the Scene. Callbacks may change the
 * object during a walk, so flags are set before a call and tested again after it.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/Scene.h"

namespace engine {

// --- Transform ---

Vec3 Transform::position() const {
    GameObject* p = parent();
    return p ? p->transform().transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    GameObject* p = parent();
    return p ? p->transform().rotation() * localRotation_ : localRotation_;
}

// Multiplies scales axis by axis up the parents and ignores the rotation between them, so it is
// approximate for a rotated child of an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    GameObject* p = parent();
    return p ? Vec3::scale(p->transform().lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const { return position() + rotation() * Vec3::scale(lossyScale(), local); }

// Undoes transformPoint in reverse order: shift, rotate back, then divide by the scale. An axis
// with zero scale gives 0 instead of a division by zero.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 v = rotation().inverse() * (world - position());
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

void Transform::setPosition(Vec3 world) {
    GameObject* p = parent();
    localPosition_ = p ? p->transform().inverseTransformPoint(world) : world;
}

void Transform::setRotation(Quat world) {
    GameObject* p = parent();
    localRotation_ = p ? p->transform().rotation().inverse() * world : world;
}

void Transform::setParent(GameObject* newParent, bool keepWorld) {
    GameObject& self = *object_;
    if (newParent == self.parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == &self) return;  // would make a cycle
    // World values must be read before the links change, since they are computed through the
    // current parent. Scale is not kept: the local scale stays as it is, so the world size can
    // change.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Scene& scene = self.scene();
    auto& oldList = self.parent_ ? self.parent_->children_ : scene.roots_;
    std::erase(oldList, &self);
    // The whole subtree's count moves with it: off the old chain while parent_ still points there,
    // then onto the new one.
    const int64_t uiRects = self.uiRectsBelow_;
    if (uiRects && self.parent_) self.parent_->countUiRects(-uiRects);
    self.parent_ = newParent;
    (newParent ? newParent->children_ : scene.roots_).push_back(&self);
    if (uiRects && newParent) newParent->countUiRects(uiRects);
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    self.updateActiveInHierarchy(newParent ? newParent->activeInHierarchy() : true);
}

// --- GameObject ---

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    transform_.object_ = this;
}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
    // A loop, not a recursion: the length of the chain is the scene's business, not the stack's.
    size_t length = name_.size();
    for (const GameObject* p = parent_; p; p = p->parent_) length += p->name_.size() + 1;
    std::string out(length, '/');
    size_t end = length;
    // Fills the names in from the back, over a string made of slashes. For c under b under a,
    // length is 5: c goes to 4, b to 2, a to 0, and the slashes at 3 and 1 remain.
    for (const GameObject* o = this; o; o = o->parent_) {
        end -= o->name_.size();
        out.replace(end, o->name_.size(), o->name_);
        if (end > 0) --end;
    }
    return out;
}

GameObject* GameObject::child(std::string_view name) const {
    for (GameObject* c : children_)
        if (c->name_ == name && !c->destroyed_) return c;
    return nullptr;
}

// An empty path gives the object itself; a missing step ends the walk with nullptr.
GameObject* GameObject::find(std::string_view relativePath) const {
    const GameObject* at = this;
    while (!relativePath.empty() && at) {
        size_t slash = relativePath.find('/');
        std::string_view part = relativePath.substr(0, slash);
        at = at->child(part);
        relativePath = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    updateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

Component* GameObject::getComponent(const ComponentType& type) const {
    for (Component* c : componentList_)
        if (c->type_ == &type || detail::isKindOf(*c->type_, type, *c)) return c;
    return nullptr;
}

Component* GameObject::addComponent(const ComponentType& type) {
    Component* c = type.create();
    c->object_ = this;
    c->type_ = &type;
    components_.emplace_back(c);
    componentList_.push_back(c);
    if (type.camera) {
        ++cameras_;
        scene_->forgetMainCamera();
    }
    if (type.uiRect) countUiRects(1);
    if (activeInHierarchy_) {
        // Set before onCreate, so that switching the object off and on inside the callback does
        // not create the component twice.
        c->created_ = true;
        if (type.callbacks & kCallCreate) c->onCreate();
        if (c->enabled_ && activeInHierarchy_ && !destroyed_) scene_->componentBecameActive(*c);
    }
    return c;
}

void GameObject::countUiRects(int64_t n) {
    for (GameObject* o = this; o; o = o->parent_) o->uiRectsBelow_ = static_cast<uint32_t>(o->uiRectsBelow_ + n);
}

void GameObject::updateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (cameras_) scene_->forgetMainCamera();
    if (now) {
        // Creation and enabling, component by component; a callback may switch the object off again,
        // in which case that inner call has already undone what ran so far.
        for (size_t i = 0; i < componentList_.size() && activeInHierarchy_; ++i) {
            Component& c = *componentList_[i];
            if (!c.created_) {
                c.created_ = true;
                if (c.type_->callbacks & kCallCreate) c.onCreate();
            }
            // onCreate may have switched the object off and on again, and that inner call may
            // already have enabled this component.
            if (c.enabled_ && activeInHierarchy_ && !c.enableCalled_ && !destroyed_) scene_->componentBecameActive(c);
        }
        for (size_t i = 0; i < children_.size() && activeInHierarchy_; ++i)
            children_[i]->updateActiveInHierarchy(true);
    } else {
        for (Component* c : componentList_)
            if (c->enableCalled_) scene_->componentBecameInactive(*c);
        scene_->stopSequences(*this);
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->updateActiveInHierarchy(false);
    }
}

}  // namespace engine
