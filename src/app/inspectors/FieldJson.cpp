/*
 * Turns a component's fields into pairs of name and JSON text by handing a visitor to its
 * describe(). Each visit overload formats one field type and passes the result straight to the
 * caller's callback, so nothing is collected in between. The visitor receives the fields by
 * mutable reference but only reads them.
 */
#include "app/inspectors/FieldJson.h"

#include "app/program/JsonLine.h"
#include "platform/anim/AnimationController.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"

namespace app {
namespace {

// A component is written as its object's path, "#" and its type name, such as "Lamp#Light". The
// result is null for no object, and also for one that is neither a game object nor a component.
std::string pathOf(engine::Object* o) {
    if (!o) return "null";
    if (auto* g = dynamic_cast<engine::GameObject*>(o)) return JsonLine::quote(g->path());
    if (auto* c = dynamic_cast<engine::Component*>(o))
        return JsonLine::quote(c->gameObject().path() + "#" + std::string(c->type().name));
    return "null";
}

std::string colorJson(const engine::Color& c) {
    return "[" + JsonLine::number(c.r) + "," + JsonLine::number(c.g) + "," + JsonLine::number(c.b) + "," +
           JsonLine::number(c.a) + "]";
}

class JsonWriter : public engine::FieldVisitor {
public:
    explicit JsonWriter(const std::function<void(const char*, const std::string&)>& out) : out_(out) {}

    void visit(const char* n, bool& v) override { out_(n, v ? "true" : "false"); }
    void visit(const char* n, int32_t& v) override { out_(n, std::to_string(v)); }
    // to_string takes the byte as an int, so 65 is written as 65 and not as a letter.
    void visit(const char* n, uint8_t& v) override { out_(n, std::to_string(v)); }
    void visit(const char* n, float& v) override { out_(n, JsonLine::number(v)); }
    void visit(const char* n, std::string& v) override { out_(n, JsonLine::quote(v)); }
    void visit(const char* n, engine::Vec2& v) override { out_(n, "[" + JsonLine::number(v.x) + "," + JsonLine::number(v.y) + "]"); }
    void visit(const char* n, engine::Vec3& v) override { out_(n, vec3(v)); }
    void visit(const char* n, engine::Color& v) override { out_(n, colorJson(v)); }
    void visit(const char* n, engine::TemplateRef& v) override { out_(n, tpl(v)); }
    void visit(const char* n, engine::MaterialRef& v) override { out_(n, mat(v)); }
    // The prefix tells what kind of asset the name belongs to; an unset reference becomes a bare
    // null, without quotes.
    void visit(const char* n, engine::AnimationRef& v) override {
        out_(n, v ? JsonLine::quote("animation:" + v.target->name) : "null");
    }
    void visit(const char* n, std::vector<int32_t>& v) override { array(n, v, [](int32_t x) { return std::to_string(x); }); }
    void visit(const char* n, std::vector<uint8_t>& v) override { array(n, v, [](uint8_t x) { return std::to_string(x); }); }
    void visit(const char* n, std::vector<float>& v) override { array(n, v, [](float x) { return JsonLine::number(x); }); }
    void visit(const char* n, std::vector<std::string>& v) override {
        array(n, v, [](const std::string& x) { return JsonLine::quote(x); });
    }
    void visit(const char* n, std::vector<engine::Vec3>& v) override { array(n, v, vec3); }
    void visit(const char* n, std::vector<engine::Color>& v) override { array(n, v, colorJson); }
    void visit(const char* n, std::vector<engine::TemplateRef>& v) override { array(n, v, tpl); }
    void visit(const char* n, std::vector<engine::MaterialRef>& v) override { array(n, v, mat); }
    // Each binding becomes an object such as {"target":"Lamp","op":"show"}, with a null target
    // when it points to nothing.
    void visit(const char* n, std::vector<engine::Binding>& v) override {
        array(n, v, [](const engine::Binding& b) {
            return "{\"target\":" + pathOf(b.target.getObject()) + ",\"op\":" + JsonLine::quote(b.operation) + "}";
        });
    }
    void visitRef(const char* n, engine::RefBase& ref, const engine::ComponentType*) override {
        out_(n, pathOf(ref.getObject()));
    }
    // The element type is hidden behind the access struct, so both size and elements are reached
    // through its functions, with its vector pointer passed back in.
    void visitRefArray(const char* n, const engine::RefArrayAccess& a, const engine::ComponentType*) override {
        std::string s = "[";
        size_t size = a.size(a.vector);
        for (size_t i = 0; i < size; ++i) s += (i ? "," : "") + pathOf(a.at(a.vector, i).getObject());
        out_(n, s + "]");
    }

private:
    static std::string vec3(const engine::Vec3& v) {
        return "[" + JsonLine::number(v.x) + "," + JsonLine::number(v.y) + "," + JsonLine::number(v.z) + "]";
    }
    static std::string tpl(const engine::TemplateRef& t) {
        return t ? JsonLine::quote("template:" + engine::templateName(*t.target)) : "null";
    }
    static std::string mat(const engine::MaterialRef& m) { return m ? JsonLine::quote("material:" + m.target->name) : "null"; }
    template <class V, class F>
    void array(const char* n, const V& v, F f) {
        // The comma goes before each element but the first, so an empty vector gives [] and two
        // elements give [1,2]. f must return a std::string, because the separator is a plain char
        // pointer.
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + f(v[i]);
        out_(n, s + "]");
    }

    // Held by reference, so the callback must outlive the writer; in forEachFieldJson() both last
    // for the one call.
    const std::function<void(const char*, const std::string&)>& out_;
};

}  // namespace

// The JSON string given to out is a temporary in most overloads, so a callback that wants to keep
// it must copy it.
void forEachFieldJson(engine::Component& component, const std::function<void(const char*, const std::string&)>& out) {
    JsonWriter w(out);
    component.describe(w);
}

}  // namespace app
