/*
 * Carries a scene's objects and components through their life: creation, activation, first frame,
 * frame calls, timed sequences, contacts, taps and removal. A newly enabled component waits in
 * pendingFirstFrame_, has its first frame in runFirstFrames, and then joins the per-type lists
 * that runFrameCalls and runAfterUpdate walk. Destruction has two steps: markDestroyed kills the
 * handles and unhooks the components at once, and runDestruction later makes the last callbacks
 * and frees the memory. Callbacks can change the scene in the middle of a pass, so list entries
 * are nulled in place and removed only once the pass is over.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneLoader.h"

namespace engine {
namespace {
constexpr double kWaitEpsilon = 1e-6;  // [s] float frame times summed in double land a hair short
}

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {
    const auto& types = registry::all();
    // Both tables are indexed by ComponentType::id, so the ids must run from 0 to types.size() -
    // 1. A type's slot exists even while the scene has no component of it.
    frameLists_.resize(types.size());
    afterLists_.resize(types.size());
    for (const ComponentType* t : types) {
        frameLists_[t->id].call = t->callFrame;
        afterLists_[t->id].call = t->callAfterUpdate;
    }
    sequences_.reserve(64);
    pendingFirstFrame_.reserve(64);
}

Scene::~Scene() {
    // From here destroy() returns without doing anything, so a callback below cannot queue objects
    // that are about to go anyway.
    unloading_ = true;
    // Everything goes: disable what is enabled, then destroy what was created, as an unload does.
    for (auto& o : objects_)
        for (Component* c : o->componentList_)
            if (c->enableCalled_) {
                // Cleared before the call, so the component already counts as switched off while
                // its onDisable runs.
                c->enableCalled_ = false;
                if (c->type_->callbacks & kCallDisable) c->onDisable();
            }
    // Suspended sequences go before any onDestroy runs and while their owners are still in memory,
    // since destroying a coroutine runs the destructors of its locals.
    for (auto& s : sequences_)
        if (s.handle) s.handle.destroy();
    sequences_.clear();
    for (auto& o : objects_) {
        for (Component* c : o->componentList_) {
            // The handle dies first, so Refs to this component already test false inside its own
            // onDestroy.
            c->killHandle();
            if (c->created_ && (c->type_->callbacks & kCallDestroy)) c->onDestroy();
        }
        o->killHandle();
    }
    objects_.clear();
}

// --- objects ---

GameObject* Scene::createObject(std::string name, GameObject* parent) {
    // objects_ owns the object; the parent's child list and roots_ hold plain pointers to it.
    // Appending keeps objects_ in creation order, which findByName and findWithTag rely on for
    // their "first" match.
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* o = objects_.back().get();
    o->serial_ = ++lastSerial_;
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(o);
    return o;
}

void Scene::activate(GameObject& root) {
    // An object built under an inactive parent stays inactive; one at the root has nothing above
    // it to hold it back.
    root.updateActiveInHierarchy(root.parent_ ? root.parent_->activeInHierarchy_ : true);
}

GameObject* Scene::find(std::string_view path) const {
    size_t slash = path.find('/');
    // For "Canvas/Panel1/Score" slash is 6, first is "Canvas", and the root's own find() gets
    // "Panel1/Score". Without a slash, substr takes the whole path.
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->destroyed_ || r->name_ != first) continue;
        if (slash == std::string_view::npos) return r;
        // A root that has the name but not the rest of the path does not end the search: another
        // root may share its name.
        if (GameObject* found = r->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* Scene::findByName(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    // Unlike the two searches by name, this one passes over inactive objects.
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

GameObject* Scene::instantiate(TemplateRef tpl, Vec3 position, Quat rotation, GameObject* parent) {
    if (!tpl) {
        log::error("instantiate: no template");
        return nullptr;
    }
    GameObject* root = buildTemplate(*this, *tpl.target, parent, position, rotation);
    if (!root) return nullptr;
    engine_->countInstantiation(root->tag());
    // Activation comes after the whole tree is built, so creation and enable callbacks find the
    // template's fields filled in and the children present.
    activate(*root);
    return root;
}

void Scene::markDestroyed(GameObject& object) {
    object.destroyed_ = true;
    if (object.cameras_) forgetMainCamera();
    object.killHandle();
    // Components leave the frame lists now, though onDisable and onDestroy wait for removeObject.
    for (Component* c : object.componentList_) {
        removeFromFrameLists(*c);
        c->killHandle();
    }
    stopSequences(object);
    // A child destroyed earlier is simply marked again: killHandle moves the generation on only
    // once, and a component already unlisted has slot -1.
    for (GameObject* child : object.children_) markDestroyed(*child);
}

void Scene::destroy(GameObject* object) {
    if (!object || object->destroyed_ || unloading_) return;
    markDestroyed(*object);
    // Only the top of the tree is queued; removeObject reaches the children from there.
    destroyedRoots_.push_back(object);
}

void Scene::destroy(GameObject* object, float delaySeconds) {
    if (!object || object->destroyed_) return;
    if (delaySeconds <= 0) return destroy(object);
    // The entry holds a Ref, so an object destroyed by other means before its time leaves an entry
    // that does nothing. At game time 10 with a delay of 2.5, the entry falls due at 12.5.
    delayed_.push_back({Ref<GameObject>(object), engine_->clock().gameTime + delaySeconds});
}

void Scene::removeObject(GameObject& object) {
    // Children go first, so their onDestroy runs before that of the parent's components.
    for (GameObject* child : object.children_) removeObject(*child);
    for (Component* c : object.componentList_) {
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            if (c->type_->callbacks & kCallDisable) c->onDisable();
        }
        // Nulled, not erased: runFirstFrames walks this list by index, and erasing would shift the
        // entries behind it.
        if (c->startQueued_) std::replace(pendingFirstFrame_.begin(), pendingFirstFrame_.end(), c, static_cast<Component*>(nullptr));
        if (c->created_ && (c->type_->callbacks & kCallDestroy)) c->onDestroy();
    }
    object.activeInHierarchy_ = false;
}

void Scene::runDestruction() {
    if (!delayed_.empty()) {
        double now = engine_->clock().gameTime + kWaitEpsilon;
        for (size_t i = 0; i < delayed_.size();) {
            if (delayed_[i].dueGameTime <= now || !delayed_[i].object) {
                GameObject* o = delayed_[i].object.get();
                // The last entry takes the freed place and i stays put, so the moved entry is
                // checked next. This does not keep the order of the entries.
                delayed_[i] = delayed_.back();
                delayed_.pop_back();
                if (o) destroy(o);
            } else {
                ++i;
            }
        }
    }
    if (destroyedRoots_.empty()) return;
    // onDestroy may destroy more objects; take them in the same pass.
    for (size_t i = 0; i < destroyedRoots_.size(); ++i) {
        // Copied out of the vector, because a destroy() inside a callback can append to it and
        // move its storage.
        GameObject* root = destroyedRoots_[i];
        // A child destroyed together with (or after) its parent goes with the parent.
        bool parentGoing = false;
        for (GameObject* p = root->parent_; p; p = p->parent_)
            if (p->destroyed_) parentGoing = true;
        // removeObject on the marked ancestor covers this object as well; handling it here too
        // would take it through removal twice.
        if (parentGoing) continue;
        removeObject(*root);
        auto& siblings = root->parent_ ? root->parent_->children_ : roots_;
        std::erase(siblings, root);
        if (root->uiRectsBelow_ && root->parent_) root->parent_->countUiRects(-static_cast<int64_t>(root->uiRectsBelow_));
        root->parent_ = nullptr;
    }
    destroyedRoots_.clear();
    // Memory is freed only after all the callbacks of this pass, so destroyed objects can still be
    // reached by plain pointer while those run. The queue of raw pointers is emptied first.
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

// --- lifecycle plumbing ---

void Scene::componentBecameActive(Component& c) {
    // Set before onEnable, so that a component switching itself off in that call clears the flag
    // and the check below sees it.
    c.enableCalled_ = true;
    if (c.type_->callbacks & kCallEnable) c.onEnable();
    if (!c.enableCalled_) return;  // switched off again inside onEnable
    if (!c.started_) {
        // A component switched off and on again before its first frame still has its old entry in
        // the queue; the flag prevents a second one.
        if (!c.startQueued_) {
            c.startQueued_ = true;
            pendingFirstFrame_.push_back(&c);
        }
    } else {
        addToFrameLists(c);
    }
}

void Scene::componentBecameInactive(Component& c) {
    c.enableCalled_ = false;
    // An entry in pendingFirstFrame_ stays where it is; runFirstFrames skips it if the component
    // is still off by then.
    removeFromFrameLists(c);
    if (c.type_->callbacks & kCallDisable) c.onDisable();
}

void Scene::addTo(FrameList& list, Component& c, int32_t& slot) {
    // A slot of 0 or more means the component is already listed, so adding it twice has no effect.
    if (slot >= 0) return;
    slot = static_cast<int32_t>(list.items.size());
    list.items.push_back(&c);
}

void Scene::removeFrom(FrameList& list, int32_t& slot) {
    if (slot < 0) return;
    // Leaving a hole keeps the other components' stored slots correct and does not disturb a loop
    // now walking the list.
    list.items[static_cast<size_t>(slot)] = nullptr;
    list.holes = true;
    slot = -1;
}

void Scene::addToFrameLists(Component& c) {
    if (c.type_->callbacks & kCallFrame) addTo(frameLists_[c.type_->id], c, c.frameSlot_);
    if (c.type_->callbacks & kCallAfterUpdate) addTo(afterLists_[c.type_->id], c, c.afterSlot_);
}

void Scene::removeFromFrameLists(Component& c) {
    if (c.frameSlot_ >= 0) removeFrom(frameLists_[c.type_->id], c.frameSlot_);
    if (c.afterSlot_ >= 0) removeFrom(afterLists_[c.type_->id], c.afterSlot_);
}

void Scene::compact(FrameList& list, bool after) {
    // Packs in place and keeps the order: out never passes the read position. [A, null, C] becomes
    // [A, C], and C's slot changes from 2 to 1.
    size_t out = 0;
    for (Component* c : list.items) {
        if (!c) continue;
        (after ? c->afterSlot_ : c->frameSlot_) = static_cast<int32_t>(out);
        list.items[out++] = c;
    }
    list.items.resize(out);
    list.holes = false;
}

void Scene::applicationPause() {
    // By index: a pause may switch objects on (the pause menu), and must not trip over one it makes.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& object = *objects_[i];
        if (object.isDestroyed() || !object.activeInHierarchy()) continue;
        // A copy, so a handler that adds components cannot invalidate the loop; the added ones are
        // not called in this pass.
        const std::vector<Component*> components = object.components();
        for (Component* c : components)
            if (c->started_ && c->isActiveAndEnabled()) c->onApplicationPause();
    }
}

// --- the frame ---

void Scene::saveProgress() {
    // By index: a save may not add objects, but it must not trip over one that does.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& object = *objects_[i];
        if (object.isDestroyed()) continue;
        // Inactive objects and disabled components are asked too, as long as they have had their
        // first frame.
        for (Component* c : object.components())
            if ((c->type_->callbacks & kCallSaveProgress) && c->started_) c->onSaveProgress();
    }
}

void Scene::runFirstFrames() {
    // A first-frame call may bring new objects to life; they get theirs in this same pass.
    for (size_t i = 0; i < pendingFirstFrame_.size(); ++i) {
        Component* c = pendingFirstFrame_[i];
        if (!c) continue;
        // Cleared even if the entry is skipped below, so a component that is off now can be queued
        // again when it is next enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->enableCalled_ || c->object_->destroyed_) continue;
        c->started_ = true;
        if (c->type_->callbacks & kCallFirstFrame) c->onFirstFrame();
        if (c->enableCalled_) addToFrameLists(*c);
    }
    pendingFirstFrame_.clear();
}

void Scene::runFrameCalls() {
    // Components enabled during this pass wait for the next frame: each loop covers the entries it
    // found, by index, so growth of the list during a call is safe.
    for (FrameList& list : frameLists_)
        if (!list.items.empty()) list.call(list.items, list.items.size());
    // Compacting waits until the lists of all types have run, since a call in one list can leave
    // holes in another.
    for (FrameList& list : frameLists_)
        if (list.holes) compact(list, false);
}

void Scene::runAfterUpdate() {
    for (FrameList& list : afterLists_)
        if (!list.items.empty()) list.call(list.items, list.items.size());
    for (FrameList& list : afterLists_)
        if (list.holes) compact(list, true);
}

size_t Scene::frameCallCount() const {
    // Holes count too until the next compact().
    size_t n = 0;
    for (const FrameList& l : frameLists_) n += l.items.size();
    return n;
}

// --- contacts and taps ---

namespace {
template <class Fn>
void forContactTakers(GameObject& o, Fn&& fn) {
    const auto& list = o.components();
    // The size is read again on each turn, because a handler may add components to the object.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // A behaviour hears of contacts only once it has had its first frame: it may set up in that
        // call what its contact handler reads.
        if ((c->type().callbacks & kCallContact) && c->isActiveAndEnabled() && c->hasStarted()) fn(*c);
    }
}
}  // namespace

void Scene::contactBegin(GameObject& a, GameObject& b) {
    // A handler may destroy either object. Its Ref then tests false at once, and the remaining
    // handlers are not told of a contact with something gone.
    Ref<GameObject> ra(&a), rb(&b);
    forContactTakers(a, [&](Component& c) { if (rb) c.onContactBegin(b); });
    if (ra && rb) forContactTakers(b, [&](Component& c) { if (ra) c.onContactBegin(a); });
}

void Scene::contactStay(GameObject& a, GameObject& b) {
    Ref<GameObject> ra(&a), rb(&b);
    forContactTakers(a, [&](Component& c) { if (rb) c.onContactStay(b); });
    if (ra && rb) forContactTakers(b, [&](Component& c) { if (ra) c.onContactStay(a); });
}

void Scene::contactEnd(GameObject& a, GameObject& b) {
    // No Ref check here: the end of a contact is reported even if one side has been destroyed, so
    // a handler can receive such an object. Both must still be in memory.
    forContactTakers(a, [&](Component& c) { c.onContactEnd(b); });
    forContactTakers(b, [&](Component& c) { c.onContactEnd(a); });
}

bool Scene::takesTaps(const GameObject& object) {
    // Looks at component types alone, so it can be true while tap() returns false, for example
    // when the component is disabled.
    for (Component* c : object.components())
        if (c->type().callbacks & kCallTapped) return true;
    return false;
}

bool Scene::takesContacts(const GameObject& object) {
    for (Component* c : object.components())
        if (c->type().callbacks & kCallContact) return true;
    return false;
}

bool Scene::tap(GameObject& target) {
    bool any = false;
    const auto& list = target.components();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if ((c->type().callbacks & kCallTapped) && c->isActiveAndEnabled() && c->hasStarted()) {
            any = true;
            c->onTapped();
        }
    }
    return any;
}

// --- sequences ---

void Scene::startSequence(Component& owner, Sequence sequence) {
    // The handle is now owned here, so each way out must destroy it or store it in sequences_.
    Sequence::Handle h = sequence.release();
    if (!h) return;
    if (!owner.isAlive() || !owner.gameObject().activeInHierarchy()) {
        log::warning("timed sequence not started: '" + owner.gameObject().path() + "' is inactive");
        h.destroy();
        return;
    }
    SequenceEntry e{h, {}, &owner.gameObject()};
    e.owner.setObject(&owner);
    sequences_.push_back(e);
    // The sequence runs at once up to its first wait. If it ends there, its emptied entry stays
    // until runSequences clears it away.
    resumeSequence(sequences_.size() - 1);
}

bool Scene::resumeSequence(size_t index) {
    // A coroutine must not be destroyed while it is executing. The flag makes stopSequences mark
    // such an entry as dropped, and it is destroyed below once control is back.
    sequences_[index].running = true;
    sequences_[index].handle.resume();
    SequenceEntry& e = sequences_[index];  // the vector may have grown meanwhile
    e.running = false;
    if (e.handle.done() || e.dropped) {
        e.handle.destroy();
        e.handle = {};
        return false;
    }
    return true;
}

void Scene::stopSequences(const Component& owner) {
    for (SequenceEntry& e : sequences_) {
        if (!e.handle || e.owner.index != owner.handleIndex()) continue;
        if (e.running) {
            e.dropped = true;
        } else {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

void Scene::stopSequences(const GameObject& owner) {
    for (SequenceEntry& e : sequences_) {
        // The owner is compared by address only, which catches the sequences of all the object's
        // components.
        if (!e.handle || e.ownerObject != &owner) continue;
        if (e.running) {
            e.dropped = true;
        } else {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

size_t Scene::sequenceCount() const {
    size_t n = 0;
    for (const SequenceEntry& e : sequences_)
        if (e.handle && !e.dropped) ++n;
    return n;
}

size_t Scene::orphanSequenceCount() const {
    size_t n = 0;
    for (const SequenceEntry& e : sequences_) {
        if (!e.handle || e.dropped) continue;
        // The cast holds because startSequence stores only components as owners.
        const auto* owner = static_cast<const Component*>(e.owner.getObject());
        if (!owner || !owner->gameObject().activeInHierarchy()) ++n;
    }
    return n;
}

void Scene::runSequences() {
    const Clock& clock = engine_->clock();
    // Sequences started during this pass have already had their first run in startSequence, so
    // they are left for the next one.
    size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        // A requested load ends this scene at the end of the frame, and its timed steps with it: a step
        // that came due on the same frame must not act on what the next scene inherits (a death's
        // freeze of the time scale would otherwise undo the restart that asked for the load).
        if (engine_->sceneLoadPending()) break;
        SequenceEntry& e = sequences_[i];
        if (!e.handle) continue;
        if (e.dropped || !e.owner.getObject()) {
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        const SequenceWait& w = e.handle.promise().wait;
        bool due = false;
        switch (w.kind) {
            // With until at 2.0 and the clock at 1.9999995, the sum is 2.0000005 and the step runs
            // now instead of a frame late.
            case WaitKind::GameSeconds: due = clock.gameTime + kWaitEpsilon >= w.until; break;
            case WaitKind::RealSeconds: due = clock.realTime + kWaitEpsilon >= w.until; break;
            case WaitKind::Frame: due = clock.frame >= w.frame; break;
            case WaitKind::None: due = true; break;
        }
        if (due) resumeSequence(i);
    }
    // Emptied entries go only here, after the loop, because resumeSequence relies on an index
    // staying valid across a resume.
    std::erase_if(sequences_, [](const SequenceEntry& e) { return !e.handle; });
}

}  // namespace engine
