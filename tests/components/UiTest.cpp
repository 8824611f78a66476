// UI rectangles against the reference screen (anchors, pivot, parents, layout groups) and buttons.
#include <gtest/gtest.h>

#include "ComponentFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/VerticalLayoutGroup.h"

using components_test::Pulse;
using engine::PixelRect;
using engine::Vec2;

namespace {

// One placement: the UiRect's settings, the parent it is laid out in and the rectangle that must
// come out. x and y are the bottom-left corner, and y grows upwards.
struct RectCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    PixelRect parent;
    PixelRect expected;
};

const PixelRect kScreen{0, 0, 1920, 1080};
// An origin away from zero shows up any placement that forgets to add the parent's own position.
const PixelRect kBox{100, 200, 800, 400};

// Width is the parent's width times the anchor span, plus size.x. The pivot picks a point between
// the anchors, position shifts it, and the rect is hung on it by the same pivot; height and y work
// alike. For the off-centre row, x = 100 + 0.25 * 800 + 50 - 1 * 200 = 150 and y = 200 + 0.75 *
// 400 + 30 - 0 = 530.
const RectCase kRects[] = {
    {"centred on the screen", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, kScreen, {910, 515, 100, 50}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, kScreen, {10, 20, 100, 50}},
    {"top-right corner, pivot in its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, kScreen, {1810, 1010, 100, 50}},
    {"stretched with a 20 px margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, kScreen, {20, 20, 1880, 1040}},
    {"top band stretched across", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, kScreen, {0, 980, 1920, 100}},
    {"pivot top-left in an offset parent", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {200, 100}, kBox, {500, 300, 200, 100}},
    {"off-centre anchor, pivot bottom-right", {0.25f, 0.75f}, {0.25f, 0.75f}, {1, 0}, {50, 30}, {200, 100}, kBox, {150, 530, 200, 100}},
    {"stretched anchors with the pivot off centre", {0, 0}, {0.5f, 1}, {0, 0}, {10, 0}, {0, -100}, kBox, {110, 200, 400, 300}},
};

class UiRectMath : public ::testing::TestWithParam<RectCase> {};

// Calls the layout function directly on a bare UiRect, so no scene or engine is needed.
TEST_P(UiRectMath, PlacesTheRectInItsParent) {
    const RectCase& c = GetParam();
    engine::UiRect r;
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.position;
    r.size = c.size;
    PixelRect got = engine::layoutInParent(r, c.parent);
    EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.what;
    EXPECT_FLOAT_EQ(got.width, c.expected.width) << c.what;
    EXPECT_FLOAT_EQ(got.height, c.expected.height) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, UiRectMath, ::testing::ValuesIn(kRects));

using UiTest = components_test::ComponentTest;

// Panel spans the screen less 200 by 100, so it is 1720 x 980 at (100, 50) and its top-right
// corner is (1820, 1030). Corner's pivot sits 10 px in from there, at (1810, 1020); taking off its
// size of 100 x 40 gives (1710, 980).
TEST_F(UiTest, RectsFollowTheParentChainUpToTheCanvas) {
    // The canvas's own UiRect is ignored (a canvas is the screen); "Group" has no UiRect and passes through.
    load(R"({"id": 1, "name": "UI", "components": [{"type": "Canvas"}, {"type": "UiRect", "fields": {"size": [5, 5]}}],
      "children": [{"id": 2, "name": "Panel", "components": [{"type": "UiRect", "fields":
          {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-200, -100]}}],
        "children": [{"id": 3, "name": "Group", "children": [{"id": 4, "name": "Corner", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                         "anchoredPosition": [-10, -10], "size": [100, 40]}}]}]}]}]})");
    EXPECT_EQ(component<engine::UiRect>("UI").rect(), (PixelRect{0, 0, 1920, 1080}));
    EXPECT_EQ(component<engine::UiRect>("UI/Panel").rect(), (PixelRect{100, 50, 1720, 980}));
    auto& corner = component<engine::UiRect>("UI/Panel/Group/Corner");
    EXPECT_EQ(corner.rect(), (PixelRect{1710, 980, 100, 40}));
    // The rect is half-open: x runs from 1710 up to but not including 1810, and y from 980 up to
    // but not including 1020. Rects that share an edge therefore never both contain a point on it.
    EXPECT_TRUE(corner.containsPoint({1710, 980})) << "bottom-left edges are inside";
    EXPECT_TRUE(corner.containsPoint({1800, 1010}));
    EXPECT_FALSE(corner.containsPoint({1810, 1000})) << "the right edge is outside";
    EXPECT_FALSE(corner.containsPoint({1750, 1020})) << "the top edge is outside";
    EXPECT_FALSE(corner.containsPoint({1709, 1000}));
}

// Children are centred across the list and stacked downwards with the spacing between them. A
// takes 840 - 100 = 740 as its bottom edge.
TEST_F(UiTest, AVerticalLayoutGroupStacksActiveChildrenFromTheTop) {
    load(R"({"id": 1, "name": "List", "components": [
        {"type": "UiRect", "fields": {"size": [400, 600]}}, {"type": "VerticalLayoutGroup", "fields": {"spacing": 10}}],
      "children": [
        {"id": 2, "name": "A", "components": [{"type": "UiRect", "fields": {"size": [300, 100]}}]},
        {"id": 3, "name": "B", "active": false, "components": [{"type": "UiRect", "fields": {"size": [300, 50]}}]},
        {"id": 4, "name": "C", "components": [{"type": "UiRect", "fields": {"size": [200, 80]}}]}]})");
    // The list is 400 x 600 centred on the screen: its top edge is at 840.
    EXPECT_EQ(component<engine::UiRect>("List/A").rect(), (PixelRect{810, 740, 300, 100}));
    // B is inactive and takes no room, not even its spacing: 740 - 10 - 80 = 650.
    EXPECT_EQ(component<engine::UiRect>("List/C").rect(), (PixelRect{860, 650, 200, 80}));
    // With B active its bottom edge is 740 - 10 - 50 = 680, which moves C down to 680 - 10 - 80 =
    // 590.
    object("List/B").setActive(true);
    EXPECT_EQ(component<engine::UiRect>("List/C").rect(), (PixelRect{860, 590, 200, 80}));
    // B is switched off only after the group is disabled: a group still at work would move C back
    // up to 650, so 590 shows that the stacking has ended.
    component<engine::VerticalLayoutGroup>("List").setEnabled(false);
    EXPECT_EQ(component<engine::UiRect>("List/C").rect(), (PixelRect{860, 590, 200, 80})) << "left where the group put it";
    object("List/B").setActive(false);
    EXPECT_EQ(component<engine::UiRect>("List/C").rect(), (PixelRect{860, 590, 200, 80})) << "no longer stacked";
    EXPECT_EQ(component<engine::UiRect>("List/A").rect(), (PixelRect{810, 740, 300, 100}));
}

// Window pixels count down from the top and reference units count up from the bottom, so y is
// flipped as well as scaled. At 1280 x 720 the scale is 1.5: (640, 360) becomes (640 * 1.5, 1080 -
// 360 * 1.5) = (960, 540).
TEST(UiWindow, WindowPixelsMapOntoTheReferenceScreen) {
    EXPECT_EQ(engine::windowToReference({0, 0}, {1280, 720}), (Vec2{0, 1080}));
    EXPECT_EQ(engine::windowToReference({640, 360}, {1280, 720}), (Vec2{960, 540}));
    EXPECT_EQ(engine::windowToReference({1280, 720}, {1280, 720}), (Vec2{1920, 0}));
    // A window of zero size has no scale to divide by; the result is the origin.
    EXPECT_EQ(engine::windowToReference({10, 10}, {0, 0}), (Vec2{0, 0}));
}

// Both bindings call Bump on the same Pulse, one with a fraction and one with a whole number, so a
// click adds 1.5 + 2 = 3.5 in two calls.
constexpr const char* kButtonScene = R"(
  {"id": 1, "name": "Target", "components": [{"type": "Pulse"}]},
  {"id": 2, "name": "Play", "components": [{"type": "Button", "fields": {"onClick": [
      {"target": "@Target#Pulse", "op": "Bump", "arg": 1.5},
      {"target": "@Target#Pulse", "op": "Bump", "arg": 2}]}}]})";

TEST_F(UiTest, AClickRunsTheBindingsThenTheListenersInOrder) {
    load(kButtonScene);
    auto& button = component<engine::Button>("Play");
    Pulse& pulse = component<Pulse>("Target");
    std::vector<std::string> heard;
    // The listener reads bumps at the moment it runs, so "first after 2" proves that both bindings
    // had already finished.
    button.addListener([&] { heard.push_back("first after " + std::to_string(pulse.bumps)); });
    button.addListener([&] { heard.push_back("second"); });

    EXPECT_TRUE(button.click());
    EXPECT_EQ(pulse.bumps, 2);
    EXPECT_FLOAT_EQ(pulse.bumped, 3.5f) << "a whole-number argument reaches a float operation";
    EXPECT_EQ(heard, (std::vector<std::string>{"first after 2", "second"}));
    EXPECT_EQ(button.clickCount(), 1);

    // A refused click returns false, runs neither bindings nor listeners and is not counted.
    // interactable is set back to true before the object is switched off, so each refusal has a
    // single cause.
    button.interactable = false;
    EXPECT_FALSE(button.click());
    button.interactable = true;
    object("Play").setActive(false);
    EXPECT_FALSE(button.click());
    EXPECT_EQ(pulse.bumps, 2);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(button.clickCount(), 1);
}

// A lost target silences only its bindings: the click still succeeds and the listeners still run.
// Each of the two bindings logs its own warning, hence the count of 2.
TEST_F(UiTest, ABindingWhoseTargetIsDestroyedDoesNothing) {
    load(kButtonScene);
    auto& button = component<engine::Button>("Play");
    Pulse& pulse = component<Pulse>("Target");
    int listened = 0;
    button.addListener([&] { ++listened; });

    // destroy only marks the object until the frame ends, so `pulse` may still be read after the
    // first click. Once frames(1) has run the reference dangles, and only `listened` is checked.
    eng->scene()->destroy(&object("Target"));
    EXPECT_TRUE(button.click());
    EXPECT_EQ(pulse.bumps, 0) << "the object's memory lives to the end of the frame, but it is gone";
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(engine::log::count(engine::log::Level::Warning, "target is gone"), 2);

    frames(1);  // now the object is removed for good
    EXPECT_TRUE(button.click());
    EXPECT_EQ(listened, 2);
}

}  // namespace
