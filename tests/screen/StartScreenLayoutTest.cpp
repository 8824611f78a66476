// The start screen as laid out on the screen: nothing the player can press sits under anything else.
// Every control (a button that takes presses, the joystick, a cube or first-aid kit that can be tapped)
// keeps its rectangle apart from every other control and from everything drawn over it, and no control
// covers a spawn pad, where cubes to tap appear. Checked on the first side and on the dark-cubes side.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "core/PrefKeys.h"
#include "enemies/EnemyController.h"
#include "enemies/SpownControllerAssist.h"
#include "flow/AndroidJoystickController.h"
#include "platform/physics/ContactShape.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PickUp.h"

namespace screentest {
namespace {

struct Thing {
    std::string name;
    engine::PixelRect rect;
    int order;  // draw order: higher is on top; the 3D world lies under every canvas
    bool pressable;
    bool pad;  // a spawn pad
    const engine::GameObject* object;
};

bool overlap(const engine::PixelRect& a, const engine::PixelRect& b) {
    constexpr float kSlack = 2;  // [px] edges that touch do not count
    return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > kSlack &&
           std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > kSlack;
}

bool related(const engine::GameObject* a, const engine::GameObject* b) {
    for (const engine::GameObject* o = a; o; o = o->parent())
        if (o == b) return true;
    for (const engine::GameObject* o = b; o; o = o->parent())
        if (o == a) return true;
    return false;
}

class StartScreenLayout : public ScreenFixture {
protected:
    // The screen rect, in reference pixels, of local box corners of an object.
    bool project(const engine::GameObject& o, engine::Vec3 center, engine::Vec3 half, engine::PixelRect& out) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        const engine::Vec2 size = input().screenSize();
        for (int i = 0; i < 8; ++i) {
            const engine::Vec3 local{center.x + ((i & 1) ? half.x : -half.x), center.y + ((i & 2) ? half.y : -half.y),
                                     center.z + ((i & 4) ? half.z : -half.z)};
            engine::Vec2 screen;
            if (!input().worldToScreen(scene(), o.transform().transformPoint(local), screen)) return false;
            const engine::Vec2 ref = engine::windowToReference({screen.x, size.y - screen.y}, size);
            x0 = std::min(x0, ref.x), x1 = std::max(x1, ref.x), y0 = std::min(y0, ref.y), y1 = std::max(y1, ref.y);
        }
        out = {x0, y0, x1 - x0, y1 - y0};
        return true;
    }

    std::vector<Thing> things() {
        std::vector<Thing> out;
        // The world: what can be tapped (by its contact shape) and the spawn pads (by their drawn disc).
        for (const auto& o : scene().objects()) {
            if (o->isDestroyed() || !o->activeInHierarchy()) continue;
            const bool tappable = o->getComponent<game::EnemyController>() || o->getComponent<game::PickUp>();
            if (tappable) {
                const auto* shape = o->getComponent<engine::ContactShape>();
                if (!shape) continue;
                const engine::Vec3 half = shape->shape == "box" ? shape->size * 0.5f
                                                                : engine::Vec3{shape->radius, shape->radius, shape->radius};
                engine::PixelRect r;
                if (project(*o, shape->center, half, r)) out.push_back({o->path(), r, -1, true, false, o.get()});
            }
            if (o->getComponent<game::SpownControllerAssist>()) {
                engine::GameObject* disc = o->find("Pad");
                engine::PixelRect r;
                if (disc && disc->activeInHierarchy() && project(*disc, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, r))
                    out.push_back({o->path(), r, -2, false, true, o.get()});
            }
        }
        // The canvases, in the order the renderer draws them.
        std::vector<std::pair<const engine::Canvas*, int>> canvases;
        int found = 0;
        for (const auto& o : scene().objects())
            if (auto* c = o->getComponent<engine::Canvas>(); c && c->isActiveAndEnabled()) canvases.emplace_back(c, found++);
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const auto& a, const auto& b) { return a.first->sortOrder < b.first->sortOrder; });
        int order = 0;
        auto walk = [&](auto&& self, const engine::GameObject& o, bool root) -> void {
            if (!o.activeInHierarchy() || (!root && o.getComponent<engine::Canvas>())) return;
            if (const auto* ui = o.getComponent<engine::UiRect>(); ui && !root) {
                const auto* image = o.getComponent<engine::Image>();
                const auto* text = o.getComponent<engine::Text>();
                const auto* button = o.getComponent<engine::Button>();
                const bool drawn = (image && image->enabled() && image->color.a > 0.05f) ||
                                   (text && text->enabled() && !text->text.empty() && text->color.a > 0.05f);
                const bool pressable = (button && button->isActiveAndEnabled() && button->interactable) ||
                                       o.getComponent<game::AndroidJoystickController>();
                const engine::PixelRect r = ui->rect();
                const bool backdrop = r.width * r.height > 0.8f * engine::kUiReferenceWidth * engine::kUiReferenceHeight;
                if ((drawn || pressable) && !backdrop) out.push_back({o.path(), r, order++, pressable, false, &o});
            }
            for (const engine::GameObject* child : o.children()) self(self, *child, false);
        };
        for (const auto& [canvas, index] : canvases) walk(walk, canvas->gameObject(), true);
        return out;
    }

    // Every case of something pressable under something else, or over a spawn pad, one line each.
    // A control wholly behind one opaque element that takes the touches is put away, not covered (the
    // update button waits under the version badge until a new version is out): it is left out.
    std::string faults(bool inRun) {
        std::vector<Thing> all = things();
        const auto hidden = [&](const Thing& p) {
            return std::any_of(all.begin(), all.end(), [&](const Thing& d) {
                const auto* image = d.object->getComponent<engine::Image>();
                return d.order > p.order && !related(p.object, d.object) && image && image->color.a >= 0.99f &&
                       image->raycastTarget && d.rect.x <= p.rect.x && d.rect.y <= p.rect.y &&
                       d.rect.x + d.rect.width >= p.rect.x + p.rect.width && d.rect.y + d.rect.height >= p.rect.y + p.rect.height;
            });
        };
        std::vector<const engine::GameObject*> away;
        for (const Thing& p : all)
            if (p.order >= 0 && hidden(p)) away.push_back(p.object);
        all.erase(std::remove_if(all.begin(), all.end(), [&](const Thing& t) {
                      return std::any_of(away.begin(), away.end(), [&](const engine::GameObject* a) {
                          for (const engine::GameObject* o = t.object; o; o = o->parent())
                              if (o == a) return true;
                          return false;
                      });
                  }), all.end());
        std::ostringstream out;
        for (const Thing& p : all) {
            if (!p.pressable) continue;
            for (const Thing& d : all) {
                if (&p == &d || related(p.object, d.object) || !overlap(p.rect, d.rect)) continue;
                if (d.pad) {
                    if (inRun && p.order >= 0) out << p.name << " covers the spawn pad " << d.name << "\n";
                } else if (d.pressable && &d < &p) out << p.name << " and " << d.name << " take the same presses\n";
                else if (!d.pressable && !d.pad && d.order > p.order) out << p.name << " lies under " << d.name << "\n";
            }
        }
        return out.str();
    }
};

struct Side {
    const char* name;
    int damage;
    float startHealth;
    bool tutorialAhead = false;  // a first start: the tutorial's cube and first-aid kit wait in the arena
};

TEST_F(StartScreenLayout, NothingThePlayerCanPressSitsUnderAnythingElse) {
    for (const Side side : {Side{"first start", 1, 56, true}, Side{"first side", 1, 56}, Side{"dark-cubes side", 19, 102}}) {
        SCOPED_TRACE(side.name);
        engine().prefs().setInt(game::prefkeys::kTutorialIsEnabled, side.tutorialAhead ? 1 : 0);
        engine().prefs().setInt(game::prefkeys::kPlayerDamage, side.damage);
        engine().prefs().setFloat(game::prefkeys::kMaxStartHealth, side.startHealth);
        load(0);
        if (HasFatalFailure()) return;
        runSeconds(1);
        draw();  // kept with TA_SCREEN_SHOTS, to look at
        if (side.tutorialAhead) {
            ASSERT_TRUE(object("TutorialCube")->activeInHierarchy()) << "no tutorial cube to look at";
        }
        EXPECT_EQ(faults(false), "");

    }
}

// In a run the cubes come to the spawn pads: no control may sit over one, so a cube there can be tapped.
TEST_F(StartScreenLayout, InARunNoControlCoversACubeOrASpawnPad) {
    for (const Side side : {Side{"first side", 1, 56}, Side{"dark-cubes side", 19, 102}}) {
        SCOPED_TRACE(side.name);
        engine().prefs().setInt(game::prefkeys::kPlayerDamage, side.damage);
        engine().prefs().setFloat(game::prefkeys::kMaxStartHealth, side.startHealth);
        engine().prefs().setInt(game::prefkeys::kCoins, 500);  // every buy button lit
        load(0);
        if (HasFatalFailure()) return;
        tapUi("Hud/Start/StartButton");
        runSeconds(0.5);
        draw();
        EXPECT_EQ(faults(true), "") << "buy buttons on the right";
        tapUi("Hud/InRun/LayoutSwitch/ToLeft");
        draw();
        EXPECT_EQ(faults(true), "") << "buy buttons on the left";
    }
}

}  // namespace
}  // namespace screentest
