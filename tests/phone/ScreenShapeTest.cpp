// Every screen shape from a 4:3 tablet to a 20:9 phone, with and without a notch: the shipped game in
// a real window of that size, a run started by clicks, and the controls a player needs (the joystick,
// the pause and weapon buttons; the pause menu's buttons) all inside the window and its
// safe area, apart from each other, undistorted, and fully drawn: each control is painted in a colour
// of its own for one frame and the screenshot must show exactly its rectangle in that colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "WindowedGame.h"
#include "core/Gf.h"
#include "core/Gf2.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
#include "player/PlayerStats.h"
#include "presentation/CoinCounter.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ShadowEffect.h"
#include "platform/ui/Text.h"

namespace {

using engine::GameObject;
using engine::PixelRect;

struct Shape {
    const char* what;
    int width, height;
    std::optional<std::array<float, 4>> safe;  // left, top, right, bottom in window points
};

const Shape kShapes[] = {
    {"20:9 phone", 2400, 1080, std::nullopt},
    {"20:9 phone with a notch and rounded corners", 2400, 1080, std::array<float, 4>{132, 0, 132, 48}},
    {"16:7.2 phone", 1600, 720, std::nullopt},
    {"4:3 tablet", 2048, 1536, std::nullopt},
    {"16:9 desktop", 1280, 720, std::nullopt},
    {"portrait desktop window", 720, 1280, std::nullopt},
};

struct Control {
    GameObject* object;
    PixelRect window;  // [px] as drawn, bottom-left origin of the window
};

bool hasHandler(const GameObject& o) {
    for (engine::Component* c : o.components())
        if (c->isActiveAndEnabled() && (dynamic_cast<const engine::Button*>(c) || dynamic_cast<const engine::PointerHandler*>(c)))
            return true;
    return false;
}

// Every control a player sees under the given canvas roots: an active element that takes the finger and
// shows an image.
std::vector<Control> controlsUnder(engine::Scene& scene, const std::vector<std::string>& roots) {
    std::vector<Control> out;
    const float k = engine::uiScreen().unitsPerPoint();
    auto walk = [&](auto&& self, GameObject& o) -> void {
        if (!o.activeInHierarchy()) return;
        const engine::Image* image = o.getComponent<engine::Image>();
        const engine::UiRect* rect = o.getComponent<engine::UiRect>();
        if (rect && image && image->enabled() && image->color.a > 0 && hasHandler(o)) {
            const PixelRect r = rect->rect();
            out.push_back({&o, {r.x / k, r.y / k, r.width / k, r.height / k}});
        }
        for (GameObject* child : o.children()) self(self, *child);
    };
    for (const std::string& root : roots) {
        GameObject* o = scene.find(root);
        if (o && o->activeInHierarchy()) walk(walk, *o);
    }
    return out;
}

bool isAncestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* p = b->parent(); p; p = p->parent())
        if (p == a) return true;
    return false;
}

std::string nameOf(const GameObject& o) {
    std::string s = o.name();
    for (const GameObject* p = o.parent(); p; p = p->parent()) s = p->name() + "/" + s;
    return s;
}

class ScreenShape : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        std::string why;
        if (!game_.open(GetParam().width, GetParam().height, GetParam().safe, why)) GTEST_SKIP() << "no offscreen GL window: " << why;
    }

    // The geometry: inside the window and its safe area, apart from each other, square where designed so.
    void checkPlacement(const std::vector<Control>& controls) {
        const Shape& s = GetParam();
        const std::array<float, 4> safe = s.safe.value_or(std::array<float, 4>{0, 0, 0, 0});
        const PixelRect safeRect{safe[0], safe[3], s.width - safe[0] - safe[2], s.height - safe[1] - safe[3]};
        for (const Control& c : controls) {
            SCOPED_TRACE(nameOf(*c.object));
            const PixelRect& r = c.window;
            EXPECT_GT(r.width, 20.0f) << "a finger can hit it";
            EXPECT_GT(r.height, 20.0f);
            EXPECT_GE(r.x, safeRect.x - 0.5f);
            EXPECT_GE(r.y, safeRect.y - 0.5f);
            EXPECT_LE(r.x + r.width, safeRect.x + safeRect.width + 0.5f);
            EXPECT_LE(r.y + r.height, safeRect.y + safeRect.height + 0.5f);
            // The UI rect's own shape survives the scaler: a square joystick stays a circle's square.
            const engine::UiRect* ui = c.object->getComponent<engine::UiRect>();
            const PixelRect designed = ui->rect();
            EXPECT_NEAR(r.width / r.height, designed.width / designed.height, 0.01f) << "not stretched";
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Control &a = controls[i], &b = controls[j];
                if (isAncestor(a.object, b.object) || isAncestor(b.object, a.object)) continue;
                const float w = std::min(a.window.x + a.window.width, b.window.x + b.window.width) - std::max(a.window.x, b.window.x);
                const float h = std::min(a.window.y + a.window.height, b.window.y + b.window.height) - std::max(a.window.y, b.window.y);
                EXPECT_FALSE(w > 0.5f && h > 0.5f) << nameOf(*a.object) << " overlaps " << nameOf(*b.object);
            }
    }

    // The pixels: every control painted a flat colour of its own, its children, texts and shadows out of
    // the way, so that the screenshot shows each colour exactly on its control's rectangle. A control cut
    // off by the window's edge, or covered by anything drawn over it, comes out short.
    void checkPixels(const std::vector<Control>& controls) {
        ASSERT_LE(controls.size(), 14u);
        auto marker = [](size_t i) {
            return std::array<uint8_t, 3>{255, static_cast<uint8_t>(17 * (i + 1)), static_cast<uint8_t>(250 - 17 * i)};
        };
        for (size_t i = 0; i < controls.size(); ++i) {
            GameObject& o = *controls[i].object;
            engine::Image* image = o.getComponent<engine::Image>();
            const auto m = marker(i);
            image->color = {m[0] / 255.0f, m[1] / 255.0f, m[2] / 255.0f, 1.0f};
            image->sprite.clear();
            image->fillAmount = 1;
            if (auto* b = o.getComponent<engine::Button>()) b->setEnabled(false);  // no pressed or dimmed tint
            if (auto* t = o.getComponent<engine::Text>()) t->setEnabled(false);
            if (auto* sh = o.getComponent<engine::ShadowEffect>()) sh->setEnabled(false);
            for (GameObject* child : o.children()) child->setActive(false);
        }
        const phone_test::Picture shot = game_.screenshot();
        ASSERT_EQ(shot.width, GetParam().width);
        ASSERT_EQ(shot.height, GetParam().height);
        for (size_t i = 0; i < controls.size(); ++i) {
            SCOPED_TRACE(nameOf(*controls[i].object));
            const PixelRect& r = controls[i].window;
            const auto m = marker(i);
            long inside = 0, outside = 0;
            for (int y = 0; y < shot.height; ++y)
                for (int x = 0; x < shot.width; ++x) {
                    const auto p = shot.at(x, y);
                    if (std::abs(p[0] - m[0]) > 2 || std::abs(p[1] - m[1]) > 2 || std::abs(p[2] - m[2]) > 2) continue;
                    const float cx = x + 0.5f, cy = shot.height - (y + 0.5f);  // bottom-left origin
                    const bool in = cx >= r.x - 1 && cx <= r.x + r.width + 1 && cy >= r.y - 1 && cy <= r.y + r.height + 1;
                    (in ? inside : outside) += 1;
                }
            const double area = std::floor(r.width) * std::floor(r.height);
            EXPECT_GE(inside, 0.97 * area) << "drawn whole: " << inside << " of " << area << " pixels";
            EXPECT_EQ(outside, 0) << "nowhere else";
        }
    }

    phone_test::WindowedGame game_;
};

TEST_P(ScreenShape, TheRunsControlsAreInsideApartAndWhole) {
    game_.startRun();
    const std::vector<Control> controls = controlsUnder(game_.scene(), {"Hud/InRun", "Joystick"});
    // The joystick, the pause button, the layout switch, two weapon buttons at least.
    ASSERT_GE(controls.size(), 6u) << "a run is on screen";
    checkPlacement(controls);
    checkPixels(controls);
}

TEST_P(ScreenShape, ThePauseMenusButtonsAreInsideApartAndWhole) {
    game_.startRun();
    testsupport::pushKeyStroke(SDLK_ESCAPE);
    game_.frames(5);
    const std::vector<Control> controls = controlsUnder(game_.scene(), {"Menus/Pause"});
    ASSERT_GE(controls.size(), 3u) << "the pause menu is on screen";
    checkPlacement(controls);
    checkPixels(controls);
}

// Coins gained fly from where the ball is drawn to the counter, whatever the window's shape: the
// camera sees the window, so the ball's place on it is not its place on a 16:9 reference screen.
TEST_P(ScreenShape, GainedCoinsTakeOffFromTheBall) {
    game_.startRun();
    game::CoinCounter* counter = nullptr;
    for (const auto& o : game_.scene().objects())
        if (auto* c = o->getComponent<game::CoinCounter>(); c && o->activeInHierarchy()) counter = c;
    ASSERT_NE(counter, nullptr);
    ASSERT_FALSE(counter->Flyers.empty());
    engine::Image* first = counter->Flyers[0].get();
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->gameObject().activeSelf()) << "no coin in the air before the gain";

    game::Gf::master->playerStats->Coins += 5;  // as a collected coin pickup pays
    game_.frames(1);
    ASSERT_TRUE(first->gameObject().activeSelf()) << "the coins took off";

    const engine::Vec2 window{static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    engine::Vec2 ball;
    ASSERT_TRUE(engine::worldToScreenPoint(*engine::mainCamera(game_.scene()),
                                           game::Gf2::master->Player->transform().position(), window, ball));
    const float k = engine::uiScreen().unitsPerPoint();
    const engine::Vec2 coin = first->gameObject().getComponent<engine::UiRect>()->rect().center();
    // A coin starts within a small spread of the ball and has moved one frame of its flight.
    EXPECT_NEAR(coin.x / k, ball.x, 90 / k);
    EXPECT_NEAR(coin.y / k, ball.y, 90 / k);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShape, ::testing::ValuesIn(kShapes), [](const auto& test) {
    std::string name = std::to_string(test.param.width) + "x" + std::to_string(test.param.height);
    if (test.param.safe) name += "Notched";
    return name;
});

}  // namespace
