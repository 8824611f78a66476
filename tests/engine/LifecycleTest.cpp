// The order of lifecycle calls, activation rules, destruction and Refs, through real scene files.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "Probe.h"

using probe::calls;
using probe::Probe;

namespace {
// Loads small scenes, acts on them and compares what the engine did with a written record. Each
// Probe adds its object's name and the event to the list behind calls(), as in "A:create", and
// tests that compare this list clear it just before the step they look at. Scene files must be
// written before start() loads build index 0, and frames(n) then advances the engine by steps of
// 1/60 s. The scene here serves several tests: a parent with a child, an inactive object that also
// has a silent Quiet, and a component that is disabled.
const char* kTwoObjects = R"({"objects": [
  {"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"other": "@B"}}],
   "children": [{"id": 2, "name": "Child", "components": [{"type": "Probe"}]}]},
  {"id": 3, "name": "B", "active": false, "components": [{"type": "Probe"}, {"type": "Quiet"}]},
  {"id": 4, "name": "C", "components": [{"type": "Probe", "enabled": false}]}
]})";
}

TEST_F(EngineTest, EveryCreationComesBeforeAnyFirstFrameAndOrderIsFixed) {
    writeScenes({{"s", kTwoObjects}});
    calls().clear();
    start();
    // Creation and enabling at load for active objects; a disabled component is created, not enabled.
    EXPECT_EQ(calls(), (std::vector<std::string>{"A:create", "A:enable", "Child:create", "Child:enable", "C:create"}));
    calls().clear();
    frames(1);
    // The frame runs in passes over all components: every first call, then every frame call, then
    // every after call. A component may therefore count on the others having had their first call.
    EXPECT_EQ(calls(), (std::vector<std::string>{"A:first", "Child:first", "A:frame", "Child:frame", "A:after",
                                                 "Child:after"}));
}

TEST_F(EngineTest, ActivationDisablingAndEnablingFollowTheHierarchy) {
    writeScenes({{"s", kTwoObjects}});
    start();
    frames(1);
    engine::GameObject* A = scene().find("A");
    engine::GameObject* B = scene().find("B");
    ASSERT_TRUE(A && B);
    EXPECT_FALSE(B->activeInHierarchy());

    calls().clear();
    B->setActive(true);  // first activation: creation now, first frame on the next frame
    EXPECT_EQ(calls(), (std::vector<std::string>{"B:create", "B:enable"}));
    calls().clear();
    A->setActive(false);  // the child goes inactive with its parent
    EXPECT_EQ(calls(), (std::vector<std::string>{"A:disable", "Child:disable"}));
    EXPECT_FALSE(scene().find("A/Child")->activeInHierarchy());
    // Deactivating the parent leaves the child's own flag set, which is what brings the child back
    // when A is activated again.
    EXPECT_TRUE(scene().find("A/Child")->activeSelf());
    calls().clear();
    frames(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"B:first", "B:frame", "B:after"}));

    calls().clear();
    A->setActive(true);  // created already: only enabling, and no second first frame
    frames(1);
    // Frame calls go in the order components were (re-)enabled.
    EXPECT_EQ(calls(), (std::vector<std::string>{"A:enable", "Child:enable", "B:frame", "A:frame", "Child:frame",
                                                 "B:after", "A:after", "Child:after"}));

    // A disabled component gets its first frame only once enabled.
    auto* c = scene().find("C")->getComponent<Probe>();
    calls().clear();
    c->setEnabled(true);
    frames(1);
    EXPECT_EQ(calls().front(), "C:enable");
    // First calls run ahead of all frame calls, so C's comes right after its enabling even though
    // other probes are live in the same frame.
    EXPECT_EQ(calls()[1], "C:first");
}

TEST_F(EngineTest, OnlyTypesWithAFrameCallAreIterated) {
    writeScenes({{"s", kTwoObjects}});
    start();
    // Activating B brings in a Probe and a Quiet together, so the count shows that only the Probe
    // was taken up.
    scene().find("B")->setActive(true);
    frames(1);
    // Three active, enabled probes; Quiet has no frame call and the disabled probe is out.
    EXPECT_EQ(scene().frameCallCount(), 3u);
}

TEST_F(EngineTest, DestroyKillsHandlesAtOnceAndRemovesAtTheEndOfTheFrame) {
    writeScenes({{"s", kTwoObjects}});
    start();
    frames(1);
    engine::GameObject* A = scene().find("A");
    engine::Ref<engine::GameObject> refA(A);
    engine::Ref<engine::GameObject> refChild(scene().find("A/Child"));
    // A Ref to a component has to die with the object that owns it, just like the Refs to the
    // object and its child.
    engine::Ref<Probe> probeA(A->getComponent<Probe>());
    ASSERT_TRUE(refA && refChild && probeA);

    calls().clear();
    scene().destroy(A);
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(probeA);
    EXPECT_TRUE(calls().empty()) << "removal waits for the end of the frame";
    frames(1);
    // Teardown goes the other way round from creation: the child is disabled and destroyed before
    // its parent.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Child:disable", "Child:destroy", "A:disable", "A:destroy"}));
    EXPECT_EQ(scene().find("A"), nullptr);

    // New objects reuse the freed slots; the old Refs stay dead.
    for (int i = 0; i < 10; ++i) scene().createObject("filler");
    EXPECT_FALSE(refA);
    EXPECT_FALSE(probeA);
}

TEST_F(EngineTest, DelayedDestructionCountsGameTime) {
    writeScenes({{"s", kTwoObjects}});
    start();
    engine::Ref<engine::GameObject> A(scene().find("A"));
    scene().destroy(A.get(), 1.0f);
    // 59 steps of 1/60 s come to about 0.98 s, just short of the delay. The 120 paused frames add
    // nothing, and the last two bring the total to 61/60 s.
    frames(59);
    EXPECT_TRUE(A);
    eng->clock().timeScale = 0;
    frames(120);
    EXPECT_TRUE(A) << "a paused game does not bring a delayed destruction closer";
    eng->clock().timeScale = 1;
    frames(2);
    EXPECT_FALSE(A);
}

TEST_F(EngineTest, ReferencesResolveToObjectsAndComponents) {
    writeScenes({{"s", R"({"objects": [
      {"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {
          "other": "@B/Deep", "otherProbe": "@B", "list": ["@B", "@A", null], "numbers": [0.2, 1, -3.5],
          "tint": [0.5, 0.25, 1], "flag": true, "label": "héllo", "value": -2147483648}}]},
      {"id": 2, "name": "B", "components": [{"type": "Probe"}], "children": [{"id": 3, "name": "Deep"}]}
    ]})"}});
    start();
    auto* p = scene().find("A")->getComponent<Probe>();
    EXPECT_EQ(p->other.get(), scene().find("B/Deep"));
    // "@B" names an object, but the field holds a Probe, so the reference resolves to the
    // component of that type on B.
    EXPECT_EQ(p->otherProbe.get(), scene().find("B")->getComponent<Probe>());
    ASSERT_EQ(p->list.size(), 3u);
    EXPECT_EQ(p->list[1].get(), scene().find("A"));
    // A null keeps its place in the list as an empty Ref, so the entries around it do not shift.
    EXPECT_FALSE(p->list[2]);
    EXPECT_EQ(p->numbers, (std::vector<float>{0.2f, 1.0f, -3.5f}));
    // The colour is given with three numbers, and the missing alpha becomes 1.
    EXPECT_EQ(p->tint, (engine::Color{0.5f, 0.25f, 1.0f, 1.0f}));
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "héllo");
    EXPECT_EQ(p->value, INT32_MIN);
}

TEST_F(EngineTest, BindingsRunNamedOperationsAndSkipDeadTargets) {
    writeScenes({{"s", R"({"objects": [
      {"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"onUse": [
          {"target": "@B#Probe", "op": "Bump"}, {"target": "@B#Probe", "op": "Add", "arg": 10}]}}]},
      {"id": 2, "name": "B", "components": [{"type": "Probe"}]}
    ]})"}});
    start();
    auto* a = scene().find("A")->getComponent<Probe>();
    auto* b = scene().find("B")->getComponent<Probe>();
    for (const auto& binding : a->onUse) EXPECT_TRUE(engine::invokeBinding(binding));
    // Bump adds 1 and Add adds its argument of 10, so running both bindings gives 11.
    EXPECT_EQ(b->called, 11);
    scene().destroy(scene().find("B"));
    // No frame is needed in between: the target's handle dies on destroy, and the binding reports
    // false instead of calling it.
    EXPECT_FALSE(engine::invokeBinding(a->onUse[0]));
}

TEST_F(EngineTest, TemplatesInstantiateWithCreationAtOnceAndInternalReferences) {
    assets.write("templates/cube.json", R"({"id": 1, "name": "Cube", "tag": "Enemy", "scale": [2, 2, 2],
      "components": [{"type": "Probe", "fields": {"other": "@Body", "otherProbe": "@", "spawn": "template:cube"}}],
      "children": [{"id": 2, "name": "Body", "position": [0, 1, 0]}]})");
    writeScenes({{"s", R"({"objects": [{"id": 1, "name": "Spawner", "components": [{"type": "Probe", "fields": {"spawn": "template:cube"}}]}]})"}});
    start();
    frames(1);
    auto* spawner = scene().find("Spawner")->getComponent<Probe>();
    calls().clear();
    // Creation and enabling happen inside this call, while the first frame waits for the next one.
    // That lets the caller set fields on the new object before it starts running.
    engine::GameObject* cube = scene().instantiate(spawner->spawn, {5, 0, 0}, engine::Quat::fromEuler({0, 90, 0}));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Cube:create", "Cube:enable"}));
    auto* p = cube->getComponent<Probe>();
    // "@Body" and "@" are looked up within the new copy, not in the scene, so each instance points
    // at its own parts.
    EXPECT_EQ(p->other.get(), cube->child("Body"));
    EXPECT_EQ(p->otherProbe.get(), p);
    EXPECT_EQ(p->spawn, spawner->spawn) << "a template may name itself";
    EXPECT_EQ(cube->transform().position(), (engine::Vec3{5, 0, 0}));
    engine::Vec3 body = cube->child("Body")->transform().position();
    EXPECT_NEAR(body.x, 5, 1e-5);
    // The child's local offset of (0, 1, 0) is doubled by the root's scale to y = 2. A turn of 90
    // about the y axis leaves a point on that axis alone, so x stays 5.
    EXPECT_NEAR(body.y, 2, 1e-5);  // scaled by the root
    EXPECT_EQ(eng->instantiatedWithTag("Enemy"), 1);
    calls().clear();
    frames(1);
    // The cube's first call precedes even the frame call of the spawner, which has been running
    // for longer.
    EXPECT_EQ(calls().front(), "Cube:first");
}

TEST_F(EngineTest, SceneLoadsHappenAtTheEndOfTheFrameAndKeepTheTimeScale) {
    writeScenes({{"first", kTwoObjects}, {"second", R"({"objects": [{"id": 1, "name": "Z", "components": [{"type": "Probe"}]}]})"}});
    start();
    frames(1);
    engine::Ref<engine::GameObject> A(scene().find("A"));
    eng->clock().timeScale = 0.5f;
    calls().clear();
    engine::loadScene("second");
    EXPECT_TRUE(A) << "nothing changes before the end of the frame";
    frames(1);
    EXPECT_FALSE(A);
    EXPECT_EQ(scene().name(), "second");
    EXPECT_EQ(engine::activeSceneIndex(), 1);
    EXPECT_EQ(eng->clock().timeScale, 0.5f);
    // The old scene's components were disabled and destroyed; the new one's created.
    EXPECT_NE(std::find(calls().begin(), calls().end(), "A:destroy"), calls().end());
    // With Z:enable as the last entry, A's destruction came before it, and Z has not yet had a
    // first frame.
    EXPECT_EQ(calls().back(), "Z:enable");
}

TEST_F(EngineTest, TapsAndContactsReachActiveEnabledComponentsOnly) {
    writeScenes({{"s", kTwoObjects}});
    start();
    frames(1);
    calls().clear();
    EXPECT_TRUE(scene().tap(*scene().find("A")));
    EXPECT_FALSE(scene().tap(*scene().find("C"))) << "a disabled component takes no taps";
    // A contact is reported to both sides, and each is told the name of the other.
    scene().contactBegin(*scene().find("A"), *scene().find("A/Child"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"A:tapped", "A:begin:Child", "Child:begin:A"}));
}
