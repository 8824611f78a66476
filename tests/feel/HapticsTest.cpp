// The vibrations of a run through the shipped first arena: a recorder stands in for the pad's or the
// phone's motors while the test plays as a player would. The ball hurt (no more often than its sound),
// the bomb, the torus firing and game over are each felt once as their own pattern; the vibration
// switch of the settings canvas, pressed through the pause menu, silences them all and is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "menus/MenusFixture.h"
#include "platform/device/Haptics.h"
#include "presentation/ActionFeedback.h"

namespace {

namespace keys = game::prefkeys;
using engine::HapticPattern;

class RecordingHaptics final : public engine::Haptics {
public:
    struct Felt {
        HapticPattern pattern;
        double at;  // [s] of real time
    };
    void play(HapticPattern pattern) override { felt.push_back({pattern, engine::clock().realTime}); }
    int64_t count(HapticPattern pattern) const {
        return std::count_if(felt.begin(), felt.end(), [&](const Felt& f) { return f.pattern == pattern; });
    }
    std::vector<Felt> felt;
};

class HapticsTest : public menustest::MenusFixture {
protected:
    HapticsTest() { engine::installHaptics(&motors); }
    ~HapticsTest() override { engine::installHaptics(nullptr); }

    // Two runs as a player has them: a strong ball buys a bomb and the torus (Round 10 on the dark-cubes
    // side sells both), then a weak one is worn down by the cubes to game over.
    void playTwoRuns() {
        engine().prefs().setInt(keys::kCoins, 2000);
        engine().prefs().setInt(keys::kPlayerDamage, 20);
        engine().prefs().setFloat(keys::kMaxStartHealth, 100);
        load(0);
        tapUi("Hud/Start/StartButton");
        ASSERT_TRUE(active("Hud/InRun/BombButton"));
        tapUi("Hud/InRun/BombButton");
        runFrames(2);
        tapUi("Hud/InRun/RightButtons/Torus1");
        runFrames(2);

        engine().prefs().setInt(keys::kPlayerDamage, 1);
        engine().prefs().setFloat(keys::kMaxStartHealth, 4);
        load(0);
        tapUi("Hud/Start/StartButton");
        for (int i = 0; i < 60 * 60 && !death().isDead; ++i) runFrames(1);
        ASSERT_TRUE(death().isDead) << "the cubes did not end the run";
        runFrames(5);
    }

    RecordingHaptics motors;
};

TEST_F(HapticsTest, TheBallHurtTheBombTheTorusAndGameOverAreEachFelt) {
    returningPlayer();
    playTwoRuns();
    EXPECT_EQ(motors.count(HapticPattern::Bomb), 1);
    EXPECT_EQ(motors.count(HapticPattern::Torus), 1);
    EXPECT_EQ(motors.count(HapticPattern::Death), 1);
    ASSERT_GE(motors.count(HapticPattern::Damage), 1) << "the ball was hurt";
    // As often as the hurt sound: never two within its interval.
    const float interval = game::ActionFeedback::current->HurtInterval;
    double last = -1e9;
    for (const auto& f : motors.felt) {
        if (f.pattern != HapticPattern::Damage) continue;
        EXPECT_GE(f.at - last, interval - 1e-6);
        last = f.at;
    }
    // Game over comes last, after the last hurt.
    EXPECT_EQ(motors.felt.back().pattern, HapticPattern::Death);
    // Every pattern is short and within the motors' range.
    for (HapticPattern p : {HapticPattern::Damage, HapticPattern::Bomb, HapticPattern::Torus, HapticPattern::Death}) {
        const engine::HapticPulse pulse = engine::hapticPulse(p);
        EXPECT_GT(pulse.strength, 0.0f);
        EXPECT_LE(pulse.strength, 1.0f);
        EXPECT_GT(pulse.milliseconds, 0);
        EXPECT_LE(pulse.milliseconds, 500) << engine::hapticPatternName(p);
    }
}

TEST_F(HapticsTest, TheSwitchInThePauseMenusSettingsSilencesEveryPatternAndIsKept) {
    returningPlayer();
    load(0);
    tapUi("Hud/Start/StartButton");
    pressBack();
    tapUi("Menus/Pause/Panel1/Settings");
    ASSERT_TRUE(active("Menus/Settings"));
    EXPECT_EQ(text("Menus/Settings/Vibration/Label"), "VIBRATION: ON");
    tapUi("Menus/Settings/Vibration");
    EXPECT_EQ(text("Menus/Settings/Vibration/Label"), "VIBRATION: OFF");
    EXPECT_EQ(storedInt(keys::kVibrationOn), 0);
    tapUi("Menus/Settings/Confirm");
    tapUi("Menus/Pause/Panel1/Resume");

    motors.felt.clear();
    playTwoRuns();  // a new load: the switch is read from the store
    EXPECT_TRUE(motors.felt.empty()) << motors.felt.size() << " patterns with vibration off";

    // On again from the first-start settings' own switch, in another language.
    engine().prefs().setString(keys::kSelectedLanguageType, "German");
    engine().prefs().setInt(keys::kIsOnStartQualityIntData, 1);
    load(0);
    ASSERT_TRUE(active("Menus/Settings"));
    EXPECT_EQ(text("Menus/Settings/Vibration/Label"), "VIBRATION: AUS");
    tapUi("Menus/Settings/Vibration");
    EXPECT_EQ(text("Menus/Settings/Vibration/Label"), "VIBRATION: AN");
    EXPECT_EQ(storedInt(keys::kVibrationOn), 1);
}

}  // namespace
