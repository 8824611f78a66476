// A loaded scene: its objects, the per-type lists of components that have frame calls, its timed
// sequences and pending destructions. The Engine runs one scene at a time and calls its phases in the
// order of the frame (docs/engine.md); physics and input call the contact and tap dispatchers.
// Owned by the Engine; a scene load replaces it whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Fields.h"
#include "platform/scene/GameObject.h"

namespace engine {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();  // unload: onDisable and onDestroy for every component, then every object goes
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const { return *engine_; }

    // --- objects ---
    // Creates an object under parent (or at the root). It is not activated until activate() runs for
    // it (the loader and instantiate() do that), so fields can be filled in first.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Runs activation for a freshly built object tree: creation and enabling where it is active.
    void activate(GameObject& root);
    const std::vector<GameObject*>& roots() const { return roots_; }
    // By path from the root ("Canvas/Panel1/Score"), including inactive objects.
    GameObject* find(std::string_view path) const;
    // The first live object with this name anywhere in the scene, including inactive ones.
    GameObject* findByName(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    size_t objectCount() const { return objects_.size(); }
    // Every object of the scene in creation order, destroyed ones included until the end of the frame.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // What mainCamera() (render/Projection.h) found last, kept until an object holding a camera switches
    // on or off, goes or gets one, or a camera is switched: the answer cannot change otherwise.
    bool mainCameraKnown() const { return mainCameraKnown_; }
    Component* knownMainCamera() const { return mainCamera_; }
    void rememberMainCamera(Component* camera) const {
        mainCamera_ = camera;
        mainCameraKnown_ = true;
    }
    void forgetMainCamera() { mainCameraKnown_ = false; }

    // Creates the template's objects at a world position and rotation; creation runs at once.
    GameObject* instantiate(TemplateRef tpl, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // Destroys an object and its children: handles go dead at once, removal happens at the end of the
    // frame (onDisable, onDestroy). With a delay: after that many seconds of game time.
    void destroy(GameObject* object);
    void destroy(GameObject* object, float delaySeconds);

    // --- the frame's phases, in order (the Engine calls them) ---
    void runFirstFrames();
    bool hasPendingFirstFrames() const { return !pendingFirstFrame_.empty(); }
    void runFrameCalls();
    void runSequences();
    void runAfterUpdate();
    void runDestruction();
    // onSaveProgress for every component that takes it (see Component::onSaveProgress).
    void saveProgress();

    // --- dispatch from physics and input ---
    void contactBegin(GameObject& a, GameObject& b);
    void contactStay(GameObject& a, GameObject& b);
    void contactEnd(GameObject& a, GameObject& b);
    // Calls onTapped of the object's active, enabled components; false if none takes taps.
    bool tap(GameObject& target);
    static bool takesTaps(const GameObject& object);
    static bool takesContacts(const GameObject& object);
    // The program goes to the background: onApplicationPause (see Component) on every component due it.
    void applicationPause();

    // --- sequences (Component::startSequence lands here) ---
    void startSequence(Component& owner, Sequence sequence);
    void stopSequences(const Component& owner);
    void stopSequences(const GameObject& owner);
    size_t sequenceCount() const;
    // Queued sequences whose owning component is gone or whose object is switched off. The engine
    // drops those at once, so anything above 0 is a sequence that outlived its owner (the soak's
    // invariant checker reads it every frame).
    size_t orphanSequenceCount() const;

    // Counts for tools and tests.
    size_t frameCallCount() const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct FrameList {
        void (*call)(std::vector<Component*>& items, size_t n) = nullptr;
        std::vector<Component*> items;
        bool holes = false;
    };
    struct SequenceEntry {
        Sequence::Handle handle;
        RefBase owner;            // the component
        const GameObject* ownerObject;
        bool running = false;
        bool dropped = false;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        double dueGameTime;
    };

    // Lifecycle plumbing for GameObject and Component.
    void componentBecameActive(Component& c);    // object active and component enabled
    void componentBecameInactive(Component& c);  // object inactive or component disabled
    void createComponent(Component& c);
    void addToFrameLists(Component& c);
    void removeFromFrameLists(Component& c);
    static void addTo(FrameList& list, Component& c, int32_t& slot);
    static void removeFrom(FrameList& list, int32_t& slot);
    static void compact(FrameList& list, bool after);
    void markDestroyed(GameObject& object);
    void removeObject(GameObject& object);
    bool resumeSequence(size_t index);

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    uint64_t lastSerial_ = 0;
    std::vector<GameObject*> roots_;
    std::vector<Component*> pendingFirstFrame_;
    std::vector<FrameList> frameLists_;   // by ComponentType::id
    std::vector<FrameList> afterLists_;   // by ComponentType::id
    std::vector<SequenceEntry> sequences_;
    std::vector<DelayedDestroy> delayed_;
    std::vector<GameObject*> destroyedRoots_;
    bool unloading_ = false;
    mutable Component* mainCamera_ = nullptr;
    mutable bool mainCameraKnown_ = false;
};

}  // namespace engine
