// The run's beginning and end: the start control starts a run here, the player's death ends it with the
// death panel (a first page, then the score page), the score and high score are kept and saved, and a
// restart reloads the scene. Whether the death panel is up is the game-wide sign that the run is over.
// It also decides, once per scene load, whether the free-coins offer shows.
// One per scene, reached as Gf::master->deathController; the start and restart controls are bound to
// Play() and Restart(), the health check calls Pause(), cube deaths add to Score.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/GameObject.h"

namespace engine {
class Text;
class VerticalLayoutGroup;
class Animator;
}  // namespace engine

namespace game {

class DeathController : public engine::Behaviour {
public:
    bool isDead = false;                 // set at death; a new run reloads the scene
    int32_t Score = 0;                   // points of this run, never saved
    int32_t HighScore = 0;               // best score, loaded on the first frame, saved at death
    int32_t DestroyCubesByBombPoint = 50;  // points for each cube destroyed while a bomb is active
    float GetFreeCoinsValue = 0.0f;      // run counter of the free-coins offer; the offer shows at 0
    float GetFreeCoinsResetValue = 2.0f; // the counter wraps to 0 once it is above this
    engine::Ref<engine::Text> ScoreText;
    engine::Ref<engine::Text> HighScoreText;
    engine::Ref<engine::Text> HighScoreText2;  // also on the start screen: set on the first frame and at death
    engine::Ref<engine::Text> CoinsText;
    engine::Ref<engine::Text> PlayerDamageText;
    engine::Ref<engine::Text> NextPlayerDamageText;
    engine::Ref<engine::VerticalLayoutGroup> Vlg;  // the death panel's entries; switched off after 2 s
    engine::Ref<engine::GameObject> Canvas;   // the death panel; active = the run is over
    engine::Ref<engine::GameObject> Panel0;   // the start panel
    engine::Ref<engine::GameObject> Panel1;   // first page of the death panel, for 1 s
    engine::Ref<engine::GameObject> Panel2;   // the score page, from 1 s after death on
    engine::Ref<engine::Animator> Panel2Animator;  // plays the score page's "Death Panel 2" state
    engine::Ref<engine::GameObject> GetFreeCoinsGo;  // the free-coins offer

    void describe(engine::FieldVisitor& v) override;
    void onFirstFrame() override;
    // Keeps the start screen's high-score line in the language shown, also after a language button.
    void onFrame() override;

    // Starts a run.
    void Play();
    // A cube's death adds its points to this run's score.
    void scoreKill(int32_t points) { Score += points; }
    // The death of the run (the name is historical: it ends the run, it does not pause it).
    void Pause();
    // Writes the score and high-score labels in the current language.
    void UpdateTexts();
    // Starts a new run by loading the current scene again.
    void Restart();
    // Sends HighScore to the game service's leaderboard a second later, if signed in by then
    // (services/GameServices.cpp).
    engine::Sequence ReportScore();

    // The labels UpdateTexts() writes for a language; false for a name it does not know, which leaves
    // the labels as they are. The empty name reads as English.
    static bool scoreLabels(const std::string& language, int32_t score, int32_t highScore, std::string& scoreLabel,
                            std::string& highScoreLabel);

private:
    void labelStartHighScore();
    std::string startLabelLanguage_;  // the language the start screen's high-score line was written in
    engine::Sequence StartIE();
    engine::Sequence Pause2();
    int32_t coins() const;
};

}  // namespace game
