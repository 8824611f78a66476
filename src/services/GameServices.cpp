#include "services/GameServices.h"

#include "core/Gf.h"
#include "core/PrefKeys.h"
#include "flow/DeathController.h"
#include "platform/gameservice/GameService.h"
#include "platform/log/Log.h"
#include "platform/EngineCalls.h"
#include "platform/store/PrefStore.h"
#include "player/PlayerStats.h"

namespace game {

namespace {
bool signedIn() { return Gf::master && Gf::master->isConnectedToGooglePlayServices; }

// A report the service refused is kept in the store, so that neither the end of the scene nor a restart
// loses it, and goes out again at the next chance: the next successful sign-in, or the next report the
// service takes. The leaderboard keeps a player's best, so of several refused scores only the best waits.
void keepScore(int32_t score) {
    engine::PrefStore& store = engine::prefs();
    if (score > store.getInt(prefkeys::kUnsentHighScore, -1)) store.setInt(prefkeys::kUnsentHighScore, score);
}
void scoreTaken(int32_t score) {
    engine::PrefStore& store = engine::prefs();
    const int32_t waiting = store.getInt(prefkeys::kUnsentHighScore, -1);
    if (waiting >= 0 && waiting <= score) store.setInt(prefkeys::kUnsentHighScore, -1);
}
void keepAchievement() { engine::prefs().setInt(prefkeys::kUnsentAchievement, 1); }
void achievementTaken() {
    if (engine::prefs().getInt(prefkeys::kUnsentAchievement, 0) != 0) engine::prefs().setInt(prefkeys::kUnsentAchievement, 0);
}

// At most one resend of each kind is on its way: a second chance before the answer sends nothing more.
bool scoreResending = false;
bool achievementResending = false;

void sendUnsentReports() {
    engine::PrefStore& store = engine::prefs();
    if (const int32_t score = store.getInt(prefkeys::kUnsentHighScore, -1); score >= 0 && !scoreResending) {
        scoreResending = true;
        engine::log::info("Sending the high score " + std::to_string(score) + " kept from an earlier report");
        engine::gameService().reportScore(score, engine::gameServiceIds().leaderboard, [score](bool ok) {
            scoreResending = false;
            if (ok) scoreTaken(score);
        });
    }
    if (store.getInt(prefkeys::kUnsentAchievement, 0) != 0 && !achievementResending) {
        achievementResending = true;
        engine::log::info("Sending the achievement kept from an earlier report");
        engine::gameService().reportProgress(engine::gameServiceIds().achievement, kAchievementCompletePercent, [](bool ok) {
            achievementResending = false;
            if (ok) achievementTaken();
        });
    }
}
}  // namespace

// Answers arrive between frames, possibly after a scene load: each one checks that its registry still lives.
void Gf::SignInToGooglePlayServices() {
    engine::Ref<Gf> self = this;
    engine::gameService().signIn(engine::SignInInteractivity::CanPromptOnce, [self](engine::SignInStatus status) {
        if (!self) return;
        const bool ok = status == engine::SignInStatus::Success;
        self->isConnectedToGooglePlayServices = ok;
        if (self->isConnectedToGooglePlayServicesGo) self->isConnectedToGooglePlayServicesGo->setActive(ok);
        if (ok) sendUnsentReports();
    });
}

void Gf::ShowLeaderboard() {
    if (isConnectedToGooglePlayServices) engine::gameService().showLeaderboard(engine::gameServiceIds().leaderboard);
    else RecallSignInToGooglePlayServices();
}

// The indicator stays as the first sign-in left it; the player presses the leaderboard again to open it.
void Gf::RecallSignInToGooglePlayServices() {
    engine::Ref<Gf> self = this;
    engine::gameService().authenticate([self](bool ok) {
        if (!self) return;
        self->isConnectedToGooglePlayServices = ok;
        if (ok) sendUnsentReports();
    });
}

engine::Sequence DeathController::ReportScore() {
    co_await engine::waitRealSeconds(kGameServiceReportDelaySeconds);
    if (!signedIn()) co_return;
    const int32_t score = HighScore;
    engine::gameService().reportScore(static_cast<int64_t>(score), engine::gameServiceIds().leaderboard, [score](bool ok) {
        if (!ok) {
            engine::log::error("Unable to post high score");
            keepScore(score);
            return;
        }
        scoreTaken(score);
        sendUnsentReports();
    });
}

engine::Sequence PlayerStats::DarkCubesSideAchievement() {
    co_await engine::waitRealSeconds(kGameServiceReportDelaySeconds);
    if (!signedIn()) co_return;
    // The answer is not the game's business, but a refused report waits for the next chance.
    engine::gameService().reportProgress(engine::gameServiceIds().achievement, kAchievementCompletePercent, [](bool ok) {
        if (!ok) {
            keepAchievement();
            return;
        }
        achievementTaken();
        sendUnsentReports();
    });
}

}  // namespace game
