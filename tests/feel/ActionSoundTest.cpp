// Every action of the player and the game is heard: the shipped arenas play through the real sound output
// on SDL's disk driver, which records what the mixer makes, while the test presses, taps and waits as a
// player would. Each action must be followed by its own sound within 100 ms of the output stream, after a
// quiet moment; the music switch leaves the effects alone, and the sound switch silences everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "enemies/EnemyController.h"
#include "flow/StatisticsCounter.h"
#include "menus/MenusFixture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "support/TempDir.h"
#include "torus/PefectTorus.h"
#include "support/RealTime.h"

namespace {

namespace keys = game::prefkeys;

constexpr double kOnsetLimit = 0.100 * testsupport::kRealTimeAllowance;  // [s] from the action to its sound in the output stream
constexpr int kLoud = 900;             // a sample above this (of 32767) is a sound
constexpr int kQuiet = 300;            // the moment before an action stays below this

class ActionSoundTest : public menustest::MenusFixture {
protected:
    struct Row {
        std::string action;
        int64_t at;          // sample frame of the output stream when the action was made
        std::string source;  // the feedback source that must have a voice right after; "" for any sound
        bool voiced;
        bool quietBefore;  // the game's own events may follow others closely
    };

    void startAudio() {
        recording = dir.path() + "/out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        audio.start(engine().prefs());
        ASSERT_EQ(audio.driverName(), "disk");
        engine().addSystem(&audio);
        paceFrom = std::chrono::steady_clock::now();
        paceBase = clock().realTime;
    }
    void TearDown() override {
        stopAudio();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void stopAudio() {
        if (!audioOn) return;
        engine().removeSystem(&audio);
        audio.shutdown();
        audioOn = false;
    }

    // Frames at the pace of the wall clock, so sounds last as long in the output as in the game.
    void runPaced(double seconds) {
        const double until = clock().realTime + seconds - 1e-6;
        while (clock().realTime < until) pacedFrame();
    }
    void pacedFrame() {
        runFrames(1);
        std::this_thread::sleep_until(paceFrom + std::chrono::duration<double>(clock().realTime - paceBase));
    }
    // The fixture's presses and taps run a few frames at once; the pace catches up after.
    void repace() {
        paceFrom = std::chrono::steady_clock::now();
        paceBase = clock().realTime;
    }

    // The feedback answers in the frame it sees the change, which may be the next one.
    bool voiced(const std::string& source) {
        if (source.empty()) return true;
        auto* s = component<engine::SoundSource>(source);
        for (int frame = 0; s && frame < 2; ++frame) {
            if (audio.voiceOf(*s) >= 0) return true;
            runFrames(1);
        }
        return s && audio.voiceOf(*s) >= 0;
    }

    // A quiet moment, then the action; its row keeps where in the stream it happened.
    void act(const std::string& action, const std::string& source, const std::function<void()>& doIt,
             bool quietBefore = true) {
        runPaced(quietBefore ? 0.7 : 0.3);
        const int64_t at = audio.mixedFrames();
        doIt();
        rows.push_back({action, at, source, voiced(source), quietBefore});
        repace();
    }
    // The game's own events: frames at the pace until the event, the row at the frame it came in.
    void waitFor(const std::string& action, const std::string& source, const std::function<bool()>& happened,
                 double maxSeconds, bool quietBefore = true) {
        if (quietBefore) runPaced(0.3);
        const double until = clock().realTime + maxSeconds;
        while (clock().realTime < until) {
            const int64_t at = audio.mixedFrames();
            pacedFrame();
            if (happened()) {
                rows.push_back({action, at, source, voiced(source), quietBefore});
                return;
            }
        }
        ADD_FAILURE() << action << " did not happen within " << maxSeconds << " s";
    }

    // A live cube drawn in the open (no control over it) that one tap does not kill.
    game::EnemyController* tappableCube() {
        if (!game::Gf::master) return nullptr;
        for (const auto& ref : game::Gf::master->Enemies) {
            game::EnemyController* cube = ref.get();
            if (!cube || cube->Health <= static_cast<float>(playerStats().PlayerDamage)) continue;
            engine::Vec2 screen;
            const engine::Vec3 middle = cube->transform().position() + engine::Vec3{0, 0.5f, 0};
            if (!input().worldToScreen(scene(), middle, screen) || input().uiElementAt(scene(), screen)) continue;
            return cube;
        }
        return nullptr;
    }

    // The left channel of the recording, as 16-bit samples (the output runs 16-bit stereo).
    std::vector<int16_t> recorded() {
        stopAudio();
        std::ifstream in(recording, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> left(bytes.size() / 4);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[i * 4]) | (static_cast<uint8_t>(bytes[i * 4 + 1]) << 8));
        return left;
    }
    static int peak(const std::vector<int16_t>& x, int64_t from, int64_t to) {
        int top = 0;
        for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, static_cast<int64_t>(x.size())); ++i)
            top = std::max(top, std::abs(static_cast<int>(x[static_cast<size_t>(i)])));
        return top;
    }

    void checkRows() {
        const int rate = audio.sampleRate();
        ASSERT_GT(rate, 0);
        const std::vector<int16_t> x = recorded();
        for (const Row& r : rows) {
            SCOPED_TRACE(r.action);
            EXPECT_TRUE(r.voiced) << r.source << " did not sound";
            if (r.quietBefore) {
                EXPECT_LT(peak(x, r.at - rate / 8, r.at), kQuiet) << "not quiet before the action";
            }
            int64_t onset = -1;
            for (int64_t i = r.at; i < static_cast<int64_t>(x.size()) && onset < 0; ++i)
                if (std::abs(static_cast<int>(x[static_cast<size_t>(i)])) > kLoud) onset = i;
            ASSERT_GE(onset, 0) << "no sound after the action";
            EXPECT_LT(static_cast<double>(onset - r.at) / rate, kOnsetLimit) << "the sound came late";
        }
    }

    testing_support::TempDir dir;
    std::string recording;
    engine::AudioSystem audio;
    bool audioOn = true;
    std::chrono::steady_clock::time_point paceFrom;
    double paceBase = 0;
    std::vector<Row> rows;
};

const std::string kSounds = "Feedback/Sounds/";

TEST_F(ActionSoundTest, EveryActionOfARunIsHeardWithinATenthOfASecond) {
    returningPlayer();
    engine().prefs().setInt(keys::kMusicOn, 0);  // the effects alone, so each one can be found
    engine().prefs().setInt(keys::kCoins, 400);
    load(0);
    startAudio();

    act("a button", kSounds + "Click", [&] { tapUi("Hud/Start/Upgrades"); });
    act("a purchase", kSounds + "Purchase", [&] { tapUi("Shop/UpgradePanel/Box/Health/Buy"); });
    act("closing a panel", kSounds + "Click", [&] { tapUi("Shop/UpgradePanel/Box/Close"); });
    act("opening the remove-ads panel", kSounds + "Click", [&] { tapUi("Hud/Start/RemoveAds"); });
    act("a refused purchase", kSounds + "Refuse", [&] { tapUi("RemoveAdsPanel/Canvas/Panel/Buy1"); });
    act("closing it", kSounds + "Click", [&] { tapUi("RemoveAdsPanel/Canvas/Panel/Close"); });
    runPaced(1.5);
    act("the start", kSounds + "Click", [&] { tapUi("Hud/Start/StartButton"); });

    game::EnemyController* cube = nullptr;
    for (int i = 0; i < 600 && !(cube = tappableCube()); ++i) pacedFrame();
    ASSERT_NE(cube, nullptr) << "no cube came to tap";
    engine::Ref<game::EnemyController> target(cube);
    // The first cubes are still on their way to the ball: no attack sounds yet.
    act("a tap that hurts a cube", kSounds + "Tap", [&] { tapOn(*target); },
        false);
    act("the tap that kills it", "", [&] {
        while (target && target->Health > 0) tapOn(*target);
    }, false);

    act("a coin collected", "Shop/Coins/Tick", [&] {
        engine::GameObject* coin = engine::instantiate(game::Gf::master->SpownObjects.at(1),
                                                       game::Gf2::master->Player->transform().position() + engine::Vec3{3, -0.5f, 0},
                                                       engine::Quat{});
        ASSERT_NE(coin, nullptr);
        runFrames(1);
        tapOn(*coin);
    }, false);
    runPaced(1.2);  // the count runs out
    act("the torus bought and fired", kSounds + "TorusFire", [&] {
        tapUi("Hud/InRun/RightButtons/Torus1");
        runFrames(2);
    }, false);
    waitFor("the torus going out", kSounds + "TorusEnd", [] { return !game::Gf2::master->pefectTorus->isActive; }, 30,
            false);
    act("the pause", kSounds + "PauseSound", [&] { pressBack(); }, false);
    // Paused, the cubes stand still and the arena falls quiet.
    act("resuming", kSounds + "Click", [&] { tapUi("Menus/Pause/Panel1/Resume"); });
    runPaced(0.3);
    checkRows();
}

TEST_F(ActionSoundTest, TheBallHurtAndGameOverAreHeard) {
    returningPlayer();
    engine().prefs().setInt(keys::kMusicOn, 0);
    engine().prefs().setFloat(keys::kMaxStartHealth, 4);
    load(0);
    startAudio();
    act("the start", kSounds + "Click", [&] { tapUi("Hud/Start/StartButton"); });
    const float full = health().Health;
    waitFor("the ball hurt", kSounds + "Hurt", [&] { return health().Health < full; }, 40);
    // The attacks go on to the end, so no quiet comes before it.
    waitFor("game over", kSounds + "GameOver", [&] { return active("Hud/Death"); }, 40, false);
    runPaced(0.3);
    checkRows();
}

TEST_F(ActionSoundTest, TheBombAndANewArenaAreHeard) {
    returningPlayer();
    engine().prefs().setInt(keys::kMusicOn, 0);
    engine().prefs().setInt(keys::kCoins, 400);
    engine().prefs().setInt(keys::kPlayerDamage, 20);  // strong: the run starts where bombs are sold
    engine().prefs().setFloat(keys::kMaxStartHealth, 100);
    load(0);
    startAudio();
    act("the start", kSounds + "Click", [&] { tapUi("Hud/Start/StartButton"); });
    ASSERT_TRUE(active("Hud/InRun/BombButton"));
    act("the bomb", kSounds + "Bomb", [&] { tapUi("Hud/InRun/BombButton"); });
    runPaced(1.5);
    // The load itself is no part of the wait: the new arena greets the player on its first frame.
    ASSERT_TRUE(loadScene(1));
    repace();
    const int64_t at = audio.mixedFrames();
    runFrames(1);
    rows.push_back({"a new arena", at, kSounds + "ArenaChange", voiced(kSounds + "ArenaChange"), false});
    runPaced(0.3);
    checkRows();
}

// The first start shows the settings canvas, with the two switches under the quality choice.
TEST_F(ActionSoundTest, TheMusicSwitchLeavesTheEffectsAndTheSoundSwitchSilencesAllAndBothAreKept) {
    load(0);
    ASSERT_TRUE(active("Menus/Settings"));
    EXPECT_EQ(text("Menus/Settings/Sound/Label"), "SOUND: ON");
    EXPECT_EQ(text("Menus/Settings/Music/Label"), "MUSIC: ON");
    startAudio();
    runPaced(0.6);
    const int64_t musicFrom = audio.mixedFrames();
    runPaced(1.0);
    const int64_t musicTo = audio.mixedFrames();
    tapUi("Menus/Settings/Music");
    repace();
    EXPECT_EQ(storedInt(keys::kMusicOn), 0);
    EXPECT_EQ(text("Menus/Settings/Music/Label"), "MUSIC: OFF");
    runPaced(0.4);  // the click dies away
    const int64_t quietFrom = audio.mixedFrames();
    runPaced(1.0);
    const int64_t quietTo = audio.mixedFrames();
    tapUi("Menus/Settings/Sound");  // off, and its own click with it
    repace();
    runPaced(0.3);
    const int64_t clickAt = audio.mixedFrames();
    tapUi("Menus/Settings/Sound");  // on again: with the music off, the click alone sounds
    repace();
    runPaced(0.5);
    tapUi("Menus/Settings/Sound");
    repace();
    EXPECT_EQ(storedInt(keys::kSoundOn), 0);
    EXPECT_EQ(text("Menus/Settings/Sound/Label"), "SOUND: OFF");
    const int64_t silentFrom = audio.mixedFrames();
    tapUi("Menus/Settings/Music");  // music back on, but the sound switch is off
    repace();
    runPaced(1.0);
    const int64_t silentTo = audio.mixedFrames();

    const int rate = audio.sampleRate();
    const std::vector<int16_t> x = recorded();
    EXPECT_GT(peak(x, musicFrom, musicTo), kLoud) << "the music plays";
    EXPECT_LT(peak(x, quietFrom, quietTo), kQuiet) << "music off: the arena is quiet";
    EXPECT_GT(peak(x, clickAt, clickAt + rate / 5), kLoud) << "music off: a click still sounds";
    EXPECT_LT(peak(x, silentFrom, silentTo), 40) << "sound off: nothing at all, music or clicks";

    // Kept: the next start reads both switches, in the stored language.
    engine().prefs().setString(keys::kSelectedLanguageType, "German");
    ASSERT_TRUE(loadScene(0));
    runFrames(2);
    setActive("Menus/Settings", true);
    runFrames(1);
    EXPECT_EQ(text("Menus/Settings/Sound/Label"), "TON: AUS");
    EXPECT_EQ(text("Menus/Settings/Music/Label"), "MUSIK: AN");
}

}  // namespace

