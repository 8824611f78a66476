// Template instances are made from the form a template is prepared into when it is first checked, not
// from its JSON: these tests hold that form to what a build from the JSON gives, and to instances that
// are each their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "EngineFixture.h"
#include "Probe.h"
#include "platform/scene/Assets.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace {
using probe::Probe;

// Everything a build sets on an object tree, as text; references are written as where they lead inside
// the tree, so two trees built alike read alike wherever they are.
class TreeDump : public engine::FieldVisitor {
public:
    // Keeps a reference to the root, so the tree must outlive the dump.
    explicit TreeDump(const engine::GameObject& root) : root_(root) {}

    // Text is added to out_ and not cleared, so a TreeDump serves for one call. The free dump()
    // below makes a new one each time.
    std::string dump() {
        object(root_, "");
        return out_;
    }

    void visit(const char* n, bool& v) override { line(n, v ? "true" : "false"); }
    void visit(const char* n, int32_t& v) override { line(n, std::to_string(v)); }
    void visit(const char* n, uint8_t& v) override { line(n, std::to_string(v)); }
    void visit(const char* n, float& v) override { line(n, number(v)); }
    // The quotes make an empty string visible, as ''.
    void visit(const char* n, std::string& v) override { line(n, "'" + v + "'"); }
    void visit(const char* n, engine::Vec2& v) override { line(n, number(v.x) + "," + number(v.y)); }
    void visit(const char* n, engine::Vec3& v) override { line(n, vec(v)); }
    void visit(const char* n, engine::Color& v) override {
        line(n, number(v.r) + "," + number(v.g) + "," + number(v.b) + "," + number(v.a));
    }
    void visit(const char* n, engine::TemplateRef& v) override { line(n, v ? engine::templateName(*v.target) : "none"); }
    // Materials and animations are compared by address. Both builds take their assets from the
    // same engine, so equal fields must point at the very same object and not at an equal copy.
    void visit(const char* n, engine::MaterialRef& v) override { line(n, pointer(v.target)); }
    void visit(const char* n, engine::AnimationRef& v) override { line(n, pointer(v.target)); }
    void visit(const char* n, std::vector<int32_t>& v) override { list(n, v, [](int32_t x) { return std::to_string(x); }); }
    void visit(const char* n, std::vector<uint8_t>& v) override { list(n, v, [](uint8_t x) { return std::to_string(x); }); }
    void visit(const char* n, std::vector<float>& v) override { list(n, v, number); }
    void visit(const char* n, std::vector<std::string>& v) override { list(n, v, [](const std::string& s) { return s; }); }
    void visit(const char* n, std::vector<engine::Vec3>& v) override { list(n, v, vec); }
    void visit(const char* n, std::vector<engine::Color>& v) override {
        list(n, v, [](const engine::Color& c) { return number(c.r) + "," + number(c.g) + "," + number(c.b) + "," + number(c.a); });
    }
    void visit(const char* n, std::vector<engine::TemplateRef>& v) override {
        list(n, v, [](engine::TemplateRef t) { return t ? engine::templateName(*t.target) : std::string("none"); });
    }
    void visit(const char* n, std::vector<engine::MaterialRef>& v) override {
        list(n, v, [](engine::MaterialRef m) { return pointer(m.target); });
    }
    // A binding is written as target, operation and argument. One that calls Add with 2 on the
    // first component of the first child reads "@/0#0.Add(2)".
    void visit(const char* n, std::vector<engine::Binding>& v) override {
        list(n, v, [this](const engine::Binding& b) {
            std::string arg = std::visit([](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                // An absent argument reads "-", which keeps it apart from an empty string, written
                // as nothing between the brackets.
                if constexpr (std::is_same_v<A, std::monostate>) return std::string("-");
                else if constexpr (std::is_same_v<A, std::string>) return a;
                else if constexpr (std::is_same_v<A, float>) return number(a);
                else return std::to_string(a);
            }, b.arg);
            return where(b.target.getObject()) + "." + b.operation + "(" + arg + ")";
        });
    }
    void visitRef(const char* n, engine::RefBase& ref, const engine::ComponentType*) override { line(n, where(ref.getObject())); }
    // The vector's element type is hidden here, so its size and elements are reached through the
    // access functions. Every element is closed by a semicolon, so an empty list and a list
    // holding one null read differently: "" and "null;".
    void visitRefArray(const char* n, const engine::RefArrayAccess& a, const engine::ComponentType*) override {
        std::string s;
        for (size_t i = 0; i < a.size(a.vector); ++i) s += where(a.at(a.vector, i).getObject()) + ";";
        line(n, s);
    }

private:
    static std::string number(float v) {
        char b[32];
        // Hexadecimal form loses nothing, where a rounded decimal could make two neighbouring
        // floats look equal. It also tells -0 from 0. The longest finite float takes 16
        // characters, well inside the buffer.
        std::snprintf(b, sizeof b, "%a", static_cast<double>(v));  // every bit
        return b;
    }
    static std::string vec(const engine::Vec3& v) { return number(v.x) + "," + number(v.y) + "," + number(v.z); }
    // The text has meaning within one run, which is enough here because both dumps are made in the
    // same process.
    static std::string pointer(const void* p) {
        char b[32];
        std::snprintf(b, sizeof b, "%p", p);
        return b;
    }
    template <class V, class F>
    void list(const char* n, const V& v, F f) {
        std::string s;
        for (const auto& x : v) s += f(x) + ";";
        line(n, s);
    }
    void line(const char* n, const std::string& value) { out_ += "    " + std::string(n) + "=" + value + "\n"; }

    // "path" or "path#index" inside the tree; "outside" for anything else.
    std::string where(const engine::Object* o) const {
        // Searches from the root every time, so a reference that leads into the other build of the
        // same template reads "outside" and shows up as a difference.
        if (!o) return "null";
        std::string found = "outside";
        search(root_, "", o, found);
        return found;
    }
    // Walks the whole tree and doesn't stop at a match; an object or component sits in one place,
    // so `found` is set at most once. Paths are made of child indices and not names, which keeps
    // siblings of the same name apart. The root is "@", its second child "@/1", and that child's
    // first component "@/1#0".
    static void search(const engine::GameObject& at, const std::string& path, const engine::Object* o, std::string& found) {
        if (&at == o) found = "@" + path;
        const auto& cs = at.components();
        for (size_t i = 0; i < cs.size(); ++i)
            if (cs[i] == o) found = "@" + path + "#" + std::to_string(i);
        for (size_t i = 0; i < at.children().size(); ++i)
            search(*at.children()[i], path + "/" + std::to_string(i), o, found);
    }

    // Writes the object, then its components, then its children, each in stored order, so a change
    // of order counts as a difference too. The pose is the local one and the active flag the
    // object's own, so a wrong value is reported where it was set and not again on every object
    // below it.
    void object(const engine::GameObject& o, const std::string& path) {
        const engine::Transform& t = o.transform();
        engine::Quat q = t.localRotation();
        out_ += path + " '" + o.name() + "' tag=" + o.tag() + " active=" + (o.activeSelf() ? "1" : "0") +
                " at=" + vec(t.localPosition()) + " rot=" + number(q.x) + "," + number(q.y) + "," + number(q.z) + "," +
                number(q.w) + " scale=" + vec(t.localScale()) + "\n";
        for (engine::Component* c : o.components()) {
            out_ += "  " + std::string(c->type().name) + (c->enabled() ? "" : " (off)") + "\n";
            // Hands the visitor to the component, which calls back into the overloads above once
            // for each field it lists. They take the fields by non-const reference but just read
            // them.
            c->describe(*this);
        }
        for (size_t i = 0; i < o.children().size(); ++i) object(*o.children()[i], path + "/" + std::to_string(i));
    }

    const engine::GameObject& root_;
    std::string out_;
};

// Makes a fresh TreeDump for each tree, so no text carries over from one to the next.
std::string dump(const engine::GameObject& root) { return TreeDump(root).dump(); }

}  // namespace

// Every shipped template, built from its prepared form and from a fresh read of its JSON side by side,
// down to the last bit of every field and the target of every reference.
TEST(TemplatePreparation, EveryShippedTemplateBuildsAsItsJsonDoes) {
    engine::log::setConsoleLevel(engine::log::Level::Error);
    engine::EngineConfig config;
    config.assetsDir = TA_SOURCE_DIR "/assets";
    engine::Engine eng(config);
    engine::Scene scene(eng, "compare", -1);
    std::vector<std::string> names = eng.assets().templateNames();
    // With an empty or wrongly placed folder the loop would have little or nothing to compare and
    // the test would still pass.
    ASSERT_GT(names.size(), 10u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string error;
        const engine::ObjectTemplate* prepared = eng.assets().findTemplate(name, error);
        ASSERT_NE(prepared, nullptr) << error;
        // Reads the file again instead of taking the form that findTemplate returned. It is given
        // the same assets, so materials and nested templates it refers to come from one place and
        // can be compared.
        auto fromJson = engine::loadTemplateFile(config.assetsDir + "/templates/" + name + ".json", name, eng.assets(), error);
        ASSERT_NE(fromJson, nullptr) << error;
        // A place away from the origin and a turn about all three axes, so the root's pose is part
        // of the comparison. At the origin and unturned, a build that ignored either would go
        // unnoticed.
        engine::Vec3 at{3, -1, 7};
        engine::Quat turn = engine::Quat::fromEuler({10, 200, 30});
        // Both trees stand in the scene at the same time, so a reference that crossed from one
        // into the other would be found out by the dump.
        engine::GameObject* a = engine::buildTemplate(scene, *prepared, nullptr, at, turn);
        engine::GameObject* b = engine::buildTemplate(scene, *fromJson, nullptr, at, turn);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(dump(*a), dump(*b));
    }
}

// Two instances share nothing: each one's references, ref lists and bindings lead to its own objects
// (a nested template's too, and an override that points from it into the outer tree), a value changed
// in one stays there, and the first going away leaves the second whole.
TEST_F(EngineTest, InstancesOfATemplateAreEachTheirOwn) {
    // "@Lid" is counted from the root of the template it is written in, so it must still lead to
    // the eye's own Lid once the eye is nested inside another template.
    assets.write("templates/eye.json", R"({"id": 1, "name": "Eye", "components": [{"type": "Probe", "fields": {"other": "@Lid"}}],
      "children": [{"id": 2, "name": "Lid", "active": false, "components": [{"type": "Quiet", "fields": {"n": 4}}]}]})");
    // "@" alone is the root of the tree the text belongs to. The override on Right is written in
    // head, so its "@" means Head, although the field it sets is on a Probe that comes from eye.
    // The "@Left/Lid" and "@Right/Lid" references go the other way, into the nested instances.
    assets.write("templates/head.json", R"({"id": 1, "name": "Head", "tag": "Enemy",
      "components": [{"type": "Probe", "fields": {"value": 3, "other": "@Left/Lid", "otherProbe": "@Left#Probe",
          "list": ["@", "@Left", "@Right/Lid"], "numbers": [1, 2.5], "label": "head",
          "onUse": [{"target": "@Left#Probe", "op": "Add", "arg": 2}]}},
        {"type": "Quiet", "enabled": false, "fields": {"n": 1}}],
      "children": [
        {"id": 2, "template": "eye", "name": "Left", "position": [-1, 0, 0]},
        {"id": 3, "template": "eye", "name": "Right", "rotation": [0, 90, 0],
         "overrides": [{"type": "Probe", "fields": {"other": "@", "value": 8}}]}]})");
    writeScenes({{"s", R"({"objects": [{"id": 1, "name": "Spawner", "components": [{"type": "Probe", "fields": {"spawn": "template:head"}}]}]})"}});
    start();
    // Loading the scene has already turned "template:head" into a reference, so both instances are
    // made from the same prepared template.
    engine::TemplateRef head = scene().find("Spawner")->getComponent<Probe>()->spawn;
    engine::GameObject* one = scene().instantiate(head, {1, 0, 0}, {});
    engine::GameObject* two = scene().instantiate(head, {2, 0, 0}, {});
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(one, two);

    for (engine::GameObject* h : {one, two}) {
        SCOPED_TRACE(h == one ? "first" : "second");
        auto* p = h->getComponent<Probe>();
        engine::GameObject* left = h->child("Left");
        engine::GameObject* right = h->child("Right");
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(h->tag(), "Enemy");
        EXPECT_EQ(p->value, 3);
        EXPECT_EQ(p->other.get(), left->child("Lid"));
        EXPECT_EQ(p->otherProbe.get(), left->getComponent<Probe>());
        ASSERT_EQ(p->list.size(), 3u);
        EXPECT_EQ(p->list[0].get(), h);
        EXPECT_EQ(p->list[1].get(), left);
        // The path leads through a nested instance, so it can be resolved once Right has its own
        // children.
        EXPECT_EQ(p->list[2].get(), right->child("Lid"));
        EXPECT_EQ(p->numbers, (std::vector<float>{1, 2.5f}));
        ASSERT_EQ(p->onUse.size(), 1u);
        EXPECT_EQ(p->onUse[0].target.get(), left->getComponent<Probe>());
        EXPECT_FALSE(h->getComponent<probe::Quiet>()->enabled());
        EXPECT_EQ(left->getComponent<Probe>()->other.get(), left->child("Lid")) << "the nested template's own reference";
        EXPECT_EQ(right->getComponent<Probe>()->other.get(), h) << "the override's reference, into the outer tree";
        EXPECT_EQ(right->getComponent<Probe>()->value, 8);
        // eye.json sets no value, so Left keeps Probe's default of 0. An 8 here would mean that
        // Right's override had been written into the template both eyes come from.
        EXPECT_EQ(left->getComponent<Probe>()->value, 0);
        // The Lid is switched off in eye.json and must stay off through both levels of nesting.
        EXPECT_FALSE(left->child("Lid")->activeInHierarchy());
        EXPECT_EQ(left->child("Lid")->getComponent<probe::Quiet>()->n, 4);
        // Left is placed at -1 and neither head is turned, so it stands at x = 0 for the first
        // instance and x = 1 for the second. Positions computed down the tree may be rounded,
        // hence the tolerance.
        EXPECT_NEAR(left->transform().position().x, h->transform().position().x - 1, 1e-5);
    }

    // A vector and a string are changed because both own memory that two instances could wrongly
    // share. The second must keep its two numbers and its label.
    one->getComponent<Probe>()->numbers.push_back(9);
    one->getComponent<Probe>()->label = "changed";
    EXPECT_EQ(two->getComponent<Probe>()->numbers.size(), 2u);
    EXPECT_EQ(two->getComponent<Probe>()->label, "head");
    // Add with 2 has to reach the second instance's own Left, taking its count from 0 to 2. The
    // check on the first instance's Left shows that the call didn't go there instead.
    EXPECT_TRUE(engine::invokeBinding(two->getComponent<Probe>()->onUse[0]));
    EXPECT_EQ(two->child("Left")->getComponent<Probe>()->called, 2);
    EXPECT_EQ(one->child("Left")->getComponent<Probe>()->called, 0);

    // A frame is run after the destroy so that its effects are complete before the second instance
    // is looked at. `one` is not touched from here on.
    scene().destroy(one);
    frames(1);
    auto* p = two->getComponent<Probe>();
    EXPECT_EQ(p->other.get(), two->child("Left")->child("Lid"));
    EXPECT_EQ(p->list[2].get(), two->child("Right")->child("Lid"));
    EXPECT_TRUE(engine::invokeBinding(p->onUse[0]));
    // The second call adds another 2 to the 2 from before, so the binding still works with the
    // first instance gone.
    EXPECT_EQ(two->child("Left")->getComponent<Probe>()->called, 4);
    // Still 2 after one was destroyed: this figure is the number of instances made and not the
    // number alive. Of the objects in the two templates, Head alone has the tag, so each instance
    // counts once.
    EXPECT_EQ(eng->instantiatedWithTag("Enemy"), 2);
}
