// The shipped health bar as a player sees it: each segment drawn in its band's colour at its place on
// the screen, and the hidden ones not drawn at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "UiDrawFixture.h"
#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "flow/TutorialController.h"
#include "player/HealthController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace uidraw_test {

class ShippedHealthBar : public UiDrawTest {
protected:
    // The shipped asset tree over the fixture's scratch one, so the first arena loads as it ships.
    void loadShipped() {
        std::filesystem::copy(std::string(TA_SOURCE_DIR) + "/assets", assets.path(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        load("");
        // A returning player: the settings canvas is read on the first frame, the tutorial flag at load.
        eng->prefs().setInt(game::prefkeys::kIsOnStartQualityIntData, 0);
        if (game::Gf::master && game::Gf::master->tutorialController) game::Gf::master->tutorialController->isEnabled = 0;
    }
};

TEST_P(ShippedHealthBar, SegmentsShowTheirBandColourWhereTheyAre) {
    if (HasFatalFailure() || IsSkipped()) return;
    loadShipped();
    ASSERT_TRUE(game::Gf::master && game::Gf::master->healthController);
    game::HealthController& h = *game::Gf::master->healthController;
    ASSERT_EQ(h.HealthImagesColor.size(), 8u);
    ASSERT_GE(h.HealthImages.size(), 7u);
    // Start the run the way its control does: the start panel goes and the bar shows.
    eng->frame(1.0f / 60);
    engine::Button* start = nullptr;
    for (const auto& o : eng->scene()->objects())
        if (auto* b = o->getComponent<engine::Button>(); b && b->isActiveAndEnabled())
            for (const engine::Binding& binding : b->onClick)
                if (binding.operation == "Play" && binding.target && binding.target->type().name == "DeathController")
                    start = b;
    ASSERT_NE(start, nullptr) << "the start panel has a control bound to Play";
    ASSERT_TRUE(start->click());
    eng->frame(1.0f / 60);

    struct Band {
        float health;
        int colour;
        int segments;
    };
    // Rows from the band table: the edges that matter to a player.
    for (Band b : {Band{101, 7, 7}, Band{100, 6, 7}, Band{14.5f, 1, 2}, Band{14, 0, 1}}) {
        h.Health = b.health;
        h.UpdateHealth();
        Shot shot = draw();
        const engine::Color want = h.HealthImagesColor[static_cast<size_t>(b.colour)];
        for (int i = 0; i < 7; ++i) {
            engine::Image* img = h.HealthImages[static_cast<size_t>(i)].get();
            ASSERT_NE(img, nullptr);
            auto* rect = img->gameObject().getComponent<engine::UiRect>();
            ASSERT_NE(rect, nullptr);
            engine::Vec2 c = rect->rect().center();
            Rgba p = shot.at(fbX(c.x), fbY(c.y));
            if (i < b.segments) {
                EXPECT_NEAR(p.r, want.r * 255, 24) << "health " << b.health << " segment " << i;
                EXPECT_NEAR(p.g, want.g * 255, 24) << "health " << b.health << " segment " << i;
                EXPECT_NEAR(p.b, want.b * 255, 24) << "health " << b.health << " segment " << i;
            } else {
                bool looksLikeBand = std::abs(p.r - want.r * 255) < 24 && std::abs(p.g - want.g * 255) < 24 &&
                                     std::abs(p.b - want.b * 255) < 24;
                EXPECT_FALSE(looksLikeBand) << "health " << b.health << ": hidden segment " << i << " is drawn";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gl, ShippedHealthBar, ::testing::Values(GlFlavour::Core33, GlFlavour::Es30),
                         [](const ::testing::TestParamInfo<GlFlavour>& test) {
                             return test.param == GlFlavour::Core33 ? std::string("Core33") : std::string("Es30");
                         });

}  // namespace uidraw_test
