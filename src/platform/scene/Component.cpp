/*
 * Keeps the process-wide table of component types and carries out the parts of a component that
 * need its object or scene. Registration lines add types to the table, and lookups by name or key
 * hand out pointers to the same entries. Type tests between components are answered from a
 * per-thread cache indexed by the ids given at registration. Switching a component updates its
 * flag first and then tells the scene, while bound operations are found by walking the target's
 * describe() table.
 */
#include "platform/scene/Component.h"

#include <map>
#include <memory>

#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace engine {
namespace registry {
namespace {

struct Registry {
    // Holds each type behind its own pointer, so the addresses kept in the other three containers
    // survive this vector's growth.
    std::vector<std::unique_ptr<ComponentType>> owned;
    std::vector<const ComponentType*> all;
    std::map<std::string_view, const ComponentType*, std::less<>> byName;
    std::map<const void*, const ComponentType*> byKey;
};

Registry& instance() {
    // Built on first use, because registrations run during static initialisation, whose order
    // across source files is not fixed.
    static Registry r;
    return r;
}

}  // namespace

const ComponentType* add(ComponentType type) {
    Registry& r = instance();
    if (auto it = r.byName.find(type.name); it != r.byName.end()) {
        // Two classes with one name would make scene data ambiguous; the first one stays.
        log::error("component type registered twice: " + std::string(type.name));
        return it->second;
    }
    // Taken before the push, so all[id] is the type itself; a refused duplicate uses up no id.
    type.id = static_cast<uint32_t>(r.all.size());
    r.owned.push_back(std::make_unique<ComponentType>(type));
    const ComponentType* t = r.owned.back().get();
    r.all.push_back(t);
    r.byName.emplace(t->name, t);
    r.byKey.emplace(t->key, t);
    return t;
}

const ComponentType* find(std::string_view name) {
    Registry& r = instance();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentType* find(const void* key) {
    Registry& r = instance();
    auto it = r.byKey.find(key);
    return it == r.byKey.end() ? nullptr : it->second;
}

const std::vector<const ComponentType*>& all() { return instance().all; }

}  // namespace registry

namespace detail {
bool isKindOf(const ComponentType& of, const ComponentType& base, const Component& sample) {
    // Per thread, so no lock: 0 not asked yet, 1 yes, -1 no, by [of.id][base.id].
    thread_local std::vector<int8_t> known;
    thread_local size_t types = 0;
    const size_t count = registry::all().size();
    if (count != types || of.id >= count || base.id >= count) {
        // The row length is the type count, so a new count moves every cell and the old answers
        // must go. With 3 types, of.id 2 and base.id 1 share cell 2 * 3 + 1 = 7.
        known.assign(count * count, 0);
        types = count;
        if (of.id >= count || base.id >= count) return base.isInstance(&sample);
    }
    int8_t& k = known[of.id * types + base.id];
    if (k == 0) k = base.isInstance(&sample) ? 1 : -1;
    return k > 0;
}
}  // namespace detail

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Runs while enabled_ is still true.
    if (!enabled) onSwitchingOff();
    enabled_ = enabled;
    if (type_ && type_->camera && object_) object_->scene().forgetMainCamera();
    if (!object_ || object_->isDestroyed()) return;
    if (enabled) {
        if (object_->activeInHierarchy() && created_) scene().componentBecameActive(*this);
    } else if (enableCalled_) {
        // Depends on enableCalled_, not on the active state, so a component whose onEnable never
        // ran is not reported inactive.
        scene().componentBecameInactive(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !object_->isDestroyed();
}

void Component::startSequence(Sequence sequence) { scene().startSequence(*this, std::move(sequence)); }

void Component::stopAllSequences() { scene().stopSequences(*this); }

namespace {

// Finds a named operation and runs it.
class OperationRunner : public NullFieldVisitor {
public:
    OperationRunner(std::string_view name, const OpArg& arg) : name_(name), arg_(arg) {}
    // Turns false after the first match, so op() skips building callables for the remaining
    // entries.
    bool wantsOperations() const override { return !found; }
    void operation(const char* name, OpArgKind, std::function<void(const OpArg&)> invoke) override {
        if (found || name_ != name) return;
        found = true;
        invoke(arg_);
    }
    bool found = false;

private:
    std::string_view name_;
    const OpArg& arg_;
};

}  // namespace

// An argument of the wrong kind still counts as run: op() passes a zero value instead, such as 0
// for a text given to an int operation.
bool invokeBinding(const Binding& binding) {
    Component* target = binding.target.get();
    if (!target) return false;
    OperationRunner runner(binding.operation, binding.arg);
    target->describe(runner);
    if (!runner.found)
        log::warning("no operation '" + binding.operation + "' on " + std::string(target->type().name) + " of '" +
                     target->gameObject().path() + "'");
    return runner.found;
}

}  // namespace engine
