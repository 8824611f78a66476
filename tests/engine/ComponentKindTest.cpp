// Asking an object for a component of a type answers as a cast would, derived types included, though
// the answer for each pair of types is worked out once and kept.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "Probe.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"

namespace kindtest {
class Special : public probe::Probe {};
TA_REGISTER_COMPONENT(Special);
// Takes the pointer: an interface, not a registered type.
class Handle : public engine::Behaviour, public engine::PointerHandler {};
TA_REGISTER_COMPONENT(Handle);
}  // namespace kindtest

namespace {
using kindtest::Handle;
using kindtest::Special;
using probe::Probe;
using probe::Quiet;

TEST_F(EngineTest, ComponentsAreFoundByTheirTypeOrABaseOfIt) {
    writeScenes({{"s", R"({"objects": [
      {"id": 1, "name": "Plain", "components": [{"type": "Quiet"}, {"type": "Probe"}]},
      {"id": 2, "name": "Derived", "components": [{"type": "Quiet"}, {"type": "Special"}, {"type": "Handle"}],
       "children": [{"id": 3, "name": "Inner", "components": [{"type": "Probe"}, {"type": "Special"}]}]},
      {"id": 4, "name": "Reversed", "components": [{"type": "Special"}, {"type": "Quiet"}]}]})"}});
    start();
    engine::GameObject* plain = scene().find("Plain");
    engine::GameObject* derived = scene().find("Derived");
    engine::GameObject* inner = scene().find("Derived/Inner");
    engine::GameObject* reversed = scene().find("Reversed");
    // Twice over, in both orders: the second round reads what the first one learned.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(derived->getComponent<Probe>(), derived->components()[1]) << "a derived type is a Probe";
        EXPECT_EQ(derived->getComponent<Special>(), derived->components()[1]);
        EXPECT_EQ(plain->getComponent<Special>(), nullptr) << "a Probe is not a Special";
        EXPECT_EQ(plain->getComponent<Probe>(), plain->components()[1]);
        EXPECT_EQ(plain->getComponent<Quiet>(), plain->components()[0]);
        EXPECT_EQ(plain->getComponent<Handle>(), nullptr);
        EXPECT_EQ(derived->getComponent<engine::PointerHandler>(), dynamic_cast<engine::PointerHandler*>(derived->components()[2]));
        EXPECT_EQ(plain->getComponent<engine::PointerHandler>(), nullptr);
        EXPECT_EQ(inner->getComponent<Special>(), inner->components()[1]) << "the first Special, after a plain Probe";
        EXPECT_EQ(derived->getComponent(*engine::componentTypeOf<Probe>()), derived->components()[1]);
        EXPECT_EQ(plain->getComponent(*engine::componentTypeOf<Special>()), nullptr);
        std::vector<Probe*> probes;
        derived->getComponentsInChildren<Probe>(probes);
        ASSERT_EQ(probes.size(), 3u);
        EXPECT_EQ(probes[0], derived->components()[1]);
        EXPECT_EQ(probes[1], inner->components()[0]);
        EXPECT_EQ(probes[2], inner->components()[1]);
        EXPECT_EQ(derived->getComponentInChildren<Special>(), derived->components()[1]);
        EXPECT_EQ(reversed->getComponent<Quiet>(), reversed->components()[1]) << "a Special is a Probe, not a Quiet";
        EXPECT_EQ(reversed->getComponent<Handle>(), nullptr);
    }
}

}  // namespace
