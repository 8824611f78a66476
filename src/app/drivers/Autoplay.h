// The autoplay player (--autoplay): plays the game the way a person with a phone would, only through
// the input system: it presses the start control, taps the cubes where they are on the screen, steers
// the ball away from cubes with the stick axes, presses restart after a death, and answers every screen
// put on top of the game (a sign-in prompt, a leaderboard) with its back-key button, as the back key
// would, so that a windowed run never waits on a question. The same seed gives the same play.
// The headless runner adds one to the Engine for --autoplay; it reads the scene after every frame and
// queues its touches and axes for the next frame's input step.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/math/Math.h"
#include "platform/random/Random.h"
#include "platform/scene/Ref.h"

namespace engine {
class BackKeyButton;
class Button;
class Object;
class GameObject;
class InputSystem;
}  // namespace engine

namespace game {
class PlayerStats;
}  // namespace game

namespace app {

class Autoplay : public engine::EngineSystem {
public:
    // How a person plays, in simulated real time.
    static constexpr double kTapInterval = 0.16;        // [s] between two taps at cubes, plus up to kTapJitter
    static constexpr double kTapJitter = 0.06;          // [s]
    static constexpr float kTapScatter = 6.0f;          // [px] a finger lands up to this far from the aim
    static constexpr double kReactionSeconds = 0.6;     // [s] before pressing a control that just showed
    static constexpr float kDangerRadius = 4.0f;        // [m] cubes nearer than this push the ball away
    static constexpr float kArenaComfortRadius = 9.0f;  // [m] beyond this from the start spot it heads back
    // Now and then attention lapses: no taps and hands off the stick for a moment, as a person looks away.
    static constexpr float kLapseEveryMin = 10.0f;      // [s] of play between lapses, drawn in [min, max]
    static constexpr float kLapseEveryMax = 25.0f;
    static constexpr float kLapseMin = 3.0f;           // [s] length of a lapse, drawn in [min, max]
    static constexpr float kLapseMax = 7.0f;

    Autoplay(engine::InputSystem& input, uint64_t seed);

    void lateFrame(engine::Scene& scene) override;
    void sceneUnloading(engine::Scene& scene) override;

    // Counted from what it did.
    int64_t taps() const { return taps_; }
    int64_t startPresses() const { return startPresses_; }
    int64_t restartPresses() const { return restartPresses_; }
    int64_t languageChanges() const { return languageChanges_; }
    int64_t freeCoinsPresses() const { return freeCoinsPresses_; }
    int64_t promptAnswers() const { return promptAnswers_; }

    static constexpr double kFreeCoinsRetrySeconds = 4.0;  // [s] between presses of an offer whose ad has not come
    static constexpr int kFreeCoinsTries = 3;              // presses of one offer before the autoplay moves on

private:
    // Answers the topmost screen on top of the game (one with a back-key button) once it has been seen
    // for the reaction time; true while one is up, so nothing under it is pressed.
    bool answerScreens(engine::Scene& scene, double now);
    // Gathers the scene's buttons and screens again when objects came or went, or every kButtonsRescan.
    void rescan(engine::Scene& scene, double now);
    // Whether a finger at the button's centre reaches it, and where that is on the screen.
    bool reaches(engine::Scene& scene, engine::Button& button, engine::Vec2& at);
    // Closes a full-screen ad once it may close, and takes the free-coins offer; true while busy with them.
    bool watchAds(engine::Scene& scene, double now);
    // Presses a control the way a finger does: down and up at its centre. False when something else
    // covers that point.
    bool press(engine::Scene& scene, engine::Button& button);
    // Whether the control is up for a press now, waiting the reaction time after it first shows.
    bool ready(engine::Button* button, engine::Ref<engine::Button>& seen, double& seenAt, double now);
    // A scene change is under way that will load the next arena without a restart.
    bool changeUnderWay(engine::Scene& scene);
    void tapCubes(engine::Scene& scene, engine::GameObject& player, double now);
    void steer(engine::Scene& scene, engine::GameObject& player);
    void setStick(engine::Vec2 stick);
    engine::Vec2 toWindow(engine::Vec2 screenPoint) const;

    // The active, pressable button bound to this operation of a T, if the scene shows one; the first in
    // scene order, as a finger would find it.
    template <class T>
    engine::Button* control(engine::Scene& scene, std::string_view op) {
        return boundControl(scene, op, [](const engine::Object* target) { return dynamic_cast<const T*>(target) != nullptr; });
    }
    engine::Button* boundControl(engine::Scene& scene, std::string_view op, bool (*targetIs)(const engine::Object*));

    // Spending and collecting (AutoplayEconomy.cpp).
    // The active, pressable button bound to this operation of the player's stats, if any.
    engine::Button* statsControl(engine::Scene& scene, std::string_view op);
    // On the start screen: opens the upgrade panel, buys what the coins reach, closes it. True while
    // it is busy there, so the start control waits.
    bool shopBetweenRuns(engine::Scene& scene, double now);
    // During a run: a bomb when the arena is crowded, the long ring when cubes come near (the short one
    // in a tight spot), keeping what the next upgrades cost unless a hostile ring closes in.
    void spendInRun(engine::Scene& scene, engine::GameObject& player, double now);
    // The purse holds every next upgrade on sale and the run is on the first side: this run has
    // earned what it was for, and the ball is left to the cubes so that the shop comes.
    bool cashingIn() const;
    // Coins the run keeps in the purse: on the first side, the whole way to the dark-cubes side;
    // elsewhere the next upgrade of each kind.
    static int32_t firstSideReserve(const game::PlayerStats& stats);
    // The nearest pickup on the screen within reach, to tap before any cube.
    bool aimPickup(engine::Scene& scene, engine::GameObject& player, engine::Vec2& aim);
    // Where the side wants the ball: towards a charging pad, away from hostile rings.
    engine::Vec3 sidePull(engine::Scene& scene, engine::GameObject& player);
    engine::GameObject* nearestPad(engine::Scene& scene, engine::Vec3 from);

    // Menus, settings, languages and the tutorial (AutoplayMenus.cpp).
    // The first-start settings, a language now and then before a run, and the tutorial's steps. True
    // while it is busy with them, so nothing else plays this frame.
    bool menus(engine::Scene& scene, double now);
    // Step 1: taps the tutorial cube until it breaks, then the tutorial first-aid kit. Step 2: one drag.
    bool playTutorial(engine::Scene& scene, double now);
    // Taps the screen where a world point is; false when it is off screen or under the interface.
    bool tapAt(engine::Scene& scene, engine::Vec3 world);

    engine::InputSystem& input_;
    engine::Random random_;
    int32_t nextFinger_ = 100;  // finger ids of its own, so they never meet a finger of the desktop
    double nextTapAt_ = 0;
    double lapseAt_ = -1;     // when the next lapse begins; < 0 until play is first seen
    double lapseUntil_ = 0;
    engine::Ref<engine::Button> startSeen_;
    double startSeenAt_ = 0;
    engine::Ref<engine::Button> restartSeen_;
    double restartSeenAt_ = 0;
    engine::Ref<engine::GameObject> player_;
    engine::Vec3 home_{};  // where the figure stood when it was first seen, or after a jump across the map
    engine::Vec3 lastPlayer_{};
    double lastPlayerAt_ = 0;
    engine::Vec3 velocity_{};  // [m/s] of the figure, from the last two frames it was seen in
    engine::Vec2 stick_{};
    int64_t taps_ = 0;
    int64_t startPresses_ = 0;
    int64_t restartPresses_ = 0;
    // Every button of the scene in scene order, gathered again when objects come or go and every
    // kButtonsRescan seconds: looking through all objects for them each frame cost more than the game.
    static constexpr double kButtonsRescan = 0.5;  // [s] of real time
    std::vector<engine::Ref<engine::Button>> buttons_;
    std::vector<engine::Ref<engine::BackKeyButton>> screens_;  // gathered with the buttons
    engine::Ref<engine::Button> screenAnswerSeen_;
    double screenAnswerSeenAt_ = 0;
    int64_t promptAnswers_ = 0;
    struct Candidate {
        float distance;
        engine::Vec2 screen;
    };
    std::vector<Candidate> candidates_;  // tapCubes' cubes on the screen, kept to reuse the storage
    const engine::Scene* buttonsScene_ = nullptr;
    int64_t buttonsSceneLoads_ = -1;
    size_t buttonsObjectCount_ = 0;
    uint64_t buttonsSerial_ = 0;  // the newest object the lists have looked at
    double buttonsAt_ = -1;
    double nextShopPressAt_ = 0;
    double nextSpendAt_ = 0;
    engine::Ref<engine::Button> adCloseSeen_;
    double adCloseSeenAt_ = 0;
    engine::Ref<engine::Button> freeCoinsSeen_;
    double freeCoinsSeenAt_ = 0;
    double nextFreeCoinsPressAt_ = 0;
    int64_t freeCoinsPresses_ = 0;
    int freeCoinsTries_ = 0;  // in this scene
    engine::Ref<engine::Button> settingsSeen_;
    engine::Ref<engine::Button> resumeSeen_;
    double resumeSeenAt_ = 0;
    double settingsSeenAt_ = 0;
    int64_t languageDecidedAtStart_ = -1;  // the start press count when the language was last thought about
    int64_t languageChanges_ = 0;
    int dragStage_ = 0;                    // 0 none, 1 finger down, 2 moved
    engine::Vec2 dragAt_{};
    int32_t dragFinger_ = 0;
    double nextTutorialTapAt_ = 0;
};

}  // namespace app
