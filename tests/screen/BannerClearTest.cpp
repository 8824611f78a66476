// The ad banner takes the bottom of the screen and the game stands above it: at every banner size the
// remote control can choose and on every screen shape, no control of a run or of the death panel
// reaches into the banner's strip, and the tallest banner (300 x 250) leaves the death panel's RESTART
// and FREE COINS drawn in full and pressable. The death panel's dim lies over the whole screen, beside
// a banner narrower than the screen as well, with the banner drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "ScreenFixture.h"
#include "app/program/AdServices.h"
#include "app/program/Settings.h"
#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "flow/AndroidJoystickController.h"
#include "flow/DeathController.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "services/GoogleAds.h"

namespace screentest {
namespace {

constexpr const char* kRestart = "Hud/Death/Panel2/RestartButton";
constexpr const char* kFreeCoins = "Hud/Death/Panel2/FreeCoins";

struct Shape {
    const char* name;
    float width, height;  // [px] window points
};
constexpr Shape kShapes[] = {{"16:9", 960, 540}, {"20:9", 1200, 540}, {"4:3", 720, 540}, {"portrait 9:16", 540, 960}};

class BannerClear : public ScreenFixture, public testing::WithParamInterface<float> {
protected:
    void TearDown() override {
        if (ads_) ads_->detach(engine());
        ScreenFixture::TearDown();
    }
    // The local ad network from the shipped settings, the second network in use with a banner size,
    // both as the remote control sets them.
    void startWithBanner(float remoteSize) {
        std::string message;
        ASSERT_TRUE(app::loadSettings(TA_SOURCE_DIR "/assets/settings.json", settings_, message)) << message;
        ads_ = std::make_unique<app::AdServices>(settings_, 3);
        ads_->attach(engine());
        engine().prefs().setFloat(game::prefkeys::kMaxStartHealth, 1.0f);
        load(0);
        if (HasFatalFailure()) return;
        // What the remote control writes when it picks the second network and a banner size.
        game::Gf::master->isZuboAds = false;
        ASSERT_TRUE(game::Gf::master->googleAds);
        game::Gf::master->googleAds->UseCustomSize = remoteSize;
        tapUi("Hud/Start/StartButton");
        runSeconds(3);  // the banner loads in a second
        ASSERT_EQ(ads_->network.bannersOnScreen(), 1);
    }
    engine::GameObject* strip() {
        engine::GameObject* banner = scene().findByName(engine::kAdBannerName);
        return banner ? banner->find("Strip") : nullptr;
    }
    engine::PixelRect bannerRect() { return strip()->getComponent<engine::UiRect>()->rect(); }

    // Every control on screen (buttons and the joystick) on every shape stands above the banner and
    // inside the window.
    void expectAllClear(const char* when) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(testing::Message() << when << ", " << shape.name);
            input().setScreenSize({shape.width, shape.height});
            runFrames(1);
            ASSERT_TRUE(strip());
            const engine::PixelRect banner = bannerRect();
            EXPECT_GT(banner.height, 0.0f);
            const engine::Vec2 canvas = engine::uiScreen().canvasSize();
            int controls = 0;
            for (const auto& owned : scene().objects()) {
                engine::GameObject& o = *owned;
                if (!o.activeInHierarchy()) continue;
                const bool control = o.getComponent<engine::Button>() || o.getComponent<game::AndroidJoystickController>();
                const engine::Canvas* canvasOf = engine::Canvas::of(o);
                if (!control || !canvasOf || canvasOf->coversBanner) continue;
                const auto* ui = o.getComponent<engine::UiRect>();
                if (!ui) continue;
                ++controls;
                const engine::PixelRect r = ui->rect();
                EXPECT_GE(r.y, banner.y + banner.height - 0.5f) << o.path() << " reaches into the banner";
                EXPECT_GE(r.x, -0.5f) << o.path();
                EXPECT_LE(r.x + r.width, canvas.x + 0.5f) << o.path();
                EXPECT_LE(r.y + r.height, canvas.y + 0.5f) << o.path();
            }
            EXPECT_GT(controls, 0);
        }
        input().setScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
        runFrames(1);
    }

    app::Settings settings_;
    std::unique_ptr<app::AdServices> ads_;
};

TEST_P(BannerClear, EveryControlStandsAboveTheBannerOnEveryShape) {
    startWithBanner(GetParam());
    if (HasFatalFailure()) return;
    expectAllClear("in the run");
    ASSERT_TRUE(runUntilDeath(120));
    runSeconds(2.5);  // the score page with its buttons
    ASSERT_TRUE(object(kRestart)->activeInHierarchy());
    ASSERT_TRUE(object(kFreeCoins)->activeInHierarchy()) << "the offer shows on the first load";
    expectAllClear("on the death panel");
}

INSTANTIATE_TEST_SUITE_P(RemoteBannerSizes, BannerClear, testing::Values(0.0f, 1.0f, 2.0f, 3.0f),
                         [](const testing::TestParamInfo<float>& test) {
                             return "Size" + std::to_string(static_cast<int>(test.param));
                         });

// The tallest banner, drawn: the death panel's two buttons look the same with the banner drawn and
// without it, while the banner's own strip does not; a finger on RESTART where it is drawn starts the
// next run.
class TallBanner : public BannerClear {};

TEST_F(TallBanner, TheDeathPanelsButtonsAreDrawnClearOfItAndRestartTakesAFinger) {
    startWithBanner(3.0f);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(runUntilDeath(120));
    runSeconds(2.5);
    const engine::PixelRect banner = bannerRect();
    EXPECT_NEAR(banner.width / banner.height, 300.0f / 250.0f, 0.01f) << "not the 300 x 250 banner";
    const Shot with = draw();
    engine::GameObject* bannerRoot = scene().findByName(engine::kAdBannerName);
    bannerRoot->setActive(false);  // the layout keeps the banner's room: the strip is still there
    const Shot without = draw();
    bannerRoot->setActive(true);
    const auto differing = [&](const engine::PixelRect& r) {
        int n = 0;
        for (int y = std::max(0, with.py(r.y)); y < std::min(with.height, with.py(r.y + r.height)); ++y)
            for (int x = std::max(0, with.px(r.x)); x < std::min(with.width, with.px(r.x + r.width)); ++x) {
                const Rgba a = with.atPixel(x, y), b = without.atPixel(x, y);
                n += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
            }
        return n;
    };
    const auto all = [](Rgba) { return true; };
    EXPECT_GT(differing(banner), with.count(banner, all) / 2) << "the banner is not drawn";
    for (const char* path : {kRestart, kFreeCoins}) {
        const engine::PixelRect r = rectOf(path);
        ASSERT_GT(with.count(r, all), 100) << path << " is off the screen";
        EXPECT_EQ(differing(r), 0) << path << " is covered by the banner";
    }
    tapUi(kRestart);
    runFrames(3);
    ASSERT_TRUE(game::Gf::master && game::Gf::master->deathController);
    EXPECT_FALSE(game::Gf::master->deathController->isDead) << "RESTART did not take the finger";
    EXPECT_FALSE(game::Gf::master->deathController->Canvas->activeSelf());
}

// The standard banner (320 x 50) leaves the screen's width free on both sides of it: the death panel's
// dim covers those bands as it covers everything above, so no light strip shows beside the banner, and
// the banner itself is drawn over the dim, bright as before. Drawn on a white ground, so that what the
// dim lets through shows.
class NarrowBanner : public BannerClear {};

TEST_F(NarrowBanner, TheDeathPanelsDimCoversTheWholeScreenBesideTheBannerToo) {
    startWithBanner(0.0f);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(runUntilDeath(120));
    runSeconds(2.5);
    const engine::PixelRect banner = bannerRect();
    const engine::PixelRect screen = engine::uiScreen().safeRect();
    EXPECT_NEAR(banner.width / banner.height, 320.0f / 50.0f, 0.01f) << "not the standard banner";
    ASSERT_LT(banner.width, screen.width * 0.8f) << "no room beside the banner on this screen";
    const float bannerTop = banner.y + banner.height;
    const float edge = 4.0f;  // [reference px] the banner's own edge pixels are left out of the bands
    const engine::PixelRect left{screen.x, screen.y, banner.x - edge - screen.x, bannerTop - screen.y};
    const float rightFrom = banner.x + banner.width + edge;
    const engine::PixelRect right{rightFrom, screen.y, screen.x + screen.width - rightFrom, bannerTop - screen.y};
    const engine::PixelRect above{screen.x, bannerTop, 120.0f, 120.0f};  // the corner just above the banner's top

    const Shot shot = draw(1.0f);
    const auto all = [](Rgba) { return true; };
    const auto lit = [](Rgba p) { return std::max({p.r, p.g, p.b}) > 110; };  // the dim lets 30 % of white through
    for (const auto& [name, band] : {std::pair{"left of the banner", left}, std::pair{"right of the banner", right},
                                     std::pair{"above the banner", above}}) {
        SCOPED_TRACE(name);
        ASSERT_GT(shot.count(band, all), 1000) << "the band is off the screen";
        EXPECT_EQ(shot.count(band, lit), 0) << "a light band shows through where the dim stops";
    }
    EXPECT_GT(shot.count(banner, lit), shot.count(banner, all) / 2) << "the banner is dimmed with the game";
}

}  // namespace
}  // namespace screentest
