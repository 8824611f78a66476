// The F1 debug overlay: its scene tree lists objects parents first with their active state, its edits
// go through the fields' access by name and refuse stale or wrong targets, presses over it stay out of
// the game, and a real window opens it with F1 and draws it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "app/DebugOverlay.h"
#include "app/Desktop.h"
#include "app/GameSystems.h"
#include "app/Options.h"
#include "engine/EngineFixture.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldAccess.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"

namespace {

// Root "Hud" (a Text), its inactive child "Panel" with a grandchild "Label", and a second root "Spare"
// created before "Hud"'s children are listed, so creation order and tree order differ.
constexpr const char* kScene = R"({"objects": [
  {"id": 1, "name": "Hud", "components": [{"type": "Text", "fields": {"text": "hi", "fontSize": 20}}],
   "children": [
     {"id": 2, "name": "Panel", "active": false, "children": [{"id": 3, "name": "Label"}]},
     {"id": 4, "name": "Badge"}]},
  {"id": 5, "name": "Spare"}]})";

class OverlayModel : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        writeScenes({{"s", kScene}});
        start();
    }
    size_t indexOf(const char* name) {
        const auto& objects = scene().objects();
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->name() == name) return i;
        ADD_FAILURE() << "no object " << name;
        return 0;
    }
};

TEST_F(OverlayModel, ListsTheTreeParentsFirstWithDepthAndBothActiveFlags) {
    scene().createObject("Late", scene().findByName("Badge"));
    scene().activate(*scene().findByName("Late"));
    std::vector<app::OverlayRow> rows = app::overlayRows(scene());
    struct Expect {
        const char* name;
        int depth;
        bool self, inHierarchy;
    };
    const Expect expected[] = {{"Hud", 0, true, true},   {"Panel", 1, false, false}, {"Label", 2, true, false},
                               {"Badge", 1, true, true}, {"Late", 2, true, true},    {"Spare", 0, true, true}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].depth, expected[i].depth);
        EXPECT_EQ(rows[i].activeSelf, expected[i].self);
        EXPECT_EQ(rows[i].activeInHierarchy, expected[i].inHierarchy);
        EXPECT_EQ(scene().objects()[rows[i].object]->name(), rows[i].name) << "the row names its object by index";
    }

    // A destroyed object leaves the tree with its children at once, before the end of the frame.
    scene().destroy(scene().findByName("Badge"));
    rows = app::overlayRows(scene());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].name, "Spare");
}

TEST_F(OverlayModel, EditsGoThroughTheFieldsAndRefuseWrongTargets) {
    const size_t hud = indexOf("Hud"), panel = indexOf("Panel");
    engine::Text* text = scene().findByName("Hud")->getComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    int textIndex = -1;
    const auto& comps = scene().findByName("Hud")->components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i] == text) textIndex = static_cast<int>(i);
    ASSERT_GE(textIndex, 0);

    EXPECT_TRUE(app::applyOverlayEdit(scene(), {hud, textIndex, "fontSize", int32_t{48}}));
    EXPECT_EQ(text->fontSize, 48);
    EXPECT_TRUE(app::applyOverlayEdit(scene(), {hud, textIndex, "fontSize", 30.6f}));  // dragged as a number
    EXPECT_EQ(text->fontSize, 31);
    EXPECT_TRUE(app::applyOverlayEdit(scene(), {hud, textIndex, "bold", true}));
    EXPECT_TRUE(text->bold);
    EXPECT_TRUE(app::applyOverlayEdit(scene(), {hud, textIndex, "enabled", false}));
    EXPECT_FALSE(text->enabled());

    // The active checkbox runs the real activation: the child under it becomes active in the hierarchy.
    EXPECT_TRUE(app::applyOverlayEdit(scene(), {panel, -1, {}, true}));
    EXPECT_TRUE(scene().findByName("Label")->activeInHierarchy());

    struct Refused {
        const char* why;
        app::OverlayEdit edit;
    };
    const Refused refused[] = {
        {"object out of range", {scene().objects().size() + 3, -1, {}, true}},
        {"component out of range", {hud, textIndex + 5, "bold", false}},
        {"object without components", {panel, 0, "bold", false}},
        {"unknown field", {hud, textIndex, "fontSzie", int32_t{3}}},
        {"text field is read-only here", {hud, textIndex, "text", std::string("x")}},
        {"bool to a number", {hud, textIndex, "fontSize", true}},
        {"active flag without a bool", {panel, -1, {}, int32_t{0}}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.why);
        EXPECT_FALSE(app::applyOverlayEdit(scene(), r.edit));
    }
    EXPECT_EQ(text->fontSize, 31);
    EXPECT_TRUE(text->bold);
    EXPECT_EQ(text->text, "hi");
    EXPECT_TRUE(scene().findByName("Panel")->activeSelf());

    // An edit aimed at an object destroyed since its widget was drawn does nothing.
    scene().destroy(scene().findByName("Hud"));
    EXPECT_FALSE(app::applyOverlayEdit(scene(), {hud, textIndex, "bold", false}));
    EXPECT_TRUE(text->bold);
}

void push(Uint32 type, SDL_Keycode key = 0, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
        e.key.keysym.sym = key;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    } else {
        e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
}

TEST_F(OverlayModel, PressesOverTheOverlayStayOutOfTheGameToTheirRelease) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Window window;
    std::string error;
    if (!window.open({}, error)) GTEST_SKIP() << "no offscreen GL window here: " << error;
    engine::InputSystem input;
    eng->addSystem(&input);
    input.setScreenSize(window.size());
    auto step = [&] {
        window.pollEvents(&input);
        frames(1);
        return input.touchCount();
    };
    window.setMouseCaptured(true);
    push(SDL_MOUSEBUTTONDOWN, 0, 20, 20);
    EXPECT_EQ(step(), 0) << "a press over the overlay";
    window.setMouseCaptured(false);  // the mouse left the overlay while held: still not the game's
    push(SDL_MOUSEBUTTONUP, 0, 600, 300);
    EXPECT_EQ(step(), 0);
    push(SDL_MOUSEBUTTONDOWN, 0, 600, 300);
    EXPECT_EQ(step(), 1) << "a press in the game";
    window.setMouseCaptured(true);  // a press that began in the game is followed to its release
    push(SDL_MOUSEBUTTONUP, 0, 20, 20);
    step();
    EXPECT_EQ(step(), 0);
    eng->removeSystem(&input);
}

TEST(OverlayWindow, F1OpensTheOverlayAndAFrameDrawsIt) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::log::setConsoleLevel(engine::log::Level::Error);
    engine::log::clearHistory();
    testing_support::TempDir dir;
    app::Options options;
    options.frames = 4;
    options.seed = 7;
    engine::EngineConfig config;
    config.assetsDir = std::string(TA_SOURCE_DIR) + "/assets";
    config.dataDir = dir.file("data");
    config.seed = options.seed;
    app::GameSystems systems;
    engine::Engine engine(config);
    systems.attach(engine);
    app::DesktopRunner desktop(options, engine, systems.input);
    std::string error;
    if (!desktop.open(error)) GTEST_SKIP() << "no offscreen GL window here: " << error;
    ASSERT_TRUE(desktop.overlayReady());
    ASSERT_TRUE(engine.loadSceneNow(0, error)) << error;
    EXPECT_FALSE(desktop.overlayOpen());
    push(SDL_KEYDOWN, SDLK_F1);
    push(SDL_KEYUP, SDLK_F1);
    ASSERT_TRUE(desktop.run());
    EXPECT_TRUE(desktop.overlayOpen());
    EXPECT_GT(desktop.lastOverlayDrawCalls(), 0);
    EXPECT_GT(desktop.lastDrawCalls(), desktop.lastOverlayDrawCalls()) << "the game is drawn under it";
    EXPECT_EQ(engine::log::count(engine::log::Level::Error, ""), 0);
}

}  // namespace
