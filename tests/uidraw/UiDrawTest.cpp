// The UI as it lands in the framebuffer: images, sprites, texts in three scripts, shadows, buttons and
// canvas order, on GL 3.3 core and GL ES 3.0, the reference screen stretched over a non-16:9 framebuffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "UiDrawFixture.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ShadowEffect.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextShaping.h"

namespace uidraw_test {
namespace {

using engine::Vec2;

std::string image(const std::string& color, const std::string& sprite = "", float fill = 1) {
    return R"({"type": "Image", "fields": {"color": )" + color + R"(, "sprite": ")" + sprite +
           R"(", "fillAmount": )" + std::to_string(fill) + "}}";
}

std::string text(const std::string& s, const std::string& color, int size, const std::string& align = "center",
                 bool bold = false) {
    return R"({"type": "Text", "fields": {"text": ")" + s + R"(", "color": )" + color + R"(, "fontSize": )" +
           std::to_string(size) + R"(, "alignment": ")" + align + R"(", "bold": )" + (bold ? "true" : "false") + "}}";
}

bool near(uint8_t got, int want, int tolerance = 3) { return std::abs(static_cast<int>(got) - want) <= tolerance; }

struct SolidCase {
    const char* what;
    const char* color;
    int r, g, b;  // expected over black
};

const SolidCase kSolids[] = {
    {"opaque green", "[0, 1, 0, 1]", 0, 255, 0},
    {"half-transparent red blends over the black", "[1, 0, 0, 0.5]", 128, 0, 0},
    {"a mixed colour keeps its channels apart", "[0.2, 0.4, 1, 1]", 51, 102, 255},
};

}  // namespace

// Each sprite drawn alone on a square of 600 UI units: its ink covers between the two shares of the
// square, nothing outside it, and no two of them look alike.
void UiDrawTest::expectDistinctSpritesInside(const std::vector<const char*>& sprites, double minCover, double maxCover) {
    std::vector<std::vector<uint8_t>> looks;
    for (const char* sprite : sprites) {
        load(canvas(1, "UI", 0, element(2, "Icon", 600, 240, 600, 600, image("[1, 1, 1, 1]", sprite))));
        const Shot shot = draw();
        const int x0 = fbX(600), y0 = fbY(240), x1 = fbX(1200), y1 = fbY(840);
        const int inside = shot.count(x0, y0, x1, y1, inked);
        const double cover = inside / static_cast<double>((x1 - x0) * (y1 - y0));
        EXPECT_GT(cover, minCover) << sprite;
        EXPECT_LT(cover, maxCover) << sprite;
        EXPECT_EQ(shot.countAll(inked) - inside, 0) << sprite << ": nothing outside the rect";
        std::vector<uint8_t> look;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) look.push_back(inked(shot.at(x, y)) ? 1 : 0);
        for (size_t k = 0; k < looks.size(); ++k) EXPECT_NE(look, looks[k]) << sprite << " looks like " << sprites[k];
        looks.push_back(std::move(look));
        ui.shutdown();
    }
}

namespace {

TEST_P(UiDrawTest, ASolidImageFillsExactlyThePixelsATapWouldHit) {
    for (const SolidCase& c : kSolids) {
        load(canvas(1, "UI", 0, element(2, "Box", 300, 150, 600, 300, image(c.color))));
        const Shot shot = draw();
        const engine::UiRect& rect = component<engine::UiRect>("UI/Box");
        int inside = 0, mismatches = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                // The window pixel's centre, top-left origin, as the input sees a tap there.
                const Vec2 tap{x + 0.5f, static_cast<float>(shot.height) - (y + 0.5f)};
                const bool hit = rect.containsPoint(engine::windowToReference(tap, {kWidth, kHeight}));
                const Rgba p = shot.at(x, y);
                const bool coloured = hit ? near(p.r, c.r) && near(p.g, c.g) && near(p.b, c.b) : !inked(p);
                mismatches += coloured ? 0 : 1;
                inside += hit ? 1 : 0;
            }
        EXPECT_EQ(inside, 200 * 100) << c.what << ": 600x300 UI units are 200x100 framebuffer pixels, a third on both axes";
        EXPECT_EQ(mismatches, 0) << c.what;
        EXPECT_EQ(ui.drawCalls(), 1) << c.what;
        ui.shutdown();
    }
}

TEST_P(UiDrawTest, TheHigherCanvasDrawsOnTop) {
    struct Case {
        int redOrder, blueOrder;
        bool redOnTop;
    };
    // Red comes first in the hierarchy; equal orders keep hierarchy order (later on top).
    for (const Case& c : {Case{5, 1, true}, Case{1, 5, false}, Case{0, 0, false}, Case{-2, -3, true}}) {
        load(canvas(1, "Red", c.redOrder, element(2, "Fill", 0, 0, 2880, 1080, image("[1, 0, 0, 1]"))) + ", " +
             canvas(3, "Blue", c.blueOrder, element(4, "Fill", 960, 270, 960, 540, image("[0, 0, 1, 1]"))));
        const Shot shot = draw();
        const Rgba centre = shot.at(kWidth / 2, kHeight / 2);
        EXPECT_EQ(centre.r, c.redOnTop ? 255 : 0) << c.redOrder << " vs " << c.blueOrder;
        EXPECT_EQ(centre.b, c.redOnTop ? 0 : 255) << c.redOrder << " vs " << c.blueOrder;
        EXPECT_EQ(shot.at(5, 5).r, 255) << "red fills the screen outside the blue box";
        ui.shutdown();
    }
}

TEST_P(UiDrawTest, InactiveObjectsAndTheirChildrenDrawNothing) {
    load(canvas(1, "UI", 0,
                element(2, "Panel", 0, 0, 1920, 1080, image("[1, 1, 1, 1]"),
                        element(3, "Child", 100, 100, 200, 200, image("[1, 0, 0, 1]")))) +
         ", " + canvas(4, "Off", 9, element(5, "Cover", 0, 0, 1920, 1080, image("[0, 1, 0, 1]"))));
    object("UI/Panel").setActive(false);
    object("Off").setActive(false);
    const Shot shot = draw();
    EXPECT_EQ(shot.countAll(inked), 0);
    object("UI/Panel").setActive(true);
    const Shot back = draw();
    EXPECT_EQ(back.at(fbX(200), fbY(200)).r, 255);
    EXPECT_EQ(back.at(fbX(200), fbY(200)).g, 0) << "the child draws over its parent";
}

struct TextCase {
    const char* what;
    const char* text;
    std::vector<uint32_t> codepoints;
    bool everyShareInked;  // glyphs of even width with no gaps: each character's share of the line has ink
};

const TextCase kTexts[] = {
    {"Japanese", "日本語", {0x65E5, 0x672C, 0x8A9E}, true},
    // Typed in reading order, drawn in its seven joined forms.
    {"Arabic", "العربية", {0xFE8D, 0xFEDF, 0xFECC, 0xFEAE, 0xFE91, 0xFEF4, 0xFE94}, true},
    {"Latin", "Score 42", {'S', 'c', 'o', 'r', 'e', '4', '2'}, false},
};

TEST_P(UiDrawTest, TextsInkTheirGlyphsInsideTheirRect) {
    for (const TextCase& c : kTexts) {
        for (bool bold : {false, true}) {
            // 1800x300 UI units at (540, 390): framebuffer x 180..780, y 130..230.
            load(canvas(1, "UI", 0, element(2, "Label", 540, 390, 1800, 300, text(c.text, "[1, 1, 1, 1]", 150, "center", bold))));
            for (uint32_t cp : c.codepoints) EXPECT_TRUE(ui.hasGlyph(cp, bold)) << c.what << " U+" << std::hex << cp;
            const Shot shot = draw();
            const int inside = shot.count(180, 130, 780, 230, inked);
            EXPECT_GT(inside, 600) << c.what << (bold ? " bold" : "");
            EXPECT_EQ(shot.countAll(inked) - inside, 0) << c.what << ": no ink outside the rect";
            // Centred: the ink's horizontal middle is the rect's.
            int minX = kWidth, maxX = -1;
            for (int y = 130; y < 230; ++y)
                for (int x = 180; x < 780; ++x)
                    if (inked(shot.at(x, y))) minX = std::min(minX, x), maxX = std::max(maxX, x);
            EXPECT_NEAR((minX + maxX) * 0.5, 480, 6) << c.what;
            // Each character leaves ink in its own share of the line, so none fell back to a blank.
            const int n = static_cast<int>(c.codepoints.size());
            const double step = (maxX - minX + 1) / static_cast<double>(n);
            for (int k = 0; c.everyShareInked && k < n; ++k) {
                const int x0 = minX + static_cast<int>(k * step), x1 = minX + static_cast<int>((k + 1) * step);
                EXPECT_GT(shot.count(x0, 130, x1, 230, inked), 20) << c.what << " character " << k;
            }
            ui.shutdown();
        }
    }
}

TEST_P(UiDrawTest, AlignmentPutsTheInkAtTheLeftCentreOrRight) {
    enum Edge { LeftEdge, Middle, RightEdge };
    struct Case {
        const char* align;
        Edge edge;
        double expected;  // framebuffer x of that part of the ink
    };
    // The rect spans framebuffer x 180..780.
    for (const Case& c : {Case{"left", LeftEdge, 180}, Case{"center", Middle, 480}, Case{"right", RightEdge, 780}}) {
        load(canvas(1, "UI", 0, element(2, "Label", 540, 390, 1800, 300, text("Menu", "[1, 1, 1, 1]", 120, c.align))));
        const Shot shot = draw();
        int minX = kWidth, maxX = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (inked(shot.at(x, y))) minX = std::min(minX, x), maxX = std::max(maxX, x);
        ASSERT_GE(maxX, 0) << c.align;
        const double got = c.edge == LeftEdge ? minX : c.edge == RightEdge ? maxX + 1 : (minX + maxX + 1) * 0.5;
        EXPECT_NEAR(got, c.expected, 6) << c.align;
        ui.shutdown();
    }
}

TEST_P(UiDrawTest, TransparentTextsAndImagesDrawNothingNotEvenTheirShadow) {
    const std::string shadow = R"({"type": "ShadowEffect", "fields": {"color": [1, 1, 1, 1], "distance": [10, -10]}})";
    load(canvas(1, "UI", 0,
                element(2, "Label", 360, 390, 1200, 300, text("日本語 Score", "[1, 1, 1, 0]", 150) + ", " + shadow) + ", " +
                    element(3, "Box", 0, 0, 400, 400, image("[1, 1, 1, 0]") + ", " + shadow)));
    const Shot shot = draw();
    EXPECT_EQ(shot.countAll(inked), 0);
    EXPECT_EQ(ui.drawCalls(), 0);
    // The same label at full alpha does draw, so the scene itself is not empty.
    component<engine::Text>("UI/Label").color.a = 1;
    EXPECT_GT(draw().countAll(inked), 0);
}

TEST_P(UiDrawTest, AShadowIsTheTextAgainShiftedByItsDistance) {
    const std::string shadow = R"({"type": "ShadowEffect", "fields": {"color": [0, 0, 1, 1], "distance": [30, -30]}})";
    load(canvas(1, "UI", 0, element(2, "Label", 360, 390, 1200, 300, text("HE", "[1, 0, 0, 1]", 180, "center", true) + ", " + shadow)));
    const Shot shot = draw();
    int redMaxX = -1, redMinY = kHeight, blueMaxX = -1, blueMinY = kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgba p = shot.at(x, y);
            if (p.r > 200 && p.b < 40) redMaxX = std::max(redMaxX, x), redMinY = std::min(redMinY, y);
            if (p.b > 200 && p.r < 40) blueMaxX = std::max(blueMaxX, x), blueMinY = std::min(blueMinY, y);
        }
    ASSERT_GE(redMaxX, 0);
    ASSERT_GE(blueMaxX, 0);
    // 30 UI units right and 30 down: 10 framebuffer pixels each way, the same on both axes; the shadow's
    // right and bottom edges are never covered by the text.
    EXPECT_NEAR(blueMaxX - redMaxX, 10, 1.5);
    EXPECT_NEAR(redMinY - blueMinY, 10, 1.5);
    object("UI/Label").getComponent<engine::ShadowEffect>()->setEnabled(false);
    EXPECT_EQ(draw().countAll([](Rgba p) { return p.b > 40; }), 0) << "a disabled shadow draws nothing";
}

TEST_P(UiDrawTest, NamedSpritesDrawInsideTheirRectAndUnknownNamesFallBackToARect) {
    struct Case {
        const char* sprite;
        double cover;  // inked share of the rect, from the shapes' areas
    };
    // coin: a disc of radius 0.48; torus: a ring 0.22..0.47; pause: two 0.2x0.76 bars; first aid: a
    // 0.92x0.8 plate; bomb and heart: discs and polygons whose union was measured once.
    const Case cases[] = {{"coin", 0.724},  {"bomb", 0.47},    {"torus", 0.542}, {"pause", 0.304},
                          {"heart", 0.43},  {"firstaid", 0.73}, {"", 1.0},       {"no-such-sprite", 1.0}};
    for (const Case& c : cases) {
        engine::log::clearHistory();
        // A square of 600 UI units: icons fill it, a square of 200 framebuffer pixels.
        load(canvas(1, "UI", 0, element(2, "Icon", 600, 240, 600, 600, image("[1, 1, 1, 1]", c.sprite))));
        const Shot shot = draw();
        const int x0 = fbX(600), y0 = fbY(240), x1 = fbX(1200), y1 = fbY(840);
        const int inside = shot.count(x0, y0, x1, y1, inked);
        const double cover = inside / static_cast<double>((x1 - x0) * (y1 - y0));
        EXPECT_NEAR(cover, c.cover, 0.04) << c.sprite;
        EXPECT_EQ(shot.countAll(inked) - inside, 0) << c.sprite << ": nothing outside the rect";
        EXPECT_EQ(engine::log::count(engine::log::Level::Warning, "no-such-sprite"),
                  std::string(c.sprite) == "no-such-sprite" ? 1 : 0);
        ui.shutdown();
    }
}

// The interface kit's icons draw inside their square, each its own shape; its panels and buttons fill
// their box (rounded corners left out) and cast a soft shadow below it, none above.
TEST_P(UiDrawTest, TheKitsIconsAndPanelsDrawWhereTheyShould) {
    const std::vector<const char*> icons = {"sound", "music", "leaderboard", "arrow_left", "arrow_right", "restart",
                           "gear",  "upgrade", "trophy",    "vibration", "close",       "pause", "privacy"};
    expectDistinctSpritesInside(icons, 0.08, 0.75);
    for (const char* box : {"panel", "button", "pill"}) {
        // A wide blue box on a grey screen, so that both the box and its shadow are told apart.
        load(canvas(1, "UI", 0,
                    element(3, "Back", 0, 0, 2880, 1080, image("[0.5, 0.5, 0.5, 1]")) + ", " +
                        element(2, "Box", 400, 300, 1100, 480, image("[0.2, 0.4, 1, 1]", box))));
        const Shot shot = draw();
        const int x0 = fbX(400), y0 = fbY(300), x1 = fbX(1500), y1 = fbY(780);
        const auto blue = [](Rgba p) { return p.b > p.r + 60; };
        const double fill = shot.count(x0, y0, x1, y1, blue) / static_cast<double>((x1 - x0) * (y1 - y0));
        EXPECT_GT(fill, 0.88) << box << ": the box is not filled (a pill loses its round ends, 9 %)";
        EXPECT_LT(fill, 1.0) << box << ": the corners are not rounded";
        EXPECT_EQ(shot.countAll(blue) - shot.count(x0, y0, x1, y1, blue), 0) << box << ": colour outside the box";
        if (std::string(box) != "pill") {
            // The shadow: darkened pixels under the box, none over it (framebuffer rows count upwards).
            const auto shade = [](Rgba p) { return p.r < 115 && p.b < 150; };
            EXPECT_GT(shot.count(x0, y0 - 8, x1, y0, shade), 0) << box << ": no shadow below";
            EXPECT_EQ(shot.count(x0 + 40, y1 + 14, x1 - 40, y1 + 30, shade), 0) << box << ": a shadow above";
        }
        ui.shutdown();
    }
}

// Titles draw in their own face; a title in a script that face lacks draws in the bold one, whole. Bold
// Japanese keeps one weight with its digits: the whole text in the regular face, thickened, so it is
// hardly wider than the regular text (the bold Latin digits alone would make it clearly wider).
TEST_P(UiDrawTest, TitlesHaveTheirFaceAndBoldJapaneseKeepsOneWeight) {
    const auto look = [&](const std::string& s, bool bold, bool display) {
        std::string t = text(s, "[1, 1, 1, 1]", 300, "left", bold);
        if (display) t.insert(t.size() - 2, R"(, "display": true)");
        load(canvas(1, "UI", 0, element(2, "Label", 100, 300, 2700, 480, t)));
        const Shot shot = draw();
        ui.shutdown();
        return shot;
    };
    const auto rightmost = [](const Shot& shot) {
        int most = -1;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (inked(shot.at(x, y))) most = std::max(most, x);
        return most;
    };
    EXPECT_NE(look("TORUS", true, true).rgba, look("TORUS", true, false).rgba) << "the title is in the bold face";
    EXPECT_EQ(look("日本", true, true).rgba, look("日本", true, false).rgba) << "a Japanese title is not drawn whole in bold";
    const Shot regular = look("日本 50", false, false), bold = look("日本 50", true, false);
    EXPECT_GT(bold.countAll(inked), regular.countAll(inked) * 21 / 20) << "bold Japanese is not thicker";
    EXPECT_LE(rightmost(bold) - rightmost(regular), 5) << "the bold text's digits are in another face";
}

TEST_P(UiDrawTest, TheDarkCubesFacesAreDistinctMoodsInsideTheirRect) {
    const std::vector<const char*> faces = {"face_calm", "face_wary", "face_cross", "face_angry", "face_furious"};
    // Eyes, brows and mouth on a see-through face: some ink, most of the cube left showing.
    expectDistinctSpritesInside(faces, 0.04, 0.4);
}

TEST_P(UiDrawTest, FillAmountDrawsTheLeftPartOnly) {
    for (const char* sprite : {"", "coin"}) {
        load(canvas(1, "UI", 0, element(2, "Bar", 600, 240, 600, 600, image("[1, 1, 1, 1]", sprite, 0.25f))));
        const Shot shot = draw();
        // The left quarter of the 200 px framebuffer box: x 200..250.
        EXPECT_GT(shot.count(200, 80, 250, 280, inked), 0) << sprite;
        EXPECT_EQ(shot.count(252, 0, kWidth, kHeight, inked), 0) << sprite;
        component<engine::Image>("UI/Bar").fillAmount = 0;
        EXPECT_EQ(draw().countAll(inked), 0) << sprite;
        ui.shutdown();
    }
}

TEST_P(UiDrawTest, ButtonsLookPressedUnderAFingerAndDimmedWhenNotInteractable) {
    load(canvas(1, "UI", 0, element(2, "Play", 600, 240, 600, 600, image("[1, 1, 1, 1]") + R"(, {"type": "Button"})")));
    engine::InputSystem input;
    eng->addSystem(&input);
    input.setScreenSize({kWidth, kHeight});
    const int px = fbX(900), py = fbY(540), edge = fbX(608);  // the middle, and just inside the left edge
    const Shot normal = draw();
    EXPECT_EQ(normal.at(px, py).r, 255) << "normal";
    EXPECT_EQ(normal.at(edge, py).r, 255) << "normal, at the edge";

    input.fingerDown(0, {static_cast<float>(px), static_cast<float>(kHeight - py)});
    eng->frame(1.0f / 60.0f);
    ASSERT_NE(input.pressedButton(), nullptr);
    const Shot pressed = draw();
    EXPECT_TRUE(near(pressed.at(px, py).r, 199)) << "pressed";
    EXPECT_EQ(pressed.at(edge, py).r, 0) << "a pressed button sinks: drawn smaller about its middle";
    input.fingerUp(0, {static_cast<float>(px), static_cast<float>(kHeight - py)});
    eng->frame(1.0f / 60.0f);
    EXPECT_EQ(draw().at(px, py).r, 255) << "released";

    component<engine::Button>("UI/Play").interactable = false;
    EXPECT_TRUE(near(draw().at(px, py).r, 99)) << "dimmed: 0.78 at half alpha over black";
    eng->removeSystem(&input);
}

// A text typed in reading order, as a translator or a download gives it, is ordered and joined when it is
// drawn: the same pixels as the same words shaped by hand into presentation forms in drawing order.
// The texts are words the game does not ship ("a new level" and "level 2 of 3", with numbers kept left
// to right).
TEST_P(UiDrawTest, ANewArabicTextInReadingOrderDrawsJoinedFromRightToLeft) {
    struct Case {
        const char* logical;
        const char* display;  // what FriBidi's command-line tool makes of it, shaped by hand
    };
    const Case cases[] = {
        {"مستوى جديد", "ﺪﻳﺪﺟ ﻯﻮﺘﺴﻣ"},
        {"المستوى 2 من 3", "3 ﻦﻣ 2 ﻯﻮﺘﺴﻤﻟﺍ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logical);
        // One above the other, 100 framebuffer pixels apart, so that both draw from the same atlas.
        load(canvas(1, "UI", 0,
                    element(2, "Typed", 540, 540, 1800, 300, text(c.logical, "[1, 1, 1, 1]", 120)) + ", " +
                        element(3, "Shaped", 540, 240, 1800, 300, text(c.display, "[1, 1, 1, 1]", 120))));
        const Shot shot = draw();
        int differing = 0, ink = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 180; x < 780; ++x) {
                const Rgba typed = shot.at(x, fbY(540) + y), shaped = shot.at(x, fbY(240) + y);
                const int tolerance = gles() ? 40 : 0;
                differing += !near(typed.r, shaped.r, tolerance) || !near(typed.g, shaped.g, tolerance) ||
                                     !near(typed.b, shaped.b, tolerance)
                                 ? 1
                                 : 0;
                ink += inked(shaped) ? 1 : 0;
            }
        EXPECT_GT(ink, 500) << "the shaped text draws";
        // Exactly on GL 3.3; GL ES rounds a few edge pixels of a glyph differently at another height.
        EXPECT_LE(differing, gles() ? ink / 20 : 0) << "the typed text draws as the shaped one";
        ui.shutdown();
    }
}

// A right-to-left paragraph too long for its rect breaks between words measured in their joined forms,
// and reads from the top right: its first line holds its first words, each line drawn from the right.
TEST_P(UiDrawTest, AWrappedArabicParagraphReadsFromTheTopRightAndStaysInItsRect) {
    // "High quality adds a glow, choose low for slower phones", as the settings say it.
    const std::string typed = "الجودة العالية تضيف توهجًا، اختر المنخفضة للهواتف الأبطأ";
    const auto words = [](const std::string& t) {
        std::vector<std::string> out;
        std::string w;
        for (char c : t + " ") {
            if (c != ' ') w += c;
            else if (!w.empty()) out.push_back(w), w.clear();
        }
        return out;
    };
    std::vector<std::string> expected;
    for (const std::string& w : words(typed)) {
        engine::ShapedText one;
        one.shape(w);
        std::string drawn;
        one.line(0, w.size(), drawn);
        expected.push_back(drawn);
    }
    // The same joined words in reading order, laid out from the left as a text shaped by hand is: measured
    // as drawn, they break into the same groups.
    std::string byHandText;
    for (const std::string& w : expected) byHandText += (byHandText.empty() ? "" : " ") + w;
    // Rects from about a third to a sixth of the paragraph's width, at (660, 300): two to five lines.
    for (const int width : {300, 360, 420, 500, 620}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const auto hint = [&](const std::string& t) {
            return element(2, "Hint", 660, 300, width, 600, text(t, "[1, 1, 1, 1]", 48, "right"));
        };
        load(canvas(1, "UI", 0, hint(byHandText)));
        draw();
        const std::vector<std::string> byHand = ui.linesOf(component<engine::Text>("UI/Hint"));
        load(canvas(1, "UI", 0, hint(typed)));
        const Shot shot = draw();
        const std::vector<std::string> lines = ui.linesOf(component<engine::Text>("UI/Hint"));
        ASSERT_GE(lines.size(), 2u);
        std::vector<std::string> read;
        for (const std::string& line : lines) {
            const std::vector<std::string> w = words(line);
            read.insert(read.end(), w.rbegin(), w.rend());
        }
        EXPECT_EQ(read, expected) << "the lines, each read from its right end, give the words as typed";
        ASSERT_EQ(byHand.size(), lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            std::vector<std::string> w = words(lines[k]);
            std::reverse(w.begin(), w.end());
            EXPECT_EQ(w, words(byHand[k])) << "line " << k;
        }
        const int inside = shot.count(fbX(660), fbY(300), fbX(660 + width), fbY(900), inked);
        EXPECT_GT(inside, 400);
        EXPECT_EQ(shot.countAll(inked) - inside, 0) << "a line runs out of its rect";
        ui.shutdown();
    }
}

TEST_P(UiDrawTest, TheAtlasHoldsTheUsedCharactersOnlyAndGrowsWhenATextNeedsMore) {
    load(canvas(1, "UI", 0,
                element(2, "Ja", 0, 0, 1920, 300, text("日本語", "[1, 1, 1, 1]", 64)) + ", " +
                    element(3, "Ar", 0, 300, 1920, 300, text("العربية", "[1, 1, 1, 1]", 64)) + ", " +
                    element(4, "En", 0, 600, 1920, 300, text("Score", "[1, 1, 1, 1]", 64))));
    // Printable ASCII (95) plus 3 Japanese and the 7 joined forms the Arabic is drawn in (not the 6 letters
    // it is typed in), in the regular and the bold face.
    EXPECT_EQ(ui.atlasGlyphCount(), 2 * (95 + 3 + 7));
    EXPECT_FALSE(ui.hasGlyph(0x0627)) << "alef as typed is never drawn";
    EXPECT_FALSE(ui.hasGlyph(0x3042)) << "no whole Japanese ranges (hiragana a)";
    EXPECT_FALSE(ui.hasGlyph(0x5F97)) << "no whole Japanese ranges";
    EXPECT_FALSE(ui.hasGlyph(0xFEF5)) << "no whole Arabic presentation ranges";
    EXPECT_LE(ui.atlasWidth() * ui.atlasHeight(), 1024 * 1024);
    draw();
    EXPECT_EQ(ui.atlasRebuilds(), 0);

    // A text showing new characters grows the atlas in the same frame and draws them.
    auto& ja = component<engine::Text>("UI/Ja");
    ja.text = "得点";
    const Shot shot = draw();
    EXPECT_EQ(ui.atlasRebuilds(), 1);
    EXPECT_TRUE(ui.hasGlyph(0x5F97));
    EXPECT_TRUE(ui.hasGlyph(0x70B9, true));
    EXPECT_EQ(ui.atlasGlyphCount(), 2 * (95 + 3 + 7 + 2));
    EXPECT_GT(shot.count(0, 0, kWidth, fbY(300), inked), 0);
    // Characters it already has do not.
    ja.text = "日本 Score";
    draw();
    draw();
    EXPECT_EQ(ui.atlasRebuilds(), 1);
}

// The windowed start rasterises the atlas while the window opens: the atlas it takes is the one init()
// makes itself, and one prepared for other assets is not taken.
TEST_P(UiDrawTest, AnAtlasPreparedAheadIsTheOneInitMakes) {
    load(canvas(1, "UI", 0, element(2, "Ja", 0, 0, 1920, 300, text("日本語 العربية", "[1, 1, 1, 1]", 64))));
    const Shot direct = draw();
    testing_support::TempDir otherAssets;
    for (bool sameAssets : {true, false}) {
        SCOPED_TRACE(sameAssets ? "prepared for these assets" : "prepared for other assets");
        ui.shutdown();
        ui.prepare(sameAssets ? assets.path() : otherAssets.path());
        ASSERT_TRUE(ui.init(gles(), assets.path()));
        EXPECT_EQ(ui.atlasGlyphCount(), 2 * (95 + 3 + 7));
        EXPECT_TRUE(ui.hasGlyph(0x65E5, true)) << "日 in bold";
        EXPECT_FALSE(ui.hasGlyph(0x3042));
        const Shot again = draw();
        EXPECT_TRUE(again.rgba == direct.rgba) << "the same picture";
        EXPECT_EQ(ui.atlasRebuilds(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Gl, UiDrawTest, ::testing::Values(GlFlavour::Core33, GlFlavour::Es30),
                         [](const auto& test) { return test.param == GlFlavour::Core33 ? "Core33" : "Es30"; });

}  // namespace
}  // namespace uidraw_test
