// The health bar at the start of a run shows the start health the player bought, segment by segment in
// its band's colour, before anything has hit the ball.
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "platform/ui/Image.h"
#include "player/HealthController.h"

namespace screentest {
namespace {

class StartHealthBar : public ScreenFixture {};

TEST_F(StartHealthBar, ShowsTheBoughtStartHealthFromTheFirstFrameOfTheRun) {
    struct Case {
        float startHealth;
        int colour;    // index into the scene's band colours
        int segments;  // shown from the left
    };
    // The first purchase steps and the last one, which goes past 100.
    for (Case c : {Case{56, 3, 4}, Case{70, 4, 5}, Case{102, 7, 7}}) {
        SCOPED_TRACE("start health " + std::to_string(c.startHealth));
        engine().prefs().setFloat(game::prefkeys::kMaxStartHealth, c.startHealth);
        load(0);
        if (HasFatalFailure()) return;
        tapUi("Hud/Start/StartButton");
        runFrames(2);
        Shot shot = draw();
        game::HealthController& h = *game::Gf::master->healthController;
        ASSERT_EQ(h.HealthImagesColor.size(), 8u);
        const engine::Color want = h.HealthImagesColor[static_cast<size_t>(c.colour)];
        for (int i = 0; i < 7; ++i) {
            const std::string path = "Hud/InRun/HealthBar/Segment" + std::to_string(i);
            const engine::PixelRect r = rectOf(path);
            const engine::PixelRect middle{r.x + r.width * 0.3f, r.y + r.height * 0.3f, r.width * 0.4f, r.height * 0.4f};
            const int inColour = shot.count(middle, [&](Rgba p) { return nearColour(p, want.r, want.g, want.b, 30); });
            const int area = shot.count(middle, [](Rgba) { return true; });
            if (i < c.segments)
                EXPECT_GT(inColour, area * 3 / 4) << "segment " << i << " is not drawn in the band's colour";
            else
                EXPECT_EQ(inColour, 0) << "segment " << i << " is drawn";
        }
    }
}

}  // namespace
}  // namespace screentest
