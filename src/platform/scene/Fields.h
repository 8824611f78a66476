// The field and operation tables of components: each component lists its public fields and bindable
// operations once, in describe(FieldVisitor&), and the same table drives the scene loader, validation,
// watches and debug views. Nothing is listed twice.
// Components implement describe(); the loader and tools implement FieldVisitor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"

namespace engine {

class GameObject;
class Component;
struct ComponentType;
struct ObjectTemplate;
struct Material;
struct AnimationController;

template <class T>
const ComponentType* componentTypeOf();

// An object template ("template:cube" in scene data): a stored object tree that instantiate() copies.
struct TemplateRef {
    const ObjectTemplate* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
    friend bool operator==(TemplateRef a, TemplateRef b) { return a.target == b.target; }
};

// A shared material asset ("material:floor").
struct MaterialRef {
    const Material* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
    friend bool operator==(MaterialRef a, MaterialRef b) { return a.target == b.target; }
};

// An animation controller asset ("animation:fade").
struct AnimationRef {
    const AnimationController* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
};

// The value given to a bound operation: none, or one literal.
using OpArg = std::variant<std::monostate, bool, int32_t, float, std::string>;
enum class OpArgKind { None, Bool, Int, Float, String };

// An operation of a component bound in scene data (a button's click, an animation event):
// {"target": "@path#Type", "op": "Name", "arg": literal}. Resolved by name when it runs, so it never
// holds a pointer across frames.
struct Binding {
    Ref<Component> target;
    std::string operation;
    OpArg arg;
};
// Runs the bound operation if its target still exists; false if it is gone or has no such operation.
bool invokeBinding(const Binding& binding);

// Type-erased access to a std::vector<Ref<T>> field.
struct RefArrayAccess {
    void* vector;
    size_t (*size)(void* vector);
    void (*resize)(void* vector, size_t n);
    RefBase& (*at)(void* vector, size_t i);
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // --- the typed entry points describe() uses ---
    void field(const char* name, bool& v) { visit(name, v); }
    void field(const char* name, int32_t& v) { visit(name, v); }
    void field(const char* name, uint8_t& v) { visit(name, v); }
    void field(const char* name, float& v) { visit(name, v); }
    void field(const char* name, std::string& v) { visit(name, v); }
    void field(const char* name, Vec2& v) { visit(name, v); }
    void field(const char* name, Vec3& v) { visit(name, v); }
    void field(const char* name, Color& v) { visit(name, v); }
    void field(const char* name, TemplateRef& v) { visit(name, v); }
    void field(const char* name, MaterialRef& v) { visit(name, v); }
    void field(const char* name, AnimationRef& v) { visit(name, v); }
    void field(const char* name, std::vector<int32_t>& v) { visit(name, v); }
    void field(const char* name, std::vector<uint8_t>& v) { visit(name, v); }
    void field(const char* name, std::vector<float>& v) { visit(name, v); }
    void field(const char* name, std::vector<std::string>& v) { visit(name, v); }
    void field(const char* name, std::vector<Vec3>& v) { visit(name, v); }
    void field(const char* name, std::vector<Color>& v) { visit(name, v); }
    void field(const char* name, std::vector<TemplateRef>& v) { visit(name, v); }
    void field(const char* name, std::vector<MaterialRef>& v) { visit(name, v); }
    void field(const char* name, std::vector<Binding>& v) { visit(name, v); }
    template <class T>
    void field(const char* name, Ref<T>& v) {
        visitRef(name, v, componentTypeOf<T>());
    }
    template <class T>
    void field(const char* name, std::vector<Ref<T>>& v) {
        RefArrayAccess access{
            &v, [](void* p) { return static_cast<std::vector<Ref<T>>*>(p)->size(); },
            [](void* p, size_t n) { static_cast<std::vector<Ref<T>>*>(p)->resize(n); },
            [](void* p, size_t i) -> RefBase& { return (*static_cast<std::vector<Ref<T>>*>(p))[i]; }};
        visitRefArray(name, access, componentTypeOf<T>());
    }

    // A bindable operation, with no argument or one bool, int, float or text argument:
    //   v.op("Play", [this] { Play(); });   v.op("SetLayout", [this](int32_t i) { SetLayout(i); });
    template <class Fn>
    void op(const char* name, Fn&& fn);

    // --- what visitors implement ---
    virtual void visit(const char* name, bool& v) = 0;
    virtual void visit(const char* name, int32_t& v) = 0;
    virtual void visit(const char* name, uint8_t& v) = 0;
    virtual void visit(const char* name, float& v) = 0;
    virtual void visit(const char* name, std::string& v) = 0;
    virtual void visit(const char* name, Vec2& v) = 0;
    virtual void visit(const char* name, Vec3& v) = 0;
    virtual void visit(const char* name, Color& v) = 0;
    virtual void visit(const char* name, TemplateRef& v) = 0;
    virtual void visit(const char* name, MaterialRef& v) = 0;
    virtual void visit(const char* name, AnimationRef& v) = 0;
    virtual void visit(const char* name, std::vector<int32_t>& v) = 0;
    virtual void visit(const char* name, std::vector<uint8_t>& v) = 0;
    virtual void visit(const char* name, std::vector<float>& v) = 0;
    virtual void visit(const char* name, std::vector<std::string>& v) = 0;
    virtual void visit(const char* name, std::vector<Vec3>& v) = 0;
    virtual void visit(const char* name, std::vector<Color>& v) = 0;
    virtual void visit(const char* name, std::vector<TemplateRef>& v) = 0;
    virtual void visit(const char* name, std::vector<MaterialRef>& v) = 0;
    virtual void visit(const char* name, std::vector<Binding>& v) = 0;
    // type is the component type a Ref<T> needs, or nullptr for Ref<GameObject>.
    virtual void visitRef(const char* name, RefBase& ref, const ComponentType* type) = 0;
    virtual void visitRefArray(const char* name, const RefArrayAccess& access, const ComponentType* type) = 0;

    // Only visitors that bind or list operations pay for building them.
    virtual bool wantsOperations() const { return false; }
    virtual void operation(const char* name, OpArgKind kind, std::function<void(const OpArg&)> invoke) {
        (void)name, (void)kind, (void)invoke;
    }
};

// A visitor that ignores everything; derive from it to handle only some kinds.
class NullFieldVisitor : public FieldVisitor {
public:
    void visit(const char*, bool&) override {}
    void visit(const char*, int32_t&) override {}
    void visit(const char*, uint8_t&) override {}
    void visit(const char*, float&) override {}
    void visit(const char*, std::string&) override {}
    void visit(const char*, Vec2&) override {}
    void visit(const char*, Vec3&) override {}
    void visit(const char*, Color&) override {}
    void visit(const char*, TemplateRef&) override {}
    void visit(const char*, MaterialRef&) override {}
    void visit(const char*, AnimationRef&) override {}
    void visit(const char*, std::vector<int32_t>&) override {}
    void visit(const char*, std::vector<uint8_t>&) override {}
    void visit(const char*, std::vector<float>&) override {}
    void visit(const char*, std::vector<std::string>&) override {}
    void visit(const char*, std::vector<Vec3>&) override {}
    void visit(const char*, std::vector<Color>&) override {}
    void visit(const char*, std::vector<TemplateRef>&) override {}
    void visit(const char*, std::vector<MaterialRef>&) override {}
    void visit(const char*, std::vector<Binding>&) override {}
    void visitRef(const char*, RefBase&, const ComponentType*) override {}
    void visitRefArray(const char*, const RefArrayAccess&, const ComponentType*) override {}
};

namespace detail {
template <class Fn>
struct OpTraits;
template <class C, class R>
struct OpTraits<R (C::*)() const> {
    static constexpr OpArgKind kind = OpArgKind::None;
};
template <class C, class R, class A>
struct OpTraits<R (C::*)(A) const> {
    using Arg = std::decay_t<A>;
    static constexpr OpArgKind kind = std::is_same_v<Arg, bool>      ? OpArgKind::Bool
                                      : std::is_same_v<Arg, int32_t> ? OpArgKind::Int
                                      : std::is_same_v<Arg, float>   ? OpArgKind::Float
                                                                     : OpArgKind::String;
};
}  // namespace detail

template <class Fn>
void FieldVisitor::op(const char* name, Fn&& fn) {
    if (!wantsOperations()) return;
    using Traits = detail::OpTraits<decltype(&std::decay_t<Fn>::operator())>;
    constexpr OpArgKind kind = Traits::kind;
    operation(name, kind, [fn = std::forward<Fn>(fn)](const OpArg& arg) {
        if constexpr (kind == OpArgKind::None) {
            (void)arg;
            fn();
        } else if constexpr (kind == OpArgKind::Bool) {
            fn(std::holds_alternative<bool>(arg) ? std::get<bool>(arg) : false);
        } else if constexpr (kind == OpArgKind::Int) {
            fn(std::holds_alternative<int32_t>(arg) ? std::get<int32_t>(arg) : 0);
        } else if constexpr (kind == OpArgKind::Float) {
            // Scene data may write a whole number for a float argument.
            fn(std::holds_alternative<float>(arg)     ? std::get<float>(arg)
               : std::holds_alternative<int32_t>(arg) ? static_cast<float>(std::get<int32_t>(arg))
                                                      : 0.0f);
        } else {
            fn(std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg) : std::string());
        }
    });
}

}  // namespace engine
