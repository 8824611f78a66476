// The health bar's bands and the two buy-button layouts, through the shipped first arena.
#include <gtest/gtest.h>

#include "core/PrefKeys.h"
#include "flow/FlowFixture.h"
#include "platform/ui/Image.h"

namespace flowtest {
namespace {

namespace keys = game::prefkeys;

using HealthBarTest = FlowFixture;

// Puts the health bar and the buy-button layouts into chosen states and reads back what the arena
// shows. Health goes through takeDamageTo, which writes the value and runs the health check at
// once, so the bar can be read without running a frame. Layouts are changed by tapping the
// switches or by storing a value before the load. One engine and its prefs serve all cases inside
// a test, so a stored layout outlives each reload.
struct BandCase {
    float health;
    int colour;
    int segments;
};

TEST_F(HealthBarTest, EachHealthBandShowsItsSegmentsInItsColour) {
    // Values sit in pairs around the band edges, and an edge belongs to the band below it: 84.01
    // gives colour 6 with seven segments, 84.0 gives colour 5 with six. Above 100 only the colour
    // changes, as all seven segments are already shown.
    const BandCase cases[] = {
        {250.0f, 7, 7}, {100.01f, 7, 7}, {100.0f, 6, 7}, {84.01f, 6, 7}, {84.0f, 5, 6}, {70.5f, 5, 6},
        {70.0f, 4, 5},  {56.01f, 4, 5},  {56.0f, 3, 4},  {42.01f, 3, 4}, {42.0f, 2, 3}, {28.01f, 2, 3},
        {28.0f, 1, 2},  {14.01f, 1, 2},  {14.0f, 0, 1},  {0.01f, 0, 1},
    };
    loadArena();
    tapStart();
    game::HealthController& h = health();
    // The loops index segments 0 to 6 and colours 0 to 7, so a shorter list must stop the test
    // first.
    ASSERT_EQ(h.HealthImages.size(), 7u);
    ASSERT_EQ(h.HealthImagesColor.size(), 8u);
    for (const BandCase& c : cases) {
        SCOPED_TRACE("health " + std::to_string(c.health));
        takeDamageTo(c.health);
        for (int i = 0; i < 7; ++i) {
            engine::Image* segment = h.HealthImages[static_cast<size_t>(i)].get();
            ASSERT_NE(segment, nullptr);
            // Segments fill from index 0: at health 28 the first two are active and the other five
            // hidden. The colour is checked on hidden ones as well.
            EXPECT_EQ(segment->gameObject().activeSelf(), i < c.segments) << "segment " << i;
            EXPECT_EQ(segment->color, h.HealthImagesColor[static_cast<size_t>(c.colour)]) << "segment " << i;
        }
    }
    // The last case leaves 0.01 health, and any positive value must keep the run going.
    EXPECT_FALSE(death().isDead);
    EXPECT_FALSE(active("Hud/Death"));
}

TEST_F(HealthBarTest, SpentHealthHidesEverySegmentInTheLowestColourAndLaterDamageLeavesTheBarAlone) {
    loadArena();
    tapStart();
    game::HealthController& h = health();
    takeDamageTo(0.0f);
    for (auto& segment : h.HealthImages) {
        EXPECT_FALSE(segment->gameObject().activeSelf());
        EXPECT_EQ(segment->color, h.HealthImagesColor[0]);
    }
    ASSERT_TRUE(death().isDead);

    // After death a positive value still draws its band, but a spent one leaves the bar as it is and
    // does not end the run a second time.
    takeDamageTo(90.0f);
    // Health 90 has just lit all seven segments in colour 6; had -4 been drawn, they would be
    // hidden in colour 0.
    takeDamageTo(-4.0f);
    for (auto& segment : h.HealthImages) {
        EXPECT_TRUE(segment->gameObject().activeSelf());
        EXPECT_EQ(segment->color, h.HealthImagesColor[6]);
    }
    EXPECT_EQ(statistics().Loses, 1);
}

TEST_F(HealthBarTest, LayoutSwitchesMoveTheBuyButtonsAndShowTheBombButtonOnlyFromRoundFive) {
    struct Case {
        int32_t round;
        const char* press;
        bool left;
        bool bombRight;
        bool bombLeft;
    };
    const Case cases[] = {
        {4, "Hud/InRun/LayoutSwitch/ToLeft", true, false, false},
        {4, "Hud/InRun/LayoutSwitch/ToRight", false, false, false},
        {5, "Hud/InRun/LayoutSwitch/ToLeft", true, false, true},
        {5, "Hud/InRun/LayoutSwitch/ToRight", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.press) + " at Round " + std::to_string(c.round));
        loadArena();
        tapStart();
        // Set after the load and before the tap, because the switch decides by the current round
        // whether a bomb button appears.
        difficulty().Round = c.round;
        // Start from the other layout, bombs shown, so every switch has something to change.
        c.left ? health().SwitchPricesImagesPos_Right() : health().SwitchPricesImagesPos_Left();
        playerStats().BombButton->setActive(true);
        playerStats().BombButton2->setActive(true);

        tapUi(c.press);
        EXPECT_EQ(health().SwitchPricesImagesPosNum, c.left ? 1 : 0);
        EXPECT_EQ(active("Hud/InRun/LeftButtons"), c.left);
        EXPECT_EQ(active("Hud/InRun/RightButtons"), !c.left);
        EXPECT_EQ(playerStats().BombButton->activeSelf(), c.bombRight);
        EXPECT_EQ(playerStats().BombButton2->activeSelf(), c.bombLeft);
        // The default of -1 matches neither layout, so a value that was never stored fails here.
        EXPECT_EQ(engine().prefs().getInt(keys::kSwitchPricesImagesPosNum, -1), c.left ? 1 : 0);
    }
}

TEST_F(HealthBarTest, TheStoredLayoutIsAppliedOnLoadAndAnUnknownValueLeavesTheSceneLayout) {
    struct Case {
        int32_t stored;
        bool leftShown;
        bool rightShown;
    };
    // The scene shows the right layout and hides the left one.
    for (Case c : {Case{1, true, false}, Case{0, false, true}, Case{7, false, true}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        // Must be stored before loadArena, as the layout is picked up during the load.
        engine().prefs().setInt(keys::kSwitchPricesImagesPosNum, c.stored);
        loadArena();
        // An unknown 7 is kept as it stands, both in the field and in the prefs, while the right
        // layout stays visible.
        EXPECT_EQ(health().SwitchPricesImagesPosNum, c.stored);
        EXPECT_EQ(active("Hud/InRun/LeftButtons"), c.leftShown);
        EXPECT_EQ(active("Hud/InRun/RightButtons"), c.rightShown);
        EXPECT_EQ(engine().prefs().getInt(keys::kSwitchPricesImagesPosNum, -1), c.stored);
    }
}

}  // namespace
}  // namespace flowtest
