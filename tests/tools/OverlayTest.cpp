// The F1 debug overlay: its scene tree lists objects parents first with their active state, its edits
// go through the fields' access by name and refuse stale or wrong targets, presses over it stay out of
// the game, and a real window opens it with F1 and draws it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/inspectors/DebugOverlay.h"
#include "app/program/Desktop.h"
#include "app/program/GameSystems.h"
#include "app/program/Options.h"
#include "engine/EngineFixture.h"
#include "platform/input/Input.h"
#include "platform/window/Window.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldAccess.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "support/SdlEvents.h"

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

using testsupport::pushButton;
using testsupport::pushKey;
using testsupport::pushMotion;

void typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
}

// A key stroke as a keyboard sends it: down, the character, up.
void stroke(SDL_Keycode key, const char* text = nullptr) {
    pushKey(SDL_KEYDOWN, key);
    if (text) typed(text);
    pushKey(SDL_KEYUP, key);
}

// Claims the presses left of x = 100, as the overlay's windows would, and types while asked to.
struct LeftClaim : engine::InputClaim {
    int presses = 0, releases = 0;
    bool typing = false;
    void mouseMoved(engine::Vec2) override {}
    bool claimPress(engine::Vec2 at) override { return at.x < 100 && ++presses; }
    void pressReleased(engine::Vec2) override { ++releases; }
    void wheel(float) override {}
    bool key(engine::EditKey, bool down, bool, bool) override { return down && typing; }
    void text(const char*) override {}
};

TEST_F(OverlayModel, WhatTheClaimantTakesStaysOutOfTheGameToItsRelease) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Window window;
    std::string error;
    if (!window.open({}, error)) GTEST_SKIP() << "no offscreen GL window here: " << error;
    engine::InputSystem input;
    eng->addSystem(&input);
    input.setScreenSize(window.size());
    LeftClaim claim;
    window.setInputClaim(&claim);
    auto step = [&] {
        window.pollEvents(&input);
        frames(1);
        return input.touchCount();
    };
    pushButton(SDL_MOUSEBUTTONDOWN, 20, 20);
    EXPECT_EQ(step(), 0) << "a press on the claimant";
    pushMotion(600, 300, true);
    pushButton(SDL_MOUSEBUTTONUP, 600, 300);  // dragged off it while held: still not the game's
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(claim.releases, 1);
    pushButton(SDL_MOUSEBUTTONDOWN, 600, 300);
    EXPECT_EQ(step(), 1) << "a press in the game";
    pushMotion(20, 20, true);
    pushButton(SDL_MOUSEBUTTONUP, 20, 20);  // a press that began in the game is followed to its release
    step();
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(claim.presses, 1);
    EXPECT_EQ(claim.releases, 1);

    // Keys go down for the game unless the claimant is typing; a key going up always reaches it.
    stroke(SDLK_w);
    step();
    EXPECT_TRUE(input.keyPressedThisFrame(engine::Key::W));
    pushKey(SDL_KEYDOWN, SDLK_a);
    step();
    claim.typing = true;
    stroke(SDLK_w);
    pushKey(SDL_KEYUP, SDLK_a);
    step();
    EXPECT_FALSE(input.keyPressedThisFrame(engine::Key::W));
    EXPECT_FALSE(input.keyHeld(engine::Key::A)) << "the key held before the typing began is let go";
    pushKey(SDL_KEYDOWN, SDLK_F1);
    step();
    EXPECT_TRUE(input.keyPressedThisFrame(engine::Key::F1)) << "the overlay's own key still toggles it";
    window.setInputClaim(nullptr);
    eng->removeSystem(&input);
}

// A knob with a number to drag and a whole number to type, the two ways the overlay edits a field.
class Knob : public engine::Component {
public:
    float turn = 1.5f;
    int32_t steps = 3;
    void describe(engine::FieldVisitor& v) override {
        v.field("turn", turn);
        v.field("steps", steps);
    }
};
TA_REGISTER_COMPONENT(Knob);

// The overlay in the real desktop loop, its input pushed as SDL events between frames. Where its
// widgets are follows from ImGui's default style (13 px font, 3 px frame padding, 4 px item spacing, 8
// px window padding) and the windows' first places: the tree at (10, 10), the object at (320, 10).
class OverlayInput : public EngineTest {
protected:
    static constexpr int kTreeRowX = 120, kFirstRowY = 46, kRowStep = 23;  // centres of the tree's rows
    static constexpr int kFieldX = 360, kTurnY = 109, kStepsY = 132;       // the knob's two fields

    void SetUp() override {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        writeScenes({{"s", R"({"objects": [{"id": 1, "name": "Dial", "components": [{"type": "Knob"}]},
                                            {"id": 2, "name": "Spare"}]})"}});
        engine::EngineConfig config;
        config.assetsDir = assets.path();
        eng = std::make_unique<engine::Engine>(config);
        systems.attach(*eng);
        options.frames = 0;
        desktop = std::make_unique<app::DesktopRunner>(options, *eng, systems.input);
        std::string error;
        if (!desktop->open(error)) GTEST_SKIP() << "no offscreen GL window here: " << error;
        if (!desktop->overlayReady()) GTEST_SKIP() << "no overlay drawing here";
        ASSERT_TRUE(eng->loadSceneNow(0, error)) << error;
        stroke(SDLK_F1);
        run(2);
        ASSERT_TRUE(desktop->overlayOpen());
    }
    void TearDown() override {
        desktop.reset();
        if (eng) systems.detach(*eng);
        EngineTest::TearDown();
    }
    void run(int64_t n) {
        options.frames = *options.frames + n;
        ASSERT_TRUE(desktop->run());
    }
    // Down and up in one pump of the events: a click quicker than a frame.
    void click(int x, int y) {
        pushMotion(x, y, false);
        pushButton(SDL_MOUSEBUTTONDOWN, x, y);
        pushButton(SDL_MOUSEBUTTONUP, x, y);
    }
    Knob& knob() { return *scene().findByName("Dial")->getComponent<Knob>(); }
    long long indexOf(const char* name) {
        const auto& objects = scene().objects();
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->name() == name) return static_cast<long long>(i);
        return -2;
    }

    app::GameSystems systems;
    app::Options options;
    std::unique_ptr<app::DesktopRunner> desktop;
};

TEST_F(OverlayInput, AClickQuickerThanAFrameSelectsATreeItem) {
    EXPECT_EQ(desktop->overlaySelection(), -1);
    click(kTreeRowX, kFirstRowY + kRowStep);
    run(3);
    EXPECT_EQ(desktop->overlaySelection(), indexOf("Spare"));
    click(kTreeRowX, kFirstRowY);
    run(3);
    EXPECT_EQ(desktop->overlaySelection(), indexOf("Dial"));
    EXPECT_EQ(systems.input.uiPresses() + systems.input.tapsDelivered(), 0) << "the game saw none of it";
}

TEST_F(OverlayInput, DraggingAFieldAndTypingInOneReachTheFieldAndNotTheGame) {
    click(kTreeRowX, kFirstRowY);
    run(3);
    ASSERT_EQ(desktop->overlaySelection(), indexOf("Dial"));

    // The mouse comes onto the field and presses in the same pump, then drags it to the right.
    pushMotion(kFieldX, kTurnY, false);
    pushButton(SDL_MOUSEBUTTONDOWN, kFieldX, kTurnY);
    run(1);
    EXPECT_EQ(systems.input.touchCount(), 0) << "the press is the overlay's";
    for (int dx = 20; dx <= 80; dx += 20) {
        pushMotion(kFieldX + dx, kTurnY, true);
        run(1);
        EXPECT_EQ(systems.input.touchCount(), 0) << "the drag does not roll the ball";
    }
    pushButton(SDL_MOUSEBUTTONUP, kFieldX + 80, kTurnY);
    run(2);
    EXPECT_GT(knob().turn, 1.5f) << "the drag turned the field";

    // Not typing, W is the game's.
    stroke(SDLK_w);
    run(1);
    EXPECT_TRUE(systems.input.keyPressedThisFrame(engine::Key::W));
    // In the field, every key is the overlay's: W does not move the ball, the digits and Enter edit.
    click(kFieldX, kStepsY);
    run(3);
    stroke(SDLK_w, "w");
    run(1);
    EXPECT_FALSE(systems.input.keyPressedThisFrame(engine::Key::W));
    stroke(SDLK_4, "4");
    stroke(SDLK_2, "2");
    stroke(SDLK_RETURN);
    for (int i = 0; i < 8; ++i) {
        run(1);
        EXPECT_FALSE(systems.input.keyPressedThisFrame(engine::Key::W));
    }
    EXPECT_EQ(knob().steps, 42);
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
    testsupport::pushKeyStroke(SDLK_F1);
    ASSERT_TRUE(desktop.run());
    EXPECT_TRUE(desktop.overlayOpen());
    EXPECT_GT(desktop.lastOverlayDrawCalls(), 0);
    EXPECT_GT(desktop.lastDrawCalls(), desktop.lastOverlayDrawCalls()) << "the game is drawn under it";
    EXPECT_EQ(engine::log::count(engine::log::Level::Error, ""), 0);
}

}  // namespace
