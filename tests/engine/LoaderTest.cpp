// Broken scene data stops the load with one line naming the file, the object and the field.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "Probe.h"
#include "platform/scene/SceneLoader.h"

using probe::Probe;

namespace {

// One broken scene and what its error must say. `what` is a label for failure messages; the test
// doesn't feed it to the engine. The entries of `expected` are looked for separately, so their
// order in the message doesn't matter and the wording between them is free to change.
struct BrokenCase {
    const char* what;
    const char* scene;
    std::vector<const char*> expected;  // pieces the one error line must contain
};

// The fields named here are the ones Probe::describe lists, so renaming a field there changes what
// these rows test. 3000000000 is a whole number but lies above 2147483647, the largest int32_t, so
// it must fail on range and not on type. The first row nests B under A to show that an object is
// named by its path, 'A/B', and not by its bare name.
const BrokenCase kBroken[] = {
    {"unknown component type", R"({"objects": [{"id": 1, "name": "A", "children": [{"id": 2, "name": "B", "components": [{"type": "Nope"}]}]}]})",
     {"s.json", "object 'A/B'", "unknown component type 'Nope'"}},
    {"unknown field", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"valeu": 3}}]}]})",
     {"object 'A'", "field 'valeu'", "no such field on Probe"}},
    {"int given a float", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"value": 1.5}}]}]})",
     {"object 'A'", "field 'value' of Probe", "expected an integer"}},
    {"int out of range", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"value": 3000000000}}]}]})",
     {"field 'value' of Probe", "32-bit"}},
    {"bool given a number", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"flag": 1}}]}]})",
     {"field 'flag' of Probe", "true or false"}},
    {"unknown reference", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"other": "@Missing/Thing"}}]}]})",
     {"object 'A'", "field 'other' of Probe", "no object at 'Missing/Thing'"}},
    {"reference to a missing component", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"otherProbe": "@B"}}]}, {"id": 2, "name": "B"}]})",
     {"field 'otherProbe' of Probe", "'B' has no Probe"}},
    {"reference of the wrong component type", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"otherProbe": "@B#Quiet"}}]}, {"id": 2, "name": "B", "components": [{"type": "Quiet"}]}]})",
     {"field 'otherProbe' of Probe", "Quiet is not a Probe"}},
    {"unknown template", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"spawn": "template:ghost"}}]}]})",
     {"field 'spawn' of Probe", "no template 'ghost'"}},
    {"template name escaping the folder", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"spawn": "template:../scenes/s"}}]}]})",
     {"field 'spawn' of Probe", "not a valid name"}},
    {"binding to a missing operation", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"onUse": [{"target": "@A#Probe", "op": "Jump"}]}}]}]})",
     {"field 'onUse' of Probe", "no operation 'Jump'"}},
    {"binding with the wrong argument", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"onUse": [{"target": "@A#Probe", "op": "Add", "arg": "x"}]}}]}]})",
     {"field 'onUse' of Probe", "different argument"}},
    {"array of the wrong element type", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"numbers": [1, "two"]}}]}]})",
     {"field 'numbers' of Probe", "expected a number"}},
    {"duplicate id", R"({"objects": [{"id": 1, "name": "A"}, {"id": 1, "name": "B"}]})", {"object 'B'", "used twice"}},
    {"missing id", R"({"objects": [{"name": "A"}]})", {"object 'A'", "field 'id'"}},
    {"unknown object key", R"({"objects": [{"id": 1, "name": "A", "positon": [0, 0, 0]}]})", {"object 'A'", "unknown field 'positon'"}},
    {"bad position", R"({"objects": [{"id": 1, "name": "A", "position": [0, 0]}]})", {"object 'A'", "field 'position'"}},
    {"cut file", R"({"objects": [{"id": 1, "name": "A")", {"s.json", "not valid JSON"}},
};

}  // namespace

// Adds a BrokenCase parameter to the plain fixture. The tests below that need no table use
// EngineTest directly, so they run once and not once per row.
class LoaderTest : public EngineTest, public ::testing::WithParamInterface<BrokenCase> {};

// The engine is built here and loadSceneNow is called directly, because the test needs both the
// returned false and the error text of a failed load. The row's scene is the single one written,
// which makes it build index 0.
TEST_P(LoaderTest, BrokenDataStopsTheLoadWithOneLine) {
    const BrokenCase& c = GetParam();
    writeScenes({{"s", c.scene}});
    engine::EngineConfig config;
    config.assetsDir = assets.path();
    engine::Engine e(config);
    std::string error;
    EXPECT_FALSE(e.loadSceneNow(0, error)) << c.what;
    // Even a newline at the very end fails this, so the message has to be one bare line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Each missing piece is reported with the row's label and the full error, and the loop goes
    // on, so one run shows every piece that is absent.
    for (const char* piece : c.expected) EXPECT_NE(error.find(piece), std::string::npos) << c.what << ": " << error;
    // A failed load must leave the engine with no current scene, not one holding the objects read
    // before the fault was met. In the unknown component row, A is sound and the fault sits in its
    // child.
    EXPECT_EQ(e.scene(), nullptr);
}

// ValuesIn makes one test per row, so a row added to kBroken is picked up without further code.
// The tests are numbered by position in the table, which is why the checks print the row's label.
INSTANTIATE_TEST_SUITE_P(Cases, LoaderTest, ::testing::ValuesIn(kBroken));

// One scene is written, so index 0 exists and 3 lies past the end. The load must return false with
// the asked-for index in the message.
TEST_F(EngineTest, AMissingSceneIndexIsALoadError) {
    writeScenes({{"s", R"({"objects": []})"}});
    engine::EngineConfig config;
    config.assetsDir = assets.path();
    engine::Engine e(config);
    std::string error;
    EXPECT_FALSE(e.loadSceneNow(3, error));
    EXPECT_NE(error.find("no scene with build index 3"), std::string::npos) << error;
}

// The scene itself is sound and reaches the fault through Probe's `spawn` field. The error must
// name the template's file and the object inside it, since a message pointing at s.json would send
// the reader to the wrong file.
TEST_F(EngineTest, ABrokenTemplateNamesItsOwnFile) {
    assets.write("templates/bad.json", R"({"id": 1, "name": "Bad", "components": [{"type": "Probe", "fields": {"other": "@Nowhere"}}]})");
    writeScenes({{"s", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Probe", "fields": {"spawn": "template:bad"}}]}]})"}});
    engine::EngineConfig config;
    config.assetsDir = assets.path();
    engine::Engine e(config);
    std::string error;
    EXPECT_FALSE(e.loadSceneNow(0, error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("object 'Bad'"), std::string::npos) << error;
    EXPECT_NE(error.find("no object at 'Nowhere'"), std::string::npos) << error;
}

// One good and one bad file of each kind: the good ones must add no entry, and the first failure
// must not end the run.
TEST_F(EngineTest, ValidateReportsEveryBrokenFile) {
    assets.write("templates/good.json", R"({"id": 1, "name": "Good"})");
    assets.write("templates/bad.json", R"({"id": 1, "name": "Bad", "components": [{"type": "Nope"}]})");
    writeScenes({{"ok", R"({"objects": []})"}, {"broken", R"({"objects": [{"id": 1}]})"}});
    std::vector<std::string> errors = engine::validateAssets(assets.path());
    // ASSERT and not EXPECT, because the lines below index the list and would read past its end if
    // it were shorter. They also fix the order: scene errors come before template errors.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("broken.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("bad.json"), std::string::npos) << errors[1];
}

// An override entry without a `path` applies to the instance's root, and one with a path applies
// to the object found there, counted from that root.
TEST_F(EngineTest, TemplateInstancesInScenesTakeOverrides) {
    assets.write("templates/point.json", R"({"id": 1, "name": "Point", "components": [{"type": "Probe", "fields": {"value": 1}}],
      "children": [{"id": 2, "name": "Volume", "components": [{"type": "Quiet"}]}]})");
    writeScenes({{"s", R"({"objects": [
      {"id": 1, "name": "Target"},
      {"id": 2, "template": "point", "name": "P0", "position": [1, 2, 3], "overrides": [
        {"type": "Probe", "fields": {"value": 5, "other": "@Target"}},
        {"path": "Volume", "type": "Quiet", "fields": {"n": 9}}]},
      {"id": 3, "template": "point", "name": "P1"}]})"}});
    start();
    auto* p0 = scene().find("P0")->getComponent<Probe>();
    EXPECT_EQ(p0->value, 5);
    // The template has no object called Target, so a reference written in a scene's override has
    // to be resolved against the scene.
    EXPECT_EQ(p0->other.get(), scene().find("Target"));
    EXPECT_EQ(scene().find("P0/Volume")->getComponent<probe::Quiet>()->n, 9);
    // P1 has no overrides and keeps the template's 1, which shows that P0's 5 was written to the
    // instance and not back into the template.
    EXPECT_EQ(scene().find("P1")->getComponent<Probe>()->value, 1);
    EXPECT_EQ(scene().find("P0")->transform().position(), (engine::Vec3{1, 2, 3}));
}
