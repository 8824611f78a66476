// The main camera is looked up once and kept: every way a camera can come, go or be switched at run
// time must show in the very next look and in the next frame.
#include <gtest/gtest.h>

#include <functional>

#include "EngineFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
#include "platform/scene/Scene.h"

namespace {

// Both helpers look the object up afresh by path, so they follow changes to the tree. cameraOf
// dereferences the result without a check, so the path must exist when it is called: once Near has
// been moved, "Rig/Near" no longer leads to it.
class MainCameraTest : public EngineTest {
protected:
    engine::GameObject* object(const char* path) { return scene().find(path); }
    engine::Camera* cameraOf(const char* path) { return object(path)->getComponent<engine::Camera>(); }
};

// The steps build on one another: each starts from the state the one before left, so they can't be
// reordered or dropped singly. Where several cameras are usable, the expected one is the first in
// scene order.
TEST_F(MainCameraTest, ACameraSwitchedAtRunTimeIsSeenAtOnce) {
    assets.write("templates/lookout.json", R"({"id": 1, "name": "Lookout", "components": [{"type": "Camera"}]})");
    writeScenes({{"s", R"({"objects": [
      {"id": 1, "name": "Rig", "children": [{"id": 2, "name": "Near", "components": [{"type": "Camera"}]}]},
      {"id": 3, "name": "Far", "components": [{"type": "Camera", "fields": {"fieldOfView": 40}}]},
      {"id": 4, "name": "Plain"},
      {"id": 5, "name": "Off", "active": false, "components": [{"type": "Camera"}]}]})"},
                 {"other", R"({"objects": [{"id": 1, "name": "Elsewhere", "components": [{"type": "Camera"}]}]})"}});
    start();
    engine::TemplateRef lookout;
    {
        std::string error;
        lookout.target = eng->assets().findTemplate("lookout", error);
        ASSERT_TRUE(lookout) << error;
    }
    // Filled by the step that instantiates and read by that step and the next. The lambdas capture
    // it by reference, so it must be declared before the table and outlive it.
    engine::GameObject* instance = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        // A function and not a pointer, because some expected cameras don't exist yet when the
        // table is built, such as the one added to Rig.
        std::function<engine::Camera*()> expected;
    };
    const std::vector<Step> steps = {
        {"at load, the first active enabled one", [] {}, [&] { return cameraOf("Rig/Near"); }},
        {"its camera switched off", [&] { cameraOf("Rig/Near")->setEnabled(false); }, [&] { return cameraOf("Far"); }},
        {"and on again", [&] { cameraOf("Rig/Near")->setEnabled(true); }, [&] { return cameraOf("Rig/Near"); }},
        {"its parent switched off", [&] { object("Rig")->setActive(false); }, [&] { return cameraOf("Far"); }},
        {"an inactive camera's object switched on, later in the scene", [&] { object("Off")->setActive(true); },
         [&] { return cameraOf("Far"); }},
        {"the parent on again", [&] { object("Rig")->setActive(true); }, [&] { return cameraOf("Rig/Near"); }},
        {"moved under a switched-off parent", [&] {
             // Near's own camera and object stay switched on, so what hides it is its new parent.
             // Far takes over, although Off is active by now too, because Far comes earlier in the
             // scene.
             object("Plain")->setActive(false);
             object("Rig/Near")->transform().setParent(object("Plain"));
         }, [&] { return cameraOf("Far"); }},
        {"destroyed", [&] { scene().destroy(object("Far")); }, [&] { return cameraOf("Off"); }},
        {"a camera added to an earlier object", [&] { object("Rig")->addComponent<engine::Camera>(); },
         [&] { return cameraOf("Rig"); }},
        {"an instance brought in with a camera while the others are off", [&] {
             // These two hold the last usable cameras: Near sits under the inactive Plain and Far
             // has been destroyed. The new instance is then the one candidate left.
             object("Rig")->setActive(false);
             object("Off")->setActive(false);
             instance = scene().instantiate(lookout, {}, {});
         }, [&] { return instance->getComponent<engine::Camera>(); }},
        {"none left", [&] { instance->getComponent<engine::Camera>()->setEnabled(false); },
         [] { return static_cast<engine::Camera*>(nullptr); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // Looked up before any frame has run, so a kept camera that is refreshed once per frame
        // would fail here.
        EXPECT_EQ(engine::mainCamera(scene()), s.expected());
        frames(1);
        EXPECT_EQ(engine::mainCamera(scene()), s.expected()) << "the next frame";
    }

    // The new scene is looked at after a frame has run, and scene() then gives the new one.
    // Elsewhere exists in that scene alone, so a camera kept from the old scene can't match.
    engine::loadScene("other");
    frames(1);
    EXPECT_EQ(engine::mainCamera(scene()), scene().find("Elsewhere")->getComponent<engine::Camera>()) << "a new scene";
}

}  // namespace
