/*
 * Gives access by name to a component's fields and operations, using visitors that walk its
 * describe() table. A FieldFinder notes the kind of the first field with the wanted name and, for
 * bools and numbers, a pointer to the member itself, through which setField and getField then
 * write and read. An OperationFinder keeps the callable instead, so invokeOperation can check and
 * convert the argument before running it. No lookup is cached: every call walks the table again.
 */
#include "platform/scene/FieldAccess.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Component.h"

namespace engine {
namespace {

// Walks the describe() table once and stops caring after the first field of the wanted name; tables
// are a handful of entries, so a linear walk is cheaper than any cache would be to keep right.
class FieldFinder final : public NullFieldVisitor {
public:
    explicit FieldFinder(std::string_view name) : name_(name) {}

    // Missing also means "nothing found yet", and take() relies on that to let just one field
    // through.
    FieldKind kind = FieldKind::Missing;
    bool* boolField = nullptr;
    int32_t* intField = nullptr;
    // Int covers two storage types. After a match of that kind exactly one of intField and
    // byteField is set, so users test intField and otherwise take byteField.
    uint8_t* byteField = nullptr;
    float* floatField = nullptr;

    void visit(const char* n, bool& v) override {
        if (take(n, FieldKind::Bool)) boolField = &v;
    }
    void visit(const char* n, int32_t& v) override {
        if (take(n, FieldKind::Int)) intField = &v;
    }
    void visit(const char* n, uint8_t& v) override {
        if (take(n, FieldKind::Int)) byteField = &v;
    }
    void visit(const char* n, float& v) override {
        if (take(n, FieldKind::Float)) floatField = &v;
    }
    // The kinds from here on are recorded as Other with no pointer, so a caller can tell a listed
    // field it can't reach from a name that isn't listed.
    void visit(const char* n, std::string&) override { take(n, FieldKind::Other); }
    void visit(const char* n, Vec2&) override { take(n, FieldKind::Other); }
    void visit(const char* n, Vec3&) override { take(n, FieldKind::Other); }
    void visit(const char* n, Color&) override { take(n, FieldKind::Other); }
    void visit(const char* n, TemplateRef&) override { take(n, FieldKind::Other); }
    void visit(const char* n, MaterialRef&) override { take(n, FieldKind::Other); }
    void visit(const char* n, AnimationRef&) override { take(n, FieldKind::Other); }
    void visit(const char* n, std::vector<int32_t>&) override { take(n, FieldKind::Other); }
    void visit(const char* n, std::vector<uint8_t>&) override { take(n, FieldKind::Other); }
    void visit(const char* n, std::vector<float>&) override { take(n, FieldKind::Other); }
    void visit(const char* n, std::vector<std::string>&) override { take(n, FieldKind::Other); }
    void visit(const char* n, std::vector<Vec3>&) override { take(n, FieldKind::Other); }
    void visit(const char* n, std::vector<Color>&) override { take(n, FieldKind::Other); }
    void visit(const char* n, std::vector<TemplateRef>&) override { take(n, FieldKind::Other); }
    void visit(const char* n, std::vector<MaterialRef>&) override { take(n, FieldKind::Other); }
    void visit(const char* n, std::vector<Binding>&) override { take(n, FieldKind::Other); }
    void visitRef(const char* n, RefBase&, const ComponentType*) override { take(n, FieldKind::Other); }
    void visitRefArray(const char* n, const RefArrayAccess&, const ComponentType*) override {
        take(n, FieldKind::Other);
    }

private:
    // Returns true just for the first field of the wanted name, so a later duplicate can't replace
    // the kind or set a second pointer.
    bool take(const char* n, FieldKind k) {
        if (kind != FieldKind::Missing || name_ != n) return false;
        kind = k;
        return true;
    }
    std::string_view name_;
};

// Keeps the operation without running it, so that operationKind can ask about one with no side
// effects and invokeOperation can still refuse the argument.
class OperationFinder final : public NullFieldVisitor {
public:
    explicit OperationFinder(std::string_view name) : name_(name) {}
    bool wantsOperations() const override { return true; }
    void operation(const char* n, OpArgKind k, std::function<void(const OpArg&)> fn) override {
        if (found || name_ != n) return;
        found = true;
        kind = k;
        // Moved into the finder because the parameter ends with this call, while the operation is
        // run after describe() has returned.
        invoke = std::move(fn);
    }

    bool found = false;
    OpArgKind kind = OpArgKind::None;
    std::function<void(const OpArg&)> invoke;

private:
    std::string_view name_;
};

constexpr std::string_view kEnabled = "enabled";

// Returning the finder by value is fine, since its pointers lead into the component and not into
// the finder. They must not be used after the component is gone.
FieldFinder find(Component& c, std::string_view name) {
    FieldFinder f(name);
    c.describe(f);
    return f;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. NaN and both infinities give 0,
// while finite values beyond the int32_t range stop at its ends, so 3e9 gives 2147483647. The
// clamp is done in double because a float can't hold 2147483647 exactly.
int32_t roundToInt(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::lround(std::clamp<double>(v, -2147483648.0, 2147483647.0)));
}

}  // namespace

FieldKind fieldKind(Component& component, std::string_view name) {
    FieldFinder f = find(component, name);
    // Reached only when the table has no such field, so a type's own "enabled" field takes
    // precedence over the component's flag. setField and getField keep the same order.
    if (f.kind == FieldKind::Missing && name == kEnabled) return FieldKind::Bool;
    return f.kind;
}

bool setField(Component& component, std::string_view name, const OpArg& value) {
    FieldFinder f = find(component, name);
    if (f.kind == FieldKind::Missing && name == kEnabled) {
        if (!std::holds_alternative<bool>(value)) return false;
        // Goes through setEnabled instead of writing the flag, so the enable and disable callbacks
        // run as for any other switch.
        component.setEnabled(std::get<bool>(value));
        return true;
    }
    switch (f.kind) {
        case FieldKind::Bool:
            // Numbers are refused here, and the Int and Float cases refuse bools in turn: 1 does
            // not stand for true.
            if (!std::holds_alternative<bool>(value)) return false;
            *f.boolField = std::get<bool>(value);
            return true;
        case FieldKind::Int: {
            // Both number types end up in one int32_t first, so int and byte fields share the
            // rounding: 2.6 is stored as 3.
            int32_t v;
            if (auto* i = std::get_if<int32_t>(&value)) v = *i;
            else if (auto* x = std::get_if<float>(&value)) v = roundToInt(*x);
            else return false;
            if (f.intField) *f.intField = v;
            else *f.byteField = static_cast<uint8_t>(std::clamp(v, 0, 255));
            return true;
        }
        case FieldKind::Float:
            if (auto* x = std::get_if<float>(&value)) *f.floatField = *x;
            else if (auto* i = std::get_if<int32_t>(&value)) *f.floatField = static_cast<float>(*i);
            else return false;
            return true;
        case FieldKind::Missing:
        case FieldKind::Other:
            break;
    }
    return false;
}

bool setBoolField(Component& component, std::string_view name, bool value) {
    return setField(component, name, OpArg(value));
}
bool setIntField(Component& component, std::string_view name, int32_t value) {
    return setField(component, name, OpArg(value));
}
bool setFloatField(Component& component, std::string_view name, float value) {
    return setField(component, name, OpArg(value));
}

OpArg getField(Component& component, std::string_view name) {
    FieldFinder f = find(component, name);
    switch (f.kind) {
        case FieldKind::Bool: return OpArg(*f.boolField);
        // Bytes are widened to int32_t, so a reader has one integer type to test for.
        case FieldKind::Int: return OpArg(f.intField ? *f.intField : static_cast<int32_t>(*f.byteField));
        case FieldKind::Float: return OpArg(*f.floatField);
        case FieldKind::Missing:
            if (name == kEnabled) return OpArg(component.enabled());
            break;
        case FieldKind::Other: break;
    }
    // Missing and Other fields both end here with the empty value; fieldKind tells them apart.
    return OpArg();
}

std::optional<bool> getBoolField(Component& component, std::string_view name) {
    OpArg v = getField(component, name);
    if (auto* b = std::get_if<bool>(&v)) return *b;
    return std::nullopt;
}

// A float field gives nullopt rather than a rounded value, although setIntField can write to one.
std::optional<int32_t> getIntField(Component& component, std::string_view name) {
    OpArg v = getField(component, name);
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    return std::nullopt;
}

std::optional<float> getFloatField(Component& component, std::string_view name) {
    OpArg v = getField(component, name);
    if (auto* x = std::get_if<float>(&v)) return *x;
    // Widening an int field lets a caller that works in floats read either number kind.
    if (auto* i = std::get_if<int32_t>(&v)) return static_cast<float>(*i);
    return std::nullopt;
}

std::optional<OpArgKind> operationKind(Component& component, std::string_view name) {
    OperationFinder f(name);
    component.describe(f);
    if (!f.found) return std::nullopt;
    return f.kind;
}

// Returns false before anything runs when the name is unknown or the argument doesn't fit.
bool invokeOperation(Component& component, std::string_view name, const OpArg& arg) {
    OperationFinder f(name);
    component.describe(f);
    if (!f.found) return false;
    // A copy, because arg is const and the cases below may replace the value with one of another
    // type.
    OpArg converted = arg;
    const bool none = std::holds_alternative<std::monostate>(arg);
    switch (f.kind) {
        // An operation without a parameter accepts whatever was passed and drops it.
        case OpArgKind::None: converted = std::monostate{}; break;
        case OpArgKind::Bool:
            // In this and the following cases an empty argument is let through and handed on still
            // empty.
            if (!none && !std::holds_alternative<bool>(arg)) return false;
            break;
        case OpArgKind::Int:
            // Uses the same rounding as setField, so 2.6 reaches an int operation as 3. Bools and
            // texts are refused.
            if (auto* x = std::get_if<float>(&arg)) converted = roundToInt(*x);
            else if (!none && !std::holds_alternative<int32_t>(arg)) return false;
            break;
        case OpArgKind::Float:
            if (auto* i = std::get_if<int32_t>(&arg)) converted = static_cast<float>(*i);
            else if (!none && !std::holds_alternative<float>(arg)) return false;
            break;
        case OpArgKind::String:
            // Numbers and bools are not turned into text.
            if (!none && !std::holds_alternative<std::string>(arg)) return false;
            break;
    }
    // Runs after describe() has finished, so the operation does not act on the component in the
    // middle of the table walk.
    f.invoke(converted);
    return true;
}

}  // namespace engine
