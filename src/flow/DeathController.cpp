#include "flow/DeathController.h"

#include <string_view>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "core/StoredValue.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "flow/LanguageController.h"
#include "flow/PauseController.h"
#include "flow/StatisticsCounter.h"
#include "flow/TutorialController.h"
#include "platform/EngineCalls.h"
#include "platform/anim/Animator.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "player/HealthController.h"
#include "player/PlayerStats.h"

namespace game {

TA_REGISTER_COMPONENT(DeathController);

DeathController* Gf::death() { return Gf::master ? Gf::master->deathController.get() : nullptr; }

bool Gf::runIsOver() {
    const DeathController* d = death();
    return d && d->Canvas && d->Canvas->activeSelf();
}

namespace {
constexpr double kLayoutSettleSeconds = 2.0;  // [s] real time before the death panel's layout is frozen
constexpr double kFirstPageSeconds = 1.0;     // [s] real time the first death page shows
constexpr double kFreezeAfterScoreSeconds = 2.0;  // [s] real time from the score page to the frozen game
constexpr int32_t kBombButtonsFromRound = 5;  // a run started below this Round hides both bomb buttons

// The score labels per language, each followed by its number. An Arabic label reads first from the
// right, and the UI puts the number on its left, as the text is ordered for drawing.
struct ScoreLabels {
    std::string_view language;
    std::string_view current;
    std::string_view highest;
    std::string_view start;  // the start screen's line, before the first death of the scene
};
constexpr ScoreLabels kScoreLabels[] = {
    {"English", "Current Score: ", "Highest score: ", "High Score: "},
    {"Arabic", "الدرجة الحالية: ", "أعلى درجة: ", "أعلى درجة: "},
    {"France", "Score actuel: ", "Score élevé: ", "Meilleur score : "},
    {"German", "Aktuelle Punkte: ", "Höchste Punktzahl: ", "Bestwert: "},
    {"Spain", "Puntuación actual: ", "Puntuación más alta: ", "Récord: "},
    {"Italy", "Punteggio attuale: ", "Punteggio più alto: ", "Record: "},
    {"Japan", "現在のスコア: ", "最高得点: ", "ハイスコア: "},
};

std::string labelled(std::string_view label, int32_t value) { return std::string(label) + std::to_string(value); }

void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->setActive(active);
}

template <class T>
T* fromRegistry(engine::Ref<T> Gf::*field) {
    return Gf::master ? (Gf::master.get()->*field).get() : nullptr;
}
}  // namespace

void DeathController::describe(engine::FieldVisitor& v) {
    v.field("isDead", isDead);
    v.field("Score", Score);
    v.field("HighScore", HighScore);
    v.field("DestroyCubesByBombPoint", DestroyCubesByBombPoint);
    v.field("GetFreeCoinsValue", GetFreeCoinsValue);
    v.field("GetFreeCoinsResetValue", GetFreeCoinsResetValue);
    v.field("ScoreText", ScoreText);
    v.field("HighScoreText", HighScoreText);
    v.field("HighScoreText2", HighScoreText2);
    v.field("CoinsText", CoinsText);
    v.field("PlayerDamageText", PlayerDamageText);
    v.field("NextPlayerDamageText", NextPlayerDamageText);
    v.field("Vlg", Vlg);
    v.field("Canvas", Canvas);
    v.field("Panel0", Panel0);
    v.field("Panel1", Panel1);
    v.field("Panel2", Panel2);
    v.field("Panel2Animator", Panel2Animator);
    v.field("GetFreeCoinsGo", GetFreeCoinsGo);
    v.op("Play", [this] { Play(); });
    v.op("Pause", [this] { Pause(); });
    v.op("UpdateTexts", [this] { UpdateTexts(); });
    v.op("Restart", [this] { Restart(); });
}

int32_t DeathController::coins() const {
    PlayerStats* stats = fromRegistry(&Gf::playerStats);
    return stats ? stats->Coins : 0;
}

void DeathController::onFirstFrame() {
    HighScore = storedCount(prefkeys::kHighScore, HighScore);
    // A run counter: NaN or an infinity would never count back to the offer.
    GetFreeCoinsValue = storedFloatIn(prefkeys::kGetFreeCoinsValue, GetFreeCoinsValue, 0.0f, kStoredAmountMax);
    labelStartHighScore();
    setText(CoinsText, std::to_string(coins()));
    setActive(GetFreeCoinsGo, GetFreeCoinsValue == 0.0f);
    startSequence(StartIE());
}

engine::Sequence DeathController::StartIE() {
    co_await engine::waitRealSeconds(kLayoutSettleSeconds);
    // The entries keep the places the layout gave them; later changes to them no longer shuffle the panel.
    if (Vlg) Vlg->setEnabled(false);
}

void DeathController::Play() {
    setActive(Canvas, false);
    setActive(Panel0, false);
    setActive(Panel1, true);
    setActive(Panel2, false);

    DifficultyController* difficulty = fromRegistry(&Gf::difficultyController);
    PlayerStats* stats = fromRegistry(&Gf::playerStats);
    {
        // A run start counts itself twice (the runs statistic and the free-coins counter): both or neither.
        engine::PrefStore::Group group(engine::prefs());
        GetFreeCoinsValue += 1.0f;
        if (StatisticsCounter* statistics = fromRegistry(&Gf::statisticsCounter)) {
            statistics->ensureLoaded();
            statistics->PlayTimes += 1;
            statistics->Save();
        }
        if (GetFreeCoinsValue > GetFreeCoinsResetValue) GetFreeCoinsValue = 0.0f;
        engine::prefs().setFloat(prefkeys::kGetFreeCoinsValue, GetFreeCoinsValue);
    }
    if (difficulty && stats && difficulty->Round < kBombButtonsFromRound) {
        setActive(stats->BombButton, false);
        setActive(stats->BombButton2, false);
    }

    if (PauseController* pause = fromRegistry(&Gf::pauseController)) pause->isOnGame = true;

    // A pending tutorial runs first and starts the run again at its end; the banner comes with the waves.
    TutorialController* tutorial = fromRegistry(&Gf::tutorialController);
    if (tutorial && tutorial->isEnabled != 0) {
        tutorial->Pause();
    } else {
        if (auto* spawner = Gf2::spawner()) spawner->setEnabled(true);
        Gf::requestBanner();
    }

    if (stats) stats->UpdateTexts();
}

void DeathController::Pause() {
    if (advanced_) return;
    isDead = true;
    // A death is one save: the runs-lost statistic, the balance and the high score together.
    engine::PrefStore::Group group(engine::prefs());
    if (StatisticsCounter* statistics = fromRegistry(&Gf::statisticsCounter)) {
        statistics->ensureLoaded();
        statistics->Loses += 1;
        statistics->Save();
    }
    setActive(Canvas, true);
    keepRunResult();
    startSequence(Pause2());
}

void DeathController::Advance() {
    if (advanced_ || isDead) return;
    advanced_ = true;
    engine::PrefStore::Group group(engine::prefs());
    keepRunResult();
    // As during the tutorial: the back key leaves the way to the next arena alone.
    if (PauseController* pause = fromRegistry(&Gf::pauseController)) pause->isPaused = true;
}

// The end of a run's score, at a death or an advance.
void DeathController::keepRunResult() {
    // Equal is not better: only a strictly higher score replaces the high score.
    if (Score > HighScore) {
        HighScore = Score;
        setText(CoinsText, std::to_string(coins()));
        UpdateTexts();
        startSequence(ReportScore());
    } else {
        UpdateTexts();
    }
    engine::PrefStore& store = engine::prefs();
    // Without the stats there is no balance to write, and a 0 would replace the saved coins.
    if (PlayerStats* stats = fromRegistry(&Gf::playerStats)) store.setInt(prefkeys::kCoins, atMostCeiling(stats->Coins));
    store.setInt(prefkeys::kHighScore, atMostCeiling(HighScore));
}

engine::Sequence DeathController::Pause2() {
    setActive(Panel1, true);
    setActive(Panel2, false);
    co_await engine::waitRealSeconds(kFirstPageSeconds);
    setActive(Panel1, false);
    setActive(Panel2, true);
    if (HealthController* health = fromRegistry(&Gf::healthController)) setActive(health->Canvas, false);
    co_await engine::waitRealSeconds(kFreezeAfterScoreSeconds);
    engine::setTimeScale(0.0f);
}

bool DeathController::scoreLabels(const std::string& language, int32_t score, int32_t highScore,
                                  std::string& scoreLabel, std::string& highScoreLabel) {
    const std::string_view name = language.empty() ? std::string_view("English") : std::string_view(language);
    for (const ScoreLabels& row : kScoreLabels) {
        if (row.language != name) continue;
        scoreLabel = labelled(row.current, score);
        highScoreLabel = labelled(row.highest, highScore);
        return true;
    }
    return false;
}

void DeathController::onFrame() {
    const LanguageController* languages = Gf2::language();
    if (!isDead && languages && languages->LanguageType != startLabelLanguage_) labelStartHighScore();
    // The death panel's balance follows every change while it is up: free coins, the test-ads switch's
    // coins, whatever pays after the death.
    if (isDead && CoinsText && coins() != panelCoins_) {
        panelCoins_ = coins();
        CoinsText->text = std::to_string(panelCoins_);
    }
}

// In the language shown; a name that is none of the seven reads as English, as the score labels do not.
void DeathController::labelStartHighScore() {
    const LanguageController* languages = Gf2::language();
    startLabelLanguage_ = languages ? languages->LanguageType : std::string();
    const ScoreLabels* row = &kScoreLabels[0];
    for (const ScoreLabels& r : kScoreLabels)
        if (r.language == startLabelLanguage_) row = &r;
    setText(HighScoreText2, labelled(row->start, HighScore));
}

void DeathController::UpdateTexts() {
    std::string language;
    if (Gf2::master && Gf2::master->languageController) language = Gf2::master->languageController->LanguageType;
    std::string scoreLabel, highScoreLabel;
    if (!scoreLabels(language, Score, HighScore, scoreLabel, highScoreLabel)) return;
    setText(ScoreText, scoreLabel);
    setText(HighScoreText, highScoreLabel);
    setText(HighScoreText2, highScoreLabel);
}

void DeathController::Restart() {
    // The time scale outlives the scene: without this the new run would start frozen.
    engine::setTimeScale(1.0f);
    engine::loadScene(engine::activeSceneName());
}

}  // namespace game
