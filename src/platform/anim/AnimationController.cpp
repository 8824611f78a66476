/*
 * Turns a JSON description of an animation state machine into a checked AnimationController, and
 * samples the tracks of such a controller at a given time. Loading reads and parses the text, then
 * parseController walks the tree and hands tracks and events to their own parsers. References
 * between states, transitions and parameters become indices into the controller's lists, while
 * component types, fields and operations are checked against real component instances. The first
 * broken rule throws a LoadError, which the public loader turns into a null result and an error
 * line starting with the file path.
 */
#include "platform/anim/AnimationController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/FieldAccess.h"
#include "platform/file/TextFile.h"

namespace engine {

using Json = nlohmann::json;
using Controller = AnimationController;

// Returns the index of the first state with this name, or -1. The loader stores these indices in
// next, defaultState and the transitions, so the states list must not be reordered once they are
// resolved.
int Controller::findState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Same contract as findState: the index in parameters, or -1. Transition conditions keep this
// index rather than the name.
int Controller::findParameter(std::string_view paramName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == paramName) return static_cast<int>(i);
    return -1;
}

// How many floats of a key's value are in use. Parsing and sampling both take the width from here,
// so a new property with several components needs its case here or only its first component is
// copied. The default covers Active, Alpha and Field.
int keyWidth(Controller::Property property) {
    switch (property) {
        case Controller::Property::LocalPosition:
        case Controller::Property::LocalScale: return 3;
        case Controller::Property::Color: return 4;
        default: return 1;
    }
}

// Writes keyWidth(track.property) floats to out and leaves the rest of the array alone. Keys must
// be in ascending time order, which parseTrack enforces. For example, with keys 0 at t=0 and 10 at
// t=2, sampling at 0.5 gives f = 0.25 and the result 2.5.
void sampleTrack(const Controller::Track& track, float t, float out[4]) {
    const auto& keys = track.keys;
    const int width = keyWidth(track.property);
    auto copy = [&](const Controller::Key& k) { std::copy(k.value, k.value + width, out); };
    // With no keys out is not written at all, so the caller's previous contents remain.
    if (keys.empty()) return;
    // Before the first key its value is held. This also guarantees that upper_bound below cannot
    // return begin(), which makes after - 1 valid.
    if (t < keys.front().t) return copy(keys.front());
    // The last key at or before t: equal times make an instant jump to the later key.
    auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                  [](float time, const Controller::Key& k) { return time < k.t; });
    const Controller::Key& a = *(after - 1);
    // Past the last key its value is held, and there is no next key to blend with. A stepped track
    // keeps the earlier key's value until the next key's time is reached.
    if (after == keys.end() || track.stepped) return copy(a);
    const Controller::Key& b = *after;
    const float f = (t - a.t) / (b.t - a.t);  // b.t > a.t, as upper_bound skipped equal times
    for (int i = 0; i < width; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * f;
}

namespace {

// Every check throws one of these with the words that follow the file name in the error line.
struct LoadError {
    std::string text;
};

// Joins place and problem, as in "state 'open' track 0 ('Door' alpha): key 1: time is negative".
// An empty where means the problem concerns the root of the document. As it never returns, callers
// can use the checked value straight after the test.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LoadError{where.empty() ? what : where + ": " + what};
}

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// Rejects misspelt keys instead of silently ignoring them. The argument must already be known to
// be an object, so callers run requireObject first. A key starting with "//" passes whatever its
// value is.
void allowKeys(const Json& object, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().rfind("//", 0) == 0) continue;  // a comment, as in scene data
        bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
        if (!known) fail(where, "unknown key " + inQuotes(it.key()));
    }
}

// Returns its argument so that a check and a reference binding fit in one expression. The
// reference points into the parsed tree and lives as long as that does.
const Json& requireObject(const Json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object");
    return j;
}

float number(const Json& j, const std::string& where) {
    if (!j.is_number()) fail(where, "expected a number");
    const double d = j.get<double>();
    // The range is tested on the double, before the cast, because converting a double outside
    // float's range is undefined. For example 1e39 is a valid double but exceeds float's maximum
    // of about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) fail(where, "number out of range");
    return static_cast<float>(d);
}

bool boolean(const Json& j, const std::string& where) {
    if (!j.is_boolean()) fail(where, "expected true or false");
    return j.get<bool>();
}

// Returns a reference into the JSON tree, not a copy, so whatever must outlive the parse has to be
// copied from it.
const std::string& text(const Json& j, const std::string& where) {
    if (!j.is_string()) fail(where, "expected a text");
    return j.get_ref<const std::string&>();
}

// A literal argument or value: bool, whole number (int), other number (float) or text.
OpArg literal(const Json& j, const std::string& where, bool allowText) {
    // How the number is written decides the kind: 5 becomes an int and 5.0 a float. That matters
    // in checkOperation, which accepts an int for a float argument but not the reverse.
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) {
        // The parser stores non-negative whole numbers as unsigned 64-bit, and a very large one
        // would wrap when read as int64_t. So 3000000000 is caught here as huge, while -3000000000
        // is caught by the INT32_MIN test below.
        const bool huge = j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT32_MAX);
        const int64_t v = huge ? 0 : j.get<int64_t>();
        if (huge || v < INT32_MIN || v > INT32_MAX) fail(where, "whole number out of range");
        return static_cast<int32_t>(v);
    }
    if (j.is_number()) return number(j, where);
    if (allowText && j.is_string()) return j.get<std::string>();
    fail(where, allowText ? "expected true, false, a number or a text" : "expected true, false or a number");
}

// Object paths in controllers are relative to the animator's object: "a/b", or "" for the object itself.
void checkPath(std::string_view path, const std::string& where) {
    // An empty path is valid and means the animator's own object, so front() and back() are only
    // called on paths that have characters.
    if (!path.empty() && (path.front() == '@' || path.front() == '/'))
        fail(where, "path " + inQuotes(path) + " must be relative to the animator's object, without '@' or '/'");
    if (path.find("//") != std::string_view::npos || (!path.empty() && path.back() == '/'))
        fail(where, "path " + inQuotes(path) + " has an empty name in it");
}

// Never returns null: an empty or unregistered name fails the load, so callers may dereference the
// result at once.
const ComponentType* componentType(std::string_view typeName, const std::string& where) {
    if (typeName.empty()) fail(where, "missing component type");
    const ComponentType* type = registry::find(typeName);
    if (!type) fail(where, "unknown component type " + inQuotes(typeName));
    return type;
}

// What a component type lists in describe(), asked of a throwaway instance: components do nothing until
// they are added to an object, so making one is free of side effects. One instance per type and file.
class TypeProbes {
public:
    // Finds or makes the instance for a type by linear search. The returned reference stays valid
    // when made_ grows, because the vector moves the owning pointers and not the components
    // themselves.
    Component& of(const ComponentType* type) {
        for (auto& [t, c] : made_)
            if (t == type) return *c;
        made_.emplace_back(type, std::unique_ptr<Component>(type->create()));
        return *made_.back().second;
    }

private:
    std::vector<std::pair<const ComponentType*, std::unique_ptr<Component>>> made_;
};

// None stands for an OpArg that holds none of the four types tested here.
OpArgKind kindOf(const OpArg& v) {
    if (std::holds_alternative<bool>(v)) return OpArgKind::Bool;
    if (std::holds_alternative<int32_t>(v)) return OpArgKind::Int;
    if (std::holds_alternative<float>(v)) return OpArgKind::Float;
    if (std::holds_alternative<std::string>(v)) return OpArgKind::String;
    return OpArgKind::None;
}

// A bool value needs a bool field; a number an int or float field.
void checkField(TypeProbes& probes, const ComponentType* type, const std::string& field, bool boolValue,
                const std::string& where) {
    const std::string name = std::string(type->name) + "." + field;
    // The first two cases end in fail, which does not return, so they cannot fall through into the
    // Bool case. Int and Float fields are treated alike: a fractional number for an int field
    // passes this check.
    switch (fieldKind(probes.of(type), field)) {
        case FieldKind::Missing: fail(where, std::string(type->name) + " has no field " + inQuotes(field));
        case FieldKind::Other: fail(where, name + " is not a bool or number field");
        case FieldKind::Bool:
            if (!boolValue) fail(where, name + " is a bool field and takes true or false");
            return;
        case FieldKind::Int:
        case FieldKind::Float:
            if (boolValue) fail(where, name + " is a number field and takes numbers");
            return;
    }
}

// The same rule as bindings in scene data: the argument's kind is the operation's, or a whole number
// for a float argument.
void checkOperation(TypeProbes& probes, const ComponentType* type, const std::string& op, const OpArg& arg,
                    const std::string& where) {
    std::optional<OpArgKind> kind = operationKind(probes.of(type), op);
    if (!kind) fail(where, std::string(type->name) + " has no operation " + inQuotes(op));
    const OpArgKind given = kindOf(arg);
    // Widening goes one way only: 2 is accepted for a float operation, but 2.0 is refused for an
    // int operation.
    if (given != *kind && !(given == OpArgKind::Int && *kind == OpArgKind::Float))
        fail(where, "operation " + inQuotes(op) + " takes a different argument");
}

// "path#Type" or "path#Type.field" (member true).
void splitTarget(const std::string& spec, bool member, Controller::Event& e, const std::string& where) {
    // Worked example with member true: "Door/Lamp#Light.intensity" has its '#' at 9, giving target
    // "Door/Lamp" and rest "Light.intensity"; the dot at 5 then gives member "intensity" and type
    // name "Light". The split is at the first '#' and the first dot after it.
    const size_t hash = spec.find('#');
    if (hash == std::string::npos)
        fail(where, inQuotes(spec) + " should be " + (member ? "\"path#Type.field\"" : "\"path#Type\""));
    e.target = spec.substr(0, hash);
    checkPath(e.target, where);
    std::string rest = spec.substr(hash + 1);
    if (member) {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos || dot + 1 == rest.size())
            fail(where, inQuotes(spec) + " should be \"path#Type.field\"");
        // The member must be copied out before resize cuts it off the end of rest.
        e.member = rest.substr(dot + 1);
        rest.resize(dot);
    }
    // When member is false, whatever follows the '#' is looked up whole, so a dot there becomes
    // part of the type name. An empty type name, as in "a#" or "a#.x", is reported by
    // componentType.
    e.componentType = componentType(rest, where);
}

// Fixed names are matched first; anything else has to be "Type.field" with text on both sides of
// the first dot. Only that last form fills componentType and field in the track, and the field
// itself is not checked until parseTrack has read the keys.
Controller::Property parseProperty(const std::string& name, Controller::Track& track, const std::string& where) {
    using P = Controller::Property;
    if (name == "localPosition") return P::LocalPosition;
    if (name == "localScale") return P::LocalScale;
    if (name == "active") return P::Active;
    if (name == "color") return P::Color;
    if (name == "alpha") return P::Alpha;
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        fail(where, "unknown property " + inQuotes(name) +
                        " (localPosition, localScale, active, color, alpha or \"Type.field\")");
    track.componentType = componentType(name.substr(0, dot), where);
    track.field = name.substr(dot + 1);
    return P::Field;
}

// Stores the value as floats in key.value, with true as 1 and false as 0. It relies on
// track.property being set already, and for a Field track it must see the first key first.
void parseKeyValue(const Json& j, Controller::Track& track, bool firstKey, Controller::Key& key,
                   const std::string& where) {
    using P = Controller::Property;
    switch (track.property) {
        case P::LocalPosition:
        case P::LocalScale:
        case P::Color: {
            const size_t width = static_cast<size_t>(keyWidth(track.property));
            if (!j.is_array() || j.size() != width)
                fail(where, width == 3 ? "value should be [x, y, z]" : "value should be [r, g, b, a]");
            for (size_t i = 0; i < width; ++i) key.value[i] = number(j[i], where);
            return;
        }
        case P::Active: key.value[0] = boolean(j, where) ? 1.0f : 0.0f; return;
        case P::Alpha: key.value[0] = number(j, where); return;
        case P::Field:
            // The first key fixes the kind of the whole Field track: a boolean makes it stepped, a
            // number makes it interpolated. Later keys must match, so true followed by 0.5 is an
            // error.
            if (firstKey) track.stepped = j.is_boolean();
            if (track.stepped) {
                if (!j.is_boolean()) fail(where, "value should be true or false like the first key");
                key.value[0] = j.get<bool>() ? 1.0f : 0.0f;
            } else {
                if (!j.is_number()) fail(where, "value should be a number like the first key");
                key.value[0] = number(j, where);
            }
            return;
    }
}

// Builds one track in a fixed order: target, property, keys, then the field check. The order
// matters because parseKeyValue reads the property, and checkField needs the kind that the first
// key settles.
Controller::Track parseTrack(const Json& j, TypeProbes& probes, const std::string& where) {
    requireObject(j, where);
    allowKeys(j, {"target", "property", "keys"}, where);
    Controller::Track track;
    // Optional keys are tested with contains before being read, here and throughout, since
    // operator[] on a const JSON object requires the key to exist. Without 'target' the path stays
    // empty and means the animator's own object.
    if (j.contains("target")) track.target = text(j["target"], where + ": target");
    checkPath(track.target, where);
    if (!j.contains("property")) fail(where, "missing 'property'");
    const std::string& property = text(j["property"], where + ": property");
    // From here on, errors also name the target and property, which are easier to find in a file
    // than a track number.
    const std::string at = where + " (" + inQuotes(track.target) + " " + property + ")";
    track.property = parseProperty(property, track, at);
    // Active is an on/off value, so it must never be blended. A Field track may still change this
    // flag when its first key is parsed.
    track.stepped = track.property == Controller::Property::Active;
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
        fail(at, "'keys' should be a list of [time, value] with at least one key");
    const Json& keys = j["keys"];
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string keyAt = at + ": key " + std::to_string(i);
        if (!keys[i].is_array() || keys[i].size() != 2) fail(keyAt, "should be [time, value]");
        Controller::Key key;
        key.t = number(keys[i][0], keyAt);
        if (key.t < 0) fail(keyAt, "time is negative");
        // Only going backwards is refused. Equal times are allowed, because sampleTrack uses them
        // for an instant jump: keys at 1 with value 0 and again at 1 with value 5 give 5 at t=1.
        if (i > 0 && key.t < track.keys.back().t) fail(keyAt, "time is before the previous key's");
        parseKeyValue(keys[i][1], track, i == 0, key, keyAt);
        track.keys.push_back(key);
    }
    // Runs after the loop because stepped tells whether the keys were booleans, and that is
    // unknown until one has been read. The check for a non-empty list above ensures there was one.
    if (track.property == Controller::Property::Field)
        checkField(probes, track.componentType, track.field, track.stepped, at);
    return track;
}

// Needs the state's length, so the caller must have parsed that first. Exactly one of the three
// actions is filled in, and kind tells which of the shared fields target, componentType, member
// and value have been set.
Controller::Event parseEvent(const Json& j, float length, TypeProbes& probes, const std::string& where) {
    requireObject(j, where);
    allowKeys(j, {"t", "setActive", "call", "set"}, where);
    Controller::Event e;
    if (!j.contains("t")) fail(where, "missing 't'");
    e.t = number(j["t"], where + ": t");
    // Both ends are included, so an event may sit exactly at the end. In a state of length 0 the
    // only valid time is 0.
    if (e.t < 0 || e.t > length) fail(where, "time " + j["t"].dump() + " is outside the state's length");
    const int kinds = int(j.contains("setActive")) + int(j.contains("call")) + int(j.contains("set"));
    if (kinds != 1) fail(where, "needs exactly one of 'setActive', 'call', 'set'");
    if (j.contains("setActive")) {
        const Json& a = j["setActive"];
        const std::string at = where + ": setActive";
        if (!a.is_array() || a.size() != 2) fail(at, "should be [\"path\", true or false]");
        e.kind = Controller::EventKind::SetActive;
        e.target = text(a[0], at);
        checkPath(e.target, at);
        e.value = boolean(a[1], at);
    } else if (j.contains("call")) {
        const Json& c = j["call"];
        const std::string at = where + ": call";
        requireObject(c, at);
        allowKeys(c, {"target", "op", "arg"}, at);
        if (!c.contains("target") || !c.contains("op")) fail(at, "needs 'target' and 'op'");
        e.kind = Controller::EventKind::Call;
        splitTarget(text(c["target"], at + ": target"), false, e, at);
        e.member = text(c["op"], at + ": op");
        if (e.member.empty()) fail(at, "empty 'op'");
        // Without 'arg' the value stays as the Event was constructed, and checkOperation still
        // compares its kind with what the operation takes.
        if (c.contains("arg")) e.value = literal(c["arg"], at + ": arg", true);
        checkOperation(probes, e.componentType, e.member, e.value, at);
    } else {
        const Json& s = j["set"];
        const std::string at = where + ": set";
        if (!s.is_array() || s.size() != 2) fail(at, "should be [\"path#Type.field\", value]");
        e.kind = Controller::EventKind::Set;
        splitTarget(text(s[0], at), true, e, at);
        // Texts are not accepted here, because checkField allows only bool and number fields.
        e.value = literal(s[1], at, false);
        checkField(probes, e.componentType, e.member, std::holds_alternative<bool>(e.value), at);
    }
    return e;
}

// Fills the controller in dependency order: parameters and state names come first, since state
// bodies, defaultState and transitions look them up. A failed check throws out of here, and the
// unique_ptr then frees the half-built controller.
std::unique_ptr<Controller> parseController(const Json& root, std::string_view name) {
    requireObject(root, "");
    allowKeys(root, {"parameters", "defaultState", "states", "transitions"}, "");
    auto c = std::make_unique<Controller>();
    c->name = std::string(name);
    // Shared by every track and event of the file, so a component type used many times is
    // instantiated once.
    TypeProbes probes;

    if (root.contains("parameters")) {
        // Each key is a parameter name and its boolean is stored with it. Names are free, so
        // allowKeys is not applied and a key starting with "//" counts as a parameter too. The
        // JSON library iterates objects in key order, so indices follow sorted names and not the
        // order in the file.
        const Json& params = requireObject(root["parameters"], "parameters");
        for (auto it = params.begin(); it != params.end(); ++it)
            c->parameters.push_back({it.key(), boolean(it.value(), "parameters: " + inQuotes(it.key()))});
    }

    if (!root.contains("states") || !root["states"].is_object() || root["states"].empty())
        fail("", "'states' should be an object with at least one state");
    const Json& states = root["states"];
    // Names first, so that "next" can point at any state.
    for (auto it = states.begin(); it != states.end(); ++it) {
        c->states.emplace_back();
        c->states.back().name = it.key();
    }
    for (auto it = states.begin(); it != states.end(); ++it) {
        // The reference stays valid through the loop body because no states are added after the
        // first pass. The lookup cannot fail, as that pass added every key.
        Controller::State& s = c->states[static_cast<size_t>(c->findState(it.key()))];
        const std::string where = "state " + inQuotes(s.name);
        const Json& j = requireObject(it.value(), where);
        allowKeys(j, {"length", "loop", "next", "realTime", "tracks", "events"}, where);
        if (!j.contains("length")) fail(where, "missing 'length'");
        s.length = number(j["length"], where + ": length");
        if (s.length < 0) fail(where, "length is negative");
        if (j.contains("loop")) s.loop = boolean(j["loop"], where + ": loop");
        // Negative lengths were refused above, so this catches a length of 0, which is otherwise
        // allowed for a state that does not loop.
        if (s.loop && s.length <= 0) fail(where, "a looping state needs a length above 0");
        if (j.contains("realTime")) s.realTime = boolean(j["realTime"], where + ": realTime");
        if (j.contains("next")) {
            if (s.loop) fail(where, "a looping state never ends, so it cannot have 'next'");
            const std::string& next = text(j["next"], where + ": next");
            // Resolved to an index straight away. A state may name itself or one that comes later,
            // since all names are already in the list.
            s.next = c->findState(next);
            if (s.next < 0) fail(where, "next state " + inQuotes(next) + " does not exist");
        }
        if (j.contains("tracks")) {
            if (!j["tracks"].is_array()) fail(where, "'tracks' should be a list");
            for (size_t i = 0; i < j["tracks"].size(); ++i)
                s.tracks.push_back(parseTrack(j["tracks"][i], probes, where + " track " + std::to_string(i)));
        }
        if (j.contains("events")) {
            if (!j["events"].is_array()) fail(where, "'events' should be a list");
            for (size_t i = 0; i < j["events"].size(); ++i)
                s.events.push_back(parseEvent(j["events"][i], s.length, probes, where + " event " + std::to_string(i)));
            // Events may be listed in any order in the file. The stable sort keeps events with the
            // same time in their written order, and sorting after parsing lets error messages use
            // the index seen in the file.
            std::stable_sort(s.events.begin(), s.events.end(),
                             [](const Controller::Event& a, const Controller::Event& b) { return a.t < b.t; });
        }
    }

    if (!root.contains("defaultState")) fail("", "missing 'defaultState'");
    const std::string& def = text(root["defaultState"], "defaultState");
    c->defaultState = c->findState(def);
    if (c->defaultState < 0) fail("defaultState", "state " + inQuotes(def) + " does not exist");

    if (root.contains("transitions")) {
        const Json& list = root["transitions"];
        if (!list.is_array()) fail("", "'transitions' should be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "transition " + std::to_string(i);
            const Json& j = requireObject(list[i], where);
            allowKeys(j, {"from", "to", "when"}, where);
            if (!j.contains("from") || !j.contains("to")) fail(where, "needs 'from' and 'to'");
            Controller::Transition t;
            const std::string& from = text(j["from"], where + ": from");
            // "any" is a reserved word here: t.from keeps its initial value and no state is looked
            // up. A state actually named "any" can therefore be a 'to' but cannot be singled out
            // as a 'from'.
            if (from != "any") {
                t.from = c->findState(from);
                if (t.from < 0) fail(where, "from state " + inQuotes(from) + " does not exist");
            }
            const std::string& to = text(j["to"], where + ": to");
            t.to = c->findState(to);
            if (t.to < 0) fail(where, "to state " + inQuotes(to) + " does not exist");
            if (t.from == t.to) fail(where, "goes from a state to itself");
            if (j.contains("when")) {
                // Each entry pairs a parameter index with the value it is compared to. Parameters
                // must be declared at the top of the document; a missing 'when' leaves the list of
                // conditions empty.
                const Json& when = requireObject(j["when"], where + ": when");
                for (auto it = when.begin(); it != when.end(); ++it) {
                    const int p = c->findParameter(it.key());
                    if (p < 0) fail(where, "parameter " + inQuotes(it.key()) + " is not declared");
                    t.when.push_back({p, boolean(it.value(), where + ": when " + inQuotes(it.key()))});
                }
            }
            // Transitions keep the order of the file's list, unlike states and parameters.
            c->transitions.push_back(std::move(t));
        }
    }
    return c;
}

}  // namespace

// Returns the controller, or null with error filled in. No exception from a LoadError or from the
// JSON library leaves this function.
std::unique_ptr<AnimationController> loadAnimationControllerFile(const std::string& path, std::string_view name,
                                                                 std::string& error) {
    std::string text;
    if (!readTextFile(path, text, error)) return nullptr;
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw, so it
    // has to be tested before the tree is used.
    Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        error = path + ": not valid JSON";
        return nullptr;
    }
    try {
        return parseController(root, name);
    } catch (const LoadError& e) {
        error = path + ": " + e.text;
    } catch (const Json::exception& e) {
        // Covers errors raised by the JSON library itself while the tree is read, so they reach
        // the caller in the same form as the loader's own checks.
        error = path + ": " + e.what();
    }
    return nullptr;
}

}  // namespace engine
