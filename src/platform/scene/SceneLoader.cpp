/*
 * Turns scene and template JSON into objects with components, in two passes. The first creates the
 * tree and queues each component's field values; the second applies the queue, so a reference may
 * name an object that comes later in the file. A template is also built once into a scratch scene
 * while a recorder writes down the steps, and later instances replay those steps without reading
 * the JSON. When a recording can't be replayed, instances are built from the JSON again. A
 * LoadFailure thrown on the way becomes an error text or a log line in the functions the engine
 * calls.
 */
#include "platform/scene/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <cstring>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Assets.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Scene.h"
#include "platform/file/TextFile.h"

namespace engine {

using json = nlohmann::json;

const std::string& templateName(const ObjectTemplate& tpl) { return tpl.name; }

namespace {

constexpr int kMaxTemplateDepth = 16;  // nested template instances; deeper means a template contains itself
// Objects inside objects, template instances counted with their trees. The shipped data goes about a
// dozen deep;
// the builder, activation and destruction walk a tree recursively, so a file nested thousands deep
// would exhaust the stack: it is refused with a line instead.
constexpr int kMaxObjectDepth = 64;

// Thrown from any depth of the build and caught in the engine-level functions below. The message
// is finished when it is thrown, so the catchers hand it on unchanged.
struct LoadFailure {
    std::string message;
};

// Where a reference "@path" is looked up: the scene's roots, or inside one template instance.
struct Scope {
    // Only tells a settled scope from an empty one. With both pointers null the scope is still
    // open, and buildNode then makes the object it has just built the root. Lookups in scene scope
    // go through the Builder's scene, not through this pointer.
    Scene* scene = nullptr;
    GameObject* root = nullptr;  // nullptr: scene scope
};

// One set of field values waiting for the second pass. The fields and file pointers lead into the
// parsed document or template and to the caller's file name, so these must stay alive and in place
// until applyAll has run. An override is a further entry for a component that already has one.
struct Pending {
    Component* component;
    const json* fields;
    GameObject* object;
    Scope scope;
    const std::string* file;
};

// Writes down what a build of a template does, as the steps its instances replay (ObjectTemplate.h).
struct Recorder {
    PreparedTemplate out;
    // Where each object and component of this build sits: the object's number in creation order,
    // and for a component also its position in that object's own list, with -1 there for the
    // object itself. Keys are addresses, so the recorded build has to stay alive while this is in
    // use.
    std::unordered_map<const Object*, LocalTarget> where;
    // Numbers components across the whole template in the order they were added. Enable and Fields
    // steps use this number, because the replay keeps its components in one flat list, while
    // references use the place within the object from the map above.
    std::unordered_map<const Component*, int32_t> componentIndex;
    // A reference that leads out of the instance cannot be replayed; the template then keeps being built
    // from its JSON.
    bool usable = true;

    // The returned reference points into a growing vector and goes stale as soon as another step
    // is added, so fill it in before recording anything else.
    PreparedStep& step(PreparedStep::Kind kind, int32_t index) {
        PreparedStep& s = out.steps.emplace_back();
        s.kind = kind;
        s.index = index;
        return s;
    }
    int32_t object(const GameObject* o) const {
        auto it = where.find(o);
        return it == where.end() ? -1 : it->second.node;
    }
    // Must run once per object and in creation order: the number given here is the position the
    // object will have in the replay's list, and later steps name the object by it.
    void created(GameObject* o, GameObject* parent, const std::string& name) {
        int32_t index = static_cast<int32_t>(out.objects++);
        where[o] = {index, -1};
        PreparedStep& s = step(PreparedStep::Create, index);
        // No parent is written as -1, which the replay takes to mean the parent its own caller
        // passed in.
        s.parent = parent ? object(parent) : -1;
        if (parent && s.parent < 0) usable = false;  // only the root hangs under the instance's parent
        s.text = name;
    }
    // Call this right after addComponent and before the object gets another component, because the
    // last entry of the list is taken to be the new one. For example, the third component of
    // object 2 is stored as {2, 2}.
    void added(Component* c, GameObject* o, const ComponentType* type) {
        int32_t index = static_cast<int32_t>(out.components++);
        componentIndex[c] = index;
        where[c] = {object(o), static_cast<int32_t>(o->components().size()) - 1};
        step(PreparedStep::AddComponent, object(o)).type = type;
    }
    int32_t component(const Component* c) const {
        auto it = componentIndex.find(c);
        return it == componentIndex.end() ? -1 : it->second;
    }
    // A null reference is a normal value and leaves the recording usable. Only an object or
    // component this build did not create makes it unusable, since there is no number to store for
    // it.
    LocalTarget target(const Object* o) {
        if (!o) return {};
        auto it = where.find(o);
        if (it == where.end()) {
            usable = false;
            return {};
        }
        return it->second;
    }
};

// The state of one build. buildNode, addComponentFromJson and applyOverrides add to pending while
// the tree grows, and applyAll must follow once the tree is complete; until then the components
// hold their defaults.
struct Builder {
    Scene& scene;
    AssetLibrary& assets;
    std::vector<Pending> pending;
    int depth = 0;
    Recorder* rec = nullptr;  // set while a template is checked, to prepare its instances

    // Builds messages of the form file, place, problem, such as "level.json: object
    // 'Canvas/Score': unknown field 'colour'". It does not return, so the code after a failed
    // check can rely on the checked value.
    [[noreturn]] static void fail(const std::string& file, const std::string& where, const std::string& what) {
        throw LoadFailure{file + ": " + where + ": " + what};
    }

    static std::string objectWhere(const std::string& path) { return "object '" + path + "'"; }

    // Keeps a large value from flooding a message: text over 60 bytes is cut to its first 57 plus
    // three dots, which makes 60 again.
    static std::string describeJson(const json& v) {
        std::string s = v.dump();
        if (s.size() > 60) s = s.substr(0, 57) + "...";
        return s;
    }

    // JSON has no comments of its own, so a key that begins with "//" is passed over in the top
    // level, in nodes, in components and in their fields. The keys of a binding get no such
    // exemption.
    static bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

    // Reads the vectors of a node's transform, which are set in the first pass. Vectors in
    // component fields go through the reader of ApplyVisitor instead.
    static Vec3 readVec3(const json& v, const std::string& file, const std::string& where, const char* key) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            fail(file, where, std::string("field '") + key + "': expected [x, y, z], got " + describeJson(v));
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    // Builds one node and everything below it, and returns the node's object. Children share the
    // scope and the id set of their file; a template instance starts its own of both. The result
    // is neither activated nor has its component fields filled in, which is left to the callers.
    GameObject* buildNode(const json& node, GameObject* parent, Scope scope, const std::string& file,
                          std::set<int64_t>& ids, const std::string& parentPath) {
        // Counts the real ancestors, so the objects above a template instance count too. An object
        // with 63 ancestors is built and one with 64 is refused, before anything is created for
        // it.
        int level = 0;
        for (const GameObject* p = parent; p; p = p->parent()) ++level;
        if (level >= kMaxObjectDepth)
            fail(file, "under '" + parentPath.substr(0, 120) + (parentPath.size() > 120 ? "...'" : "'"),
                 "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (!node.is_object()) fail(file, "under '" + parentPath + "'", "expected an object node, got " + describeJson(node));
        std::string name;
        // The name may be missing at this point because an instance can keep the name its template
        // gives it. A plain node without one is refused further down.
        if (auto it = node.find("name"); it != node.end()) {
            if (!it->is_string() || it->get<std::string>().empty())
                fail(file, "under '" + parentPath + "'", "field 'name': expected a non-empty text");
            name = it->get<std::string>();
        }
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // Serves messages only. A nameless node at the root has an empty path and is reported as
        // <unnamed>.
        const std::string where = objectWhere(path.empty() ? "<unnamed>" : path);

        // Any key outside this set fails the load unless it is a comment, so a misspelt 'postion'
        // is reported and does not quietly leave the object where it was.
        static const std::set<std::string, std::less<>> kKeys = {"id",       "name",       "tag",      "active",
                                                                 "position", "rotation",   "scale",    "components",
                                                                 "children", "template",   "overrides"};
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!kKeys.count(it.key()) && !isComment(it.key())) fail(file, where, "unknown field '" + it.key() + "'");

        // The id is checked but not stored on the object: it must be there, be an integer and be
        // new to this file.
        auto idIt = node.find("id");
        if (idIt == node.end() || !idIt->is_number_integer()) fail(file, where, "field 'id': expected an integer id");
        if (!ids.insert(idIt->get<int64_t>()).second)
            fail(file, where, "field 'id': " + std::to_string(idIt->get<int64_t>()) + " is used twice in this file");

        GameObject* object = nullptr;
        if (auto tIt = node.find("template"); tIt != node.end()) {
            if (!tIt->is_string()) fail(file, where, "field 'template': expected a template name");
            std::string error;
            const ObjectTemplate* tpl = assets.findTemplate(tIt->get<std::string>(), error);
            if (!tpl) fail(file, where, "field 'template': " + error);
            if (node.contains("components") || node.contains("children"))
                fail(file, where, "a template instance takes 'overrides', not 'components' or 'children'");
            // Depth counts the instances being built around this one and is raised before the
            // test, so the 16th nested instance passes and the 17th fails. The object depth limit
            // can't replace this: a template whose root is an instance of itself adds no object
            // level while it recurses.
            if (++depth > kMaxTemplateDepth) fail(file, where, "template '" + tpl->name + "' contains itself");
            // Ids are unique per file, so the template gets a fresh set. Id 7 in a scene and id 7
            // in a template do not clash, nor do two instances of the same template.
            std::set<int64_t> tplIds;
            // The template's root takes this node's place under the parent. The empty scope makes
            // references in the template start from its own root. A nested template is built from
            // its JSON even if it has a prepared form, so that its steps end up in the outer
            // recording.
            object = buildNode(tpl->root, parent, Scope{}, tpl->file, tplIds, parentPath);
            --depth;
            if (!name.empty()) {
                object->setName(name);
                if (rec) rec->step(PreparedStep::Rename, rec->object(object)).text = name;
            }
        } else {
            if (name.empty()) fail(file, "under '" + parentPath + "'", "field 'name': missing");
            // The object must exist before its components and children, which are attached to it.
            // The recorder notes it at once, as the steps that follow look up its number.
            object = scene.createObject(name, parent);
            if (rec) rec->created(object, parent, name);
        }
        // An empty scope marks the root of a template file: references inside it start from here.
        if (scope.root == nullptr && scope.scene == nullptr) scope = Scope{&scene, object};

        // For an instance these keys work on the template's root, after the template has set its
        // own values: what is given here replaces them, and a key left out keeps what the template
        // chose.
        if (auto it = node.find("tag"); it != node.end()) {
            if (!it->is_string()) fail(file, where, "field 'tag': expected a text");
            object->setTag(it->get<std::string>());
            if (rec) rec->step(PreparedStep::Tag, rec->object(object)).text = object->tag();
        }
        if (auto it = node.find("active"); it != node.end()) {
            if (!it->is_boolean()) fail(file, where, "field 'active': expected true or false");
            if (!it->get<bool>()) {
                object->setActive(false);
                if (rec) rec->step(PreparedStep::Deactivate, rec->object(object));
            }
        }
        Transform& t = object->transform();
        if (auto it = node.find("position"); it != node.end()) {
            t.setLocalPosition(readVec3(*it, file, where, "position"));
            if (rec) rec->step(PreparedStep::Position, rec->object(object)).vector = t.localPosition();
        }
        if (auto it = node.find("rotation"); it != node.end()) {
            // The file holds Euler angles. The recorded step stores the quaternion read back from
            // the transform, so the replay does not repeat the conversion.
            t.setLocalRotation(Quat::fromEuler(readVec3(*it, file, where, "rotation")));
            if (rec) rec->step(PreparedStep::Rotation, rec->object(object)).rotation = t.localRotation();
        }
        if (auto it = node.find("scale"); it != node.end()) {
            t.setLocalScale(readVec3(*it, file, where, "scale"));
            if (rec) rec->step(PreparedStep::Scale, rec->object(object)).vector = t.localScale();
        }

        // An instance ends here. Its overrides are queued behind the field values of the template,
        // and their references are looked up in the scope of the node that holds the instance, not
        // inside the template's file.
        if (node.contains("template")) {
            if (auto it = node.find("overrides"); it != node.end()) applyOverrides(*it, object, scope, file, where);
            return object;
        }
        if (node.contains("overrides")) fail(file, where, "'overrides' belongs to template instances");

        // A component may refer to one of the children built below, because its values are only
        // queued here.
        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) fail(file, where, "field 'components': expected an array");
            for (const json& cj : *it) addComponentFromJson(cj, object, scope, file, where);
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) fail(file, where, "field 'children': expected an array");
            for (const json& child : *it) buildNode(child, object, scope, file, ids, object->path());
        }
        return object;
    }

    // Creates the component and sets its enabled state at once, but only queues its field values.
    // The type must be registered under the name the file uses.
    void addComponentFromJson(const json& cj, GameObject* object, Scope scope, const std::string& file,
                              const std::string& where) {
        if (!cj.is_object()) fail(file, where, "a component must be an object {\"type\": ..., \"fields\": {...}}");
        for (auto it = cj.begin(); it != cj.end(); ++it)
            if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled" && !isComment(it.key()))
                fail(file, where, "unknown component key '" + it.key() + "'");
        auto typeIt = cj.find("type");
        if (typeIt == cj.end() || !typeIt->is_string()) fail(file, where, "component without a 'type'");
        const ComponentType* type = registry::find(typeIt->get<std::string>());
        if (!type) fail(file, where, "unknown component type '" + typeIt->get<std::string>() + "'");
        Component* c = object->addComponent(*type);
        if (rec) rec->added(c, object, type);
        if (auto it = cj.find("enabled"); it != cj.end()) {
            if (!it->is_boolean()) fail(file, where, std::string(type->name) + ".enabled: expected true or false");
            c->setEnabled(it->get<bool>());
            if (rec) rec->step(PreparedStep::Enable, rec->component(c)).enabled = it->get<bool>();
        }
        // Static because the queue keeps a pointer to it after this function returns. A component
        // without 'fields' is queued as well, so it still goes through describe() and gets a
        // Fields step in a recording.
        static const json kEmpty = json::object();
        const json* fields = &kEmpty;
        if (auto it = cj.find("fields"); it != cj.end()) {
            if (!it->is_object()) fail(file, where, std::string(type->name) + ": 'fields' must be an object");
            fields = &*it;
        }
        pending.push_back({c, fields, object, scope, &file});
    }

    // Queues new field values for components the instance already has; it never adds one. The path
    // is relative to the instance, and an empty or missing path means the instance's own object.
    // It can only run after the template's tree is built, since both lookups search that tree.
    void applyOverrides(const json& list, GameObject* instance, Scope scope, const std::string& file,
                        const std::string& where) {
        if (!list.is_array()) fail(file, where, "field 'overrides': expected an array");
        for (const json& o : list) {
            if (!o.is_object() || !o.contains("type") || !o["type"].is_string())
                fail(file, where, "an override is {\"path\": ..., \"type\": ..., \"fields\": {...}}");
            std::string path = o.value("path", std::string());
            GameObject* target = path.empty() ? instance : instance->find(path);
            if (!target) fail(file, where, "override path '" + path + "' is not in the instance");
            const ComponentType* type = registry::find(o["type"].get<std::string>());
            if (!type) fail(file, where, "unknown component type '" + o["type"].get<std::string>() + "'");
            Component* c = target->getComponent(*type);
            if (!c) fail(file, objectWhere(target->path()), "override of " + std::string(type->name) + ", which it does not have");
            auto fIt = o.find("fields");
            if (fIt == o.end() || !fIt->is_object()) fail(file, where, "an override needs 'fields'");
            pending.push_back({c, &*fIt, target, scope, &file});
        }
    }

    // Goes strictly in queue order, which decides who wins. If a template sets a number to 3 and
    // its instance overrides it with 5, the 3 was queued first and the 5 stays. With nested
    // instances the outermost override comes last.
    void applyAll(size_t from) {
        for (size_t i = from; i < pending.size(); ++i) applyFields(pending[i]);
    }

    void applyFields(const Pending& p);
};

// Reads JSON values into the fields a component's describe() lists.
class ApplyVisitor : public FieldVisitor {
public:
    ApplyVisitor(Builder& b, const Pending& p) : b_(b), p_(p) {}

    // This visitor is after fields. Operations are asked for separately in checkOperation.
    bool wantsOperations() const override { return false; }

    // The pattern the simple fields follow: a key missing from the JSON leaves the component's
    // default alone and records nothing, so a replay keeps the default as well. A value that is
    // present is checked, stored and then recorded.
    void visit(const char* n, bool& v) override {
        if (const json* j = take(n)) {
            if (!j->is_boolean()) bad(n, "true or false", *j);
            keep(n, v = j->get<bool>());
        }
    }
    void visit(const char* n, int32_t& v) override {
        if (const json* j = take(n)) keep(n, v = readInt(n, *j));
    }
    void visit(const char* n, uint8_t& v) override {
        if (const json* j = take(n)) keep(n, v = readByte(n, *j));
    }
    void visit(const char* n, float& v) override {
        if (const json* j = take(n)) keep(n, v = readFloat(n, *j));
    }
    void visit(const char* n, std::string& v) override {
        if (const json* j = take(n)) {
            if (!j->is_string()) bad(n, "a text", *j);
            keep(n, v = j->get<std::string>());
        }
    }
    void visit(const char* n, Vec2& v) override {
        if (const json* j = take(n)) keep(n, v = readVec2(n, *j));
    }
    void visit(const char* n, Vec3& v) override {
        if (const json* j = take(n)) keep(n, v = readVec3(n, *j));
    }
    void visit(const char* n, Color& v) override {
        if (const json* j = take(n)) keep(n, v = readColor(n, *j));
    }
    void visit(const char* n, TemplateRef& v) override {
        if (const json* j = take(n)) keep(n, v = readTemplate(n, *j));
    }
    void visit(const char* n, MaterialRef& v) override {
        if (const json* j = take(n)) keep(n, v = readMaterial(n, *j));
    }
    void visit(const char* n, AnimationRef& v) override {
        if (const json* j = take(n)) keep(n, v = readAnimation(n, *j));
    }
    void visit(const char* n, std::vector<int32_t>& v) override { readArray(n, v, &ApplyVisitor::readInt); }
    void visit(const char* n, std::vector<uint8_t>& v) override { readArray(n, v, &ApplyVisitor::readByte); }
    void visit(const char* n, std::vector<float>& v) override { readArray(n, v, &ApplyVisitor::readFloat); }
    void visit(const char* n, std::vector<std::string>& v) override {
        readArray(n, v, [this](const char* name, const json& j) {
            if (!j.is_string()) bad(name, "an array of texts", j);
            return j.get<std::string>();
        });
    }
    void visit(const char* n, std::vector<Vec3>& v) override { readArray(n, v, &ApplyVisitor::readVec3); }
    void visit(const char* n, std::vector<Color>& v) override { readArray(n, v, &ApplyVisitor::readColor); }
    void visit(const char* n, std::vector<TemplateRef>& v) override { readArray(n, v, &ApplyVisitor::readTemplate); }
    void visit(const char* n, std::vector<MaterialRef>& v) override { readArray(n, v, &ApplyVisitor::readMaterial); }
    void visit(const char* n, std::vector<Binding>& v) override {
        readArray(n, v, &ApplyVisitor::readBinding);
        // A Binding points at a live component, which means nothing in another instance, so its
        // target is recorded as a place in the template. readArray has just added an empty entry
        // for this field, and back() must still be that entry: record nothing in between. Asking
        // take() again keeps a missing key from overwriting the entry of some other field.
        if (record_ && take(n)) {
            std::vector<PreparedBinding> kept;
            kept.reserve(v.size());
            for (const Binding& b : v) kept.push_back({b_.rec->target(b.target.get()), b.operation, b.arg});
            record_->back().value = std::move(kept);
        }
    }
    // A null type means the field holds an object, otherwise a component of that type. A JSON null
    // clears the reference and is recorded too, so that a replay clears it as well.
    void visitRef(const char* n, RefBase& ref, const ComponentType* type) override {
        if (const json* j = take(n)) {
            Object* target = resolve(n, *j, type);
            ref.setObject(target);
            if (record_) record_->push_back({n, b_.rec->target(target)});
        }
    }
    // The element type is hidden behind the access functions, so the array is resized first and
    // each slot is then set in place. Every slot is written, null included, so no earlier target
    // survives; an empty JSON array empties the field.
    void visitRefArray(const char* n, const RefArrayAccess& access, const ComponentType* type) override {
        const json* j = take(n);
        if (!j) return;
        if (!j->is_array()) bad(n, "an array of references", *j);
        access.resize(access.vector, j->size());
        std::vector<LocalTarget> kept;
        for (size_t i = 0; i < j->size(); ++i) {
            Object* target = resolve(n, (*j)[i], type);
            access.at(access.vector, i).setObject(target);
            if (record_) kept.push_back(b_.rec->target(target));
        }
        if (record_) record_->push_back({n, std::move(kept)});
    }

    // The field values read, in the order describe() asked for them, for a template's prepared form.
    void recordInto(std::vector<PreparedField>* fields) { record_ = fields; }

    // After describe(): every key of the JSON must have been a field.
    void checkAllUsed() {
        // Compares two counts first and looks for the culprit only when they differ. With the keys
        // "//note", "speed" and "sped" there are 2 fields; if describe() asked for "speed" alone,
        // 1 was used, and the loop reports "sped".
        if (used_ == countFields()) return;
        for (auto it = p_.fields->begin(); it != p_.fields->end(); ++it)
            if (!seen_.count(it.key()) && !Builder::isComment(it.key()))
                fail(it.key().c_str(), "no such field on " + std::string(p_.component->type().name));
    }

private:
    size_t countFields() const {
        size_t n = 0;
        for (auto it = p_.fields->begin(); it != p_.fields->end(); ++it)
            if (!Builder::isComment(it.key())) ++n;
        return n;
    }

    // Counts a key once however often it is asked for, since a list of bindings is taken twice
    // while recording. Without that the count in checkAllUsed would not match.
    const json* take(const char* name) {
        auto it = p_.fields->find(name);
        if (it == p_.fields->end()) return nullptr;
        if (seen_.insert(name).second) ++used_;
        return &*it;
    }

    [[noreturn]] void fail(const char* field, const std::string& what) const {
        Builder::fail(*p_.file, Builder::objectWhere(p_.object->path()),
                      "field '" + std::string(field) + "' of " + std::string(p_.component->type().name) + ": " + what);
    }
    [[noreturn]] void bad(const char* field, const std::string& expected, const json& got) const {
        fail(field, "expected " + expected + ", got " + Builder::describeJson(got));
    }

    // Reads 64 bits before narrowing, so 3000000000 is refused where a direct 32-bit read would
    // change it. A number written as 3.0 is a float to the parser and is refused too.
    int32_t readInt(const char* n, const json& j) {
        if (!j.is_number_integer()) bad(n, "an integer", j);
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            bad(n, "a 32-bit integer", j);
        return static_cast<int32_t>(v);
    }
    uint8_t readByte(const char* n, const json& j) {
        if (!j.is_number_integer() || j.get<int64_t>() < 0 || j.get<int64_t>() > 255) bad(n, "an integer 0 to 255", j);
        return static_cast<uint8_t>(j.get<int64_t>());
    }
    // Whole numbers are welcome. The range is checked on the double, because converting a value
    // beyond the range of float, such as 1e39, is undefined in C++.
    float readFloat(const char* n, const json& j) {
        if (!j.is_number()) bad(n, "a number", j);
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) bad(n, "a finite 32-bit number", j);
        return static_cast<float>(d);
    }
    Vec2 readVec2(const char* n, const json& j) {
        if (!j.is_array() || j.size() != 2) bad(n, "[x, y]", j);
        return {readFloat(n, j[0]), readFloat(n, j[1])};
    }
    Vec3 readVec3(const char* n, const json& j) {
        if (!j.is_array() || j.size() != 3) bad(n, "[x, y, z]", j);
        return {readFloat(n, j[0]), readFloat(n, j[1]), readFloat(n, j[2])};
    }
    // With three numbers the alpha is 1, so [1, 0, 0] is an opaque red.
    Color readColor(const char* n, const json& j) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) bad(n, "[r, g, b] or [r, g, b, a]", j);
        return {readFloat(n, j[0]), readFloat(n, j[1]), readFloat(n, j[2]), j.size() == 4 ? readFloat(n, j[3]) : 1.0f};
    }
    // Returns what follows the prefix: "material:Stone" with the prefix "material:" gives "Stone".
    // The prefix must stand at the very start, so a bare "Stone" is an error.
    std::string prefixed(const char* n, const json& j, const char* prefix, const char* expected) {
        if (!j.is_string() || j.get<std::string>().rfind(prefix, 0) != 0) bad(n, expected, j);
        return j.get<std::string>().substr(std::char_traits<char>::length(prefix));
    }
    // As in the material and animation readers below, null gives an empty reference, while a name
    // the library can't provide fails the load with the library's own message.
    TemplateRef readTemplate(const char* n, const json& j) {
        if (j.is_null()) return {};
        std::string name = prefixed(n, j, "template:", "\"template:<name>\" or null");
        std::string error;
        const ObjectTemplate* t = b_.assets.findTemplate(name, error);
        if (!t) fail(n, error);
        return {t};
    }
    MaterialRef readMaterial(const char* n, const json& j) {
        if (j.is_null()) return {};
        std::string name = prefixed(n, j, "material:", "\"material:<name>\" or null");
        std::string error;
        const Material* m = b_.assets.findMaterial(name, error);
        if (!m) fail(n, error);
        return {m};
    }
    AnimationRef readAnimation(const char* n, const json& j) {
        if (j.is_null()) return {};
        std::string name = prefixed(n, j, "animation:", "\"animation:<name>\" or null");
        std::string error;
        const AnimationController* a = b_.assets.findAnimation(name, error);
        if (!a) fail(n, error);
        return {a};
    }

    // "@path" names an object, "@path#Type" one of its components; "@" alone is the template root.
    Object* resolve(const char* n, const json& j, const ComponentType* type) {
        if (j.is_null()) return nullptr;
        if (!j.is_string() || j.get<std::string>().rfind('@', 0) != 0)
            bad(n, type ? "\"@path\" or \"@path#" + std::string(type->name) + "\" or null" : "\"@path\" or null", j);
        // Splits at the first '#': "@Canvas/Score#Label" gives the path "Canvas/Score" and the
        // type name "Label". Without a '#' the type name stays empty.
        std::string s = j.get<std::string>().substr(1);
        std::string typeName;
        if (size_t hash = s.find('#'); hash != std::string::npos) {
            typeName = s.substr(hash + 1);
            s = s.substr(0, hash);
        }
        GameObject* target = nullptr;
        // Inside a template the path starts at the instance's root, otherwise at the scene's
        // roots. A bare "@" has no meaning in scene scope, where no single root exists, so the
        // target stays null and the load fails.
        if (p_.scope.root) {
            target = s.empty() ? p_.scope.root : p_.scope.root->find(s);
        } else if (!s.empty()) {
            target = b_.scene.find(s);
        }
        if (!target) fail(n, "no object at '" + s + "'");
        // With no type in the text the field decides: an object field gets the object itself, and
        // a component field gets the object's component of the field's type.
        if (typeName.empty()) {
            if (!type) return target;
            Component* c = target->getComponent(*type);
            if (!c) fail(n, "'" + s + "' has no " + std::string(type->name));
            return c;
        }
        // A type named in the text may differ from the field's type as long as the component found
        // is an instance of the field's type. An object field refuses a named type altogether.
        const ComponentType* named = registry::find(typeName);
        if (!named) fail(n, "unknown component type '" + typeName + "'");
        if (!type) fail(n, "expected an object reference, got a component reference");
        Component* c = target->getComponent(*named);
        if (!c) fail(n, "'" + s + "' has no " + typeName);
        if (!type->isInstance(c)) fail(n, typeName + " is not a " + std::string(type->name));
        return c;
    }

    // Reads a call on another component. The target must name its type, because the operation is
    // looked up on that type's describe(). Keys other than the three known ones are refused,
    // comments included.
    Binding readBinding(const char* n, const json& j) {
        if (!j.is_object() || !j.contains("target") || !j.contains("op") || !j["op"].is_string())
            bad(n, "{\"target\": \"@path#Type\", \"op\": \"Name\", \"arg\": value}", j);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "target" && it.key() != "op" && it.key() != "arg") bad(n, "a binding without '" + it.key() + "'", j);
        const json& target = j["target"];
        if (!target.is_string() || target.get<std::string>().find('#') == std::string::npos)
            bad(n, "a binding target \"@path#Type\"", target);
        std::string typeName = target.get<std::string>().substr(target.get<std::string>().find('#') + 1);
        const ComponentType* type = registry::find(typeName);
        if (!type) fail(n, "unknown component type '" + typeName + "'");
        Binding b;
        b.target.setObject(resolve(n, target, type));
        b.operation = j["op"].get<std::string>();
        if (auto it = j.find("arg"); it != j.end()) {
            // The order of the tests matters: is_number() also holds for whole numbers, so these
            // are tested first. 2 is stored as an int32_t and 2.5 as a float. An explicit null is
            // refused; to pass no argument, leave the key out.
            if (it->is_boolean()) b.arg = it->get<bool>();
            else if (it->is_number_integer()) b.arg = readInt(n, *it);
            else if (it->is_number()) b.arg = readFloat(n, *it);
            else if (it->is_string()) b.arg = it->get<std::string>();
            else bad(n, "an argument that is a bool, number or text", *it);
        }
        checkOperation(n, b);
        return b;
    }

    // The operation must exist on the target and take the kind of argument given.
    void checkOperation(const char* n, const Binding& b) {
        // Lets the target describe itself and listens only for the operation with the wanted name,
        // noting what kind of argument it takes. The function passed along is ignored, so checking
        // a binding does not run it.
        struct Finder : NullFieldVisitor {
            std::string_view name;
            bool found = false;
            OpArgKind kind = OpArgKind::None;
            bool wantsOperations() const override { return true; }
            void operation(const char* opName, OpArgKind k, std::function<void(const OpArg&)>) override {
                if (name == opName) found = true, kind = k;
            }
        } finder;
        finder.name = b.operation;
        Component* target = b.target.get();
        target->describe(finder);
        if (!finder.found) fail(n, "no operation '" + b.operation + "' on " + std::string(target->type().name));
        // Turns the alternative held by the argument into its kind. An argument that was left out
        // counts as None and so fits only an operation that takes none.
        OpArgKind given = std::visit(
            [](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) return OpArgKind::None;
                else if constexpr (std::is_same_v<V, bool>) return OpArgKind::Bool;
                else if constexpr (std::is_same_v<V, int32_t>) return OpArgKind::Int;
                else if constexpr (std::is_same_v<V, float>) return OpArgKind::Float;
                else return OpArgKind::String;
            },
            b.arg);
        // An integer literal serves a float argument.
        if (given == OpArgKind::Int && finder.kind == OpArgKind::Float) return;
        if (given != finder.kind) fail(n, "operation '" + b.operation + "' takes a different argument");
    }

    // The JSON array replaces the whole vector, defaults included: [] leaves it empty, while a
    // missing key leaves it untouched. The reader is either a member function of this class or a
    // callable such as the lambda for texts, and the two are called differently.
    template <class T, class Read>
    void readArray(const char* n, std::vector<T>& out, Read read) {
        const json* j = take(n);
        if (!j) return;
        if (!j->is_array()) bad(n, "an array", *j);
        out.clear();
        out.reserve(j->size());
        for (const json& e : *j) {
            if constexpr (std::is_member_function_pointer_v<Read>) out.push_back((this->*read)(n, e));
            else out.push_back(read(n, e));
        }
        // Bindings hold live targets and can't be recorded by value, so only an empty entry is
        // added, in its proper place in the order.
        if constexpr (std::is_same_v<T, Binding>) {
            if (record_) record_->push_back({n, std::vector<PreparedBinding>()});  // filled in by the caller
        } else {
            keep(n, out);
        }
    }

    // Does nothing unless a recording is on. The name is kept as the pointer describe() passed, so
    // it must live as long as the prepared template, as a string literal does.
    template <class T>
    void keep(const char* n, const T& value) {
        if (record_) record_->push_back({n, value});
    }

    Builder& b_;
    const Pending& p_;
    std::set<std::string, std::less<>> seen_;
    size_t used_ = 0;
    // Null in a plain build. While recording it points at the field list of the current step.
    std::vector<PreparedField>* record_ = nullptr;
};

// Applies one queued entry: describe() asks the visitor for each field, and the check for leftover
// keys can only come after that. The step pointer stays valid during describe() because the
// visitor adds fields to this step but no further steps.
void Builder::applyFields(const Pending& p) {
    ApplyVisitor v(*this, p);
    PreparedStep* step = nullptr;
    if (rec) {
        step = &rec->step(PreparedStep::Fields, rec->component(p.component));
        if (step->index < 0) rec->usable = false;
        v.recordInto(&step->fields);
    }
    p.component->describe(v);
    v.checkAllUsed();
}

// Reports a file that can't be read and one that can't be parsed in the same way, so callers deal
// with a single kind of failure.
json parseFile(const std::string& path) {
    std::string text, error;
    if (!readTextFile(path, text, error)) throw LoadFailure{error};
    try {
        return json::parse(text);
    } catch (const json::exception& e) {  // also a number too large for a double (out_of_range)
        throw LoadFailure{path + ": not valid JSON (" + std::string(e.what()) + ")"};
    }
}

}  // namespace

// Builds all root objects, fills in all fields, then activates, in that order. Creation code that
// runs on activation thus finds the whole scene present and its references set. If the file fails
// a check, error is set, false is returned and no object has been activated.
bool loadSceneFile(Scene& scene, const std::string& path, AssetLibrary& assets, std::string& error) {
    try {
        json doc = parseFile(path);
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            throw LoadFailure{path + ": expected {\"objects\": [...]}"};
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects" && !Builder::isComment(it.key()))
                throw LoadFailure{path + ": unknown top-level field '" + it.key() + "'"};
        Builder b{scene, assets, {}};
        std::set<int64_t> ids;
        std::vector<GameObject*> roots;
        for (const json& node : doc["objects"]) roots.push_back(b.buildNode(node, nullptr, Scope{&scene, nullptr}, path, ids, ""));
        // Must run while doc is alive, as the queued entries point into it.
        b.applyAll(0);
        for (GameObject* r : roots) scene.activate(*r);
        return true;
    } catch (const LoadFailure& f) {
        error = f.message;
        return false;
    }
}

// Parses only, and checks no more than that the file holds an object. The content of the node is
// checked when it is built, which checkTemplate does.
std::unique_ptr<ObjectTemplate> loadTemplateFile(const std::string& path, std::string_view name, AssetLibrary&,
                                                 std::string& error) {
    try {
        auto tpl = std::make_unique<ObjectTemplate>();
        tpl->name = std::string(name);
        tpl->file = path;
        tpl->root = parseFile(path);
        if (!tpl->root.is_object()) throw LoadFailure{path + ": a template is one object node"};
        return tpl;
    } catch (const LoadFailure& f) {
        error = f.message;
        return nullptr;
    }
}

namespace {
// Builds one instance from the JSON without activating it. The position and rotation come last and
// in world space, so they replace whatever the root node gives for itself; its scale stays. They
// are not recorded, since each replay sets its own.
GameObject* buildTemplateOrThrow(Scene& scene, const ObjectTemplate& tpl, GameObject* parent, Vec3 position,
                                 Quat rotation, Recorder* rec = nullptr) {
    Builder b{scene, engineInstance().assets(), {}};
    b.rec = rec;
    std::set<int64_t> ids;
    GameObject* root = b.buildNode(tpl.root, parent, Scope{}, tpl.file, ids, parent ? parent->path() : "");
    b.applyAll(0);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    return root;
}

// Fills a component's fields from a prepared template: the values come in the order describe() asks
// for them, so each field is one comparison with the next value's name.
class ReplayVisitor : public FieldVisitor {
public:
    // Keeps references to both lists. The objects must all have been created before the visitor is
    // used, as a reference may lead to any of them.
    ReplayVisitor(const std::vector<PreparedField>& fields, const std::vector<GameObject*>& objects)
        : fields_(fields), objects_(objects) {}

    // False after the first pass means some recorded value was not reached in order, and a second
    // pass is due.
    bool complete() const { return next_ == fields_.size(); }
    // A second pass that finds each remaining value by name, for a describe() whose order moved.
    void searchRest() { searching_ = true; }

    void visit(const char* n, bool& v) override { assign(n, v); }
    void visit(const char* n, int32_t& v) override { assign(n, v); }
    void visit(const char* n, uint8_t& v) override { assign(n, v); }
    void visit(const char* n, float& v) override { assign(n, v); }
    void visit(const char* n, std::string& v) override { assign(n, v); }
    void visit(const char* n, Vec2& v) override { assign(n, v); }
    void visit(const char* n, Vec3& v) override { assign(n, v); }
    void visit(const char* n, Color& v) override { assign(n, v); }
    void visit(const char* n, TemplateRef& v) override { assign(n, v); }
    void visit(const char* n, MaterialRef& v) override { assign(n, v); }
    void visit(const char* n, AnimationRef& v) override { assign(n, v); }
    void visit(const char* n, std::vector<int32_t>& v) override { assign(n, v); }
    void visit(const char* n, std::vector<uint8_t>& v) override { assign(n, v); }
    void visit(const char* n, std::vector<float>& v) override { assign(n, v); }
    void visit(const char* n, std::vector<std::string>& v) override { assign(n, v); }
    void visit(const char* n, std::vector<Vec3>& v) override { assign(n, v); }
    void visit(const char* n, std::vector<Color>& v) override { assign(n, v); }
    void visit(const char* n, std::vector<TemplateRef>& v) override { assign(n, v); }
    void visit(const char* n, std::vector<MaterialRef>& v) override { assign(n, v); }
    // Makes each binding anew with its target looked up among the objects of this instance, so
    // that instances don't call into one another.
    void visit(const char* n, std::vector<Binding>& v) override {
        const auto* kept = take<std::vector<PreparedBinding>>(n);
        if (!kept) return;
        v.clear();
        v.reserve(kept->size());
        for (const PreparedBinding& k : *kept) {
            Binding& b = v.emplace_back();
            b.target.setObject(resolve(k.target));
            b.operation = k.operation;
            b.arg = k.arg;
        }
    }
    void visitRef(const char* n, RefBase& ref, const ComponentType*) override {
        if (const auto* t = take<LocalTarget>(n)) ref.setObject(resolve(*t));
    }
    void visitRefArray(const char* n, const RefArrayAccess& access, const ComponentType*) override {
        const auto* kept = take<std::vector<LocalTarget>>(n);
        if (!kept) return;
        access.resize(access.vector, kept->size());
        for (size_t i = 0; i < kept->size(); ++i) access.at(access.vector, i).setObject(resolve((*kept)[i]));
    }

private:
    // Equal addresses settle the matter without reading the text; the comparison of characters
    // covers equal names stored in different places.
    static bool sameName(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }

    template <class T>
    const T* take(const char* n) {
        // If the next value has another name, the field had none in the file and keeps its
        // default, and the position does not move. With "speed" and "target" recorded and "speed",
        // "size", "target" asked for, "size" is passed over and both values are used.
        if (!searching_) {
            if (next_ >= fields_.size() || !sameName(fields_[next_].name, n)) return nullptr;
            return std::get_if<T>(&fields_[next_++].value);
        }
        // Searches only the values the first pass did not reach and leaves the position alone. If
        // "a", "b" were recorded but "b", "a" are asked for, the first pass takes "a" and this one
        // finds "b". Fields already filled in are not found again and stay as they are.
        for (size_t i = next_; i < fields_.size(); ++i)
            if (sameName(fields_[i].name, n)) return std::get_if<T>(&fields_[i].value);
        return nullptr;
    }
    template <class T>
    void assign(const char* n, T& v) {
        if (const T* value = take<T>(n)) v = *value;
    }
    // The reverse of Recorder::target: no object number gives null, no component number gives the
    // object itself. The component's place in the list holds because the replay adds components in
    // the recorded order.
    Object* resolve(LocalTarget t) const {
        if (t.node < 0) return nullptr;
        GameObject* o = objects_[static_cast<size_t>(t.node)];
        return t.component < 0 ? static_cast<Object*>(o) : o->components()[static_cast<size_t>(t.component)];
    }

    const std::vector<PreparedField>& fields_;
    const std::vector<GameObject*>& objects_;
    size_t next_ = 0;
    bool searching_ = false;
};

// Repeats a recorded build under a new parent. Steps name objects and components by number, and
// the two lists below grow in the same order as in the recording, which is what makes those
// numbers fit. Like the build from JSON, it does not activate the result.
GameObject* replayTemplate(Scene& scene, const PreparedTemplate& prepared, GameObject* parent, Vec3 position,
                           Quat rotation) {
    std::vector<GameObject*> objects;
    std::vector<Component*> components;
    objects.reserve(prepared.objects);
    components.reserve(prepared.components);
    for (const PreparedStep& s : prepared.steps) {
        switch (s.kind) {
            case PreparedStep::Create:
                // A parent is recorded before its children, so its number is already in the list.
                // Only the root carries -1 and goes under the parent given by the caller.
                objects.push_back(scene.createObject(s.text, s.parent < 0 ? parent : objects[static_cast<size_t>(s.parent)]));
                break;
            case PreparedStep::Rename: objects[static_cast<size_t>(s.index)]->setName(s.text); break;
            case PreparedStep::Tag: objects[static_cast<size_t>(s.index)]->setTag(s.text); break;
            case PreparedStep::Deactivate: objects[static_cast<size_t>(s.index)]->setActive(false); break;
            case PreparedStep::Position: objects[static_cast<size_t>(s.index)]->transform().setLocalPosition(s.vector); break;
            case PreparedStep::Rotation: objects[static_cast<size_t>(s.index)]->transform().setLocalRotation(s.rotation); break;
            case PreparedStep::Scale: objects[static_cast<size_t>(s.index)]->transform().setLocalScale(s.vector); break;
            case PreparedStep::AddComponent:
                components.push_back(objects[static_cast<size_t>(s.index)]->addComponent(*s.type));
                break;
            case PreparedStep::Enable: components[static_cast<size_t>(s.index)]->setEnabled(s.enabled); break;
            // These steps come after all the steps that create objects and components, because the
            // recorded build applied its fields last. References can therefore be looked up right
            // away.
            case PreparedStep::Fields: {
                Component* c = components[static_cast<size_t>(s.index)];
                ReplayVisitor v(s.fields, objects);
                c->describe(v);
                // Describes the component a second time only when values are left over, so a
                // component whose order held is visited once.
                if (!v.complete()) {
                    v.searchRest();
                    c->describe(v);
                }
                break;
            }
        }
    }
    // The root is created first. There is always one, since checkTemplate keeps no recording
    // without objects.
    GameObject* root = objects.front();
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    return root;
}
}  // namespace

// Uses the prepared steps when the template has them and reads the JSON otherwise. Returns null
// after logging if the JSON fails a check, so callers must test the result; activating the new
// object is up to them.
GameObject* buildTemplate(Scene& scene, const ObjectTemplate& tpl, GameObject* parent, Vec3 position, Quat rotation) {
    if (tpl.prepared) return replayTemplate(scene, *tpl.prepared, parent, position, rotation);
    try {
        return buildTemplateOrThrow(scene, tpl, parent, position, rotation);
    } catch (const LoadFailure& f) {
        log::error(f.message);
        return nullptr;
    }
}

// Checks a freshly parsed template by building it once into a scratch scene that is never activated,
// and keeps what that build did as the form its instances are made from.
bool checkTemplate(ObjectTemplate& tpl, std::string& error) {
    try {
        // The scene and its objects go when this block is left. The recording outlives them
        // because it names objects and components by number and holds no pointer to them.
        Scene scratch(engineInstance(), "template check", -1);
        Recorder rec;
        buildTemplateOrThrow(scratch, tpl, nullptr, {}, {}, &rec);
        // A recording that can't be replayed is not an error: the template passes the check,
        // prepared stays unset, and buildTemplate reads the JSON for each instance.
        if (rec.usable && rec.out.objects > 0)
            tpl.prepared = std::make_unique<PreparedTemplate>(std::move(rec.out));
        return true;
    } catch (const LoadFailure& f) {
        error = f.message;
        return false;
    }
}

}  // namespace engine
