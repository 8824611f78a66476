// Behaviours that record every lifecycle call they receive, so tests can check the engine's order.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Fields.h"

namespace probe {

// One list for the whole process. Probe appends to it and nothing here empties it, so a test that
// compares it must allow for earlier entries.
std::vector<std::string>& calls();  // "object:call" in the order they happened

class Probe : public engine::Behaviour {
public:
    int32_t value = 0;
    engine::Ref<engine::GameObject> other;
    engine::Ref<Probe> otherProbe;
    engine::TemplateRef spawn;
    std::vector<engine::Ref<engine::GameObject>> list;
    std::vector<float> numbers;
    std::vector<engine::Binding> onUse;
    engine::Color tint;
    bool flag = false;
    std::string label;
    // Changed by the two operations below and not listed as a field, so scene data can't set it.
    // It shows which instance a binding reached: Add with 2, invoked twice, leaves 4.
    int32_t called = 0;

    // These strings are the keys scene data uses and the names that load errors quote. The
    // operations capture `this`, so each acts on the probe that described it. Add takes an
    // int32_t, which is why a binding that passes it a string is refused.
    void describe(engine::FieldVisitor& v) override {
        v.field("value", value);
        v.field("other", other);
        v.field("otherProbe", otherProbe);
        v.field("spawn", spawn);
        v.field("list", list);
        v.field("numbers", numbers);
        v.field("onUse", onUse);
        v.field("tint", tint);
        v.field("flag", flag);
        v.field("label", label);
        v.op("Bump", [this] { ++called; });
        v.op("Add", [this](int32_t n) { called += n; });
    }
    // The name is read at the time of the call, so an object named A gives "A:create".
    void record(const char* what) { calls().push_back(gameObject().name() + ":" + what); }
    void onCreate() override { record("create"); }
    void onEnable() override { record("enable"); }
    void onDisable() override { record("disable"); }
    void onFirstFrame() override { record("first"); }
    void onFrame() override { record("frame"); }
    void onAfterUpdate() override { record("after"); }
    void onTapped() override { record("tapped"); }
    // The other object's name is added as a third part: "A:begin:B".
    void onContactBegin(engine::GameObject& o) override { calls().push_back(gameObject().name() + ":begin:" + o.name()); }
    void onDestroy() override { record("destroy"); }
};

// Has only data: must never appear in a frame list.
class Quiet : public engine::Behaviour {
public:
    int32_t n = 0;
    void describe(engine::FieldVisitor& v) override { v.field("n", n); }
};

}  // namespace probe
