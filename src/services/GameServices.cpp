/*
 * Keeps the sign-in result in one flag on the Gf registry, which the leaderboard control and both
 * reports consult before they call the service. Sign-in answers arrive through callbacks that set
 * or clear the flag. The reports are sequences that wait first and check afterwards, so a sign-in
 * finished during the delay still counts, while a report due when signed out is dropped, not
 * queued.
 */
#include "services/GameServices.h"

#include "core/Gf.h"
#include "flow/DeathController.h"
#include "platform/gameservice/GameService.h"
#include "platform/log/Log.h"
#include "player/PlayerStats.h"

namespace game {

namespace {
bool signedIn() { return Gf::master && Gf::master->isConnectedToGooglePlayServices; }
}  // namespace

// Answers arrive between frames, possibly after a scene load: each one checks that its registry still lives.
void Gf::SignInToGooglePlayServices() {
    engine::Ref<Gf> self = this;
    engine::gameService().signIn(engine::SignInInteractivity::CanPromptOnce, [self](engine::SignInStatus status) {
        if (!self) return;
        // Any status but Success counts as signed out and switches the indicator off as well.
        const bool ok = status == engine::SignInStatus::Success;
        self->isConnectedToGooglePlayServices = ok;
        if (self->isConnectedToGooglePlayServicesGo) self->isConnectedToGooglePlayServicesGo->setActive(ok);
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
        if (self) self->isConnectedToGooglePlayServices = ok;
    });
}

engine::Sequence DeathController::ReportScore() {
    co_await engine::waitRealSeconds(kGameServiceReportDelaySeconds);
    // Looked up through Gf::master only after the wait, so a registry that went away meanwhile
    // reads as signed out.
    if (!signedIn()) co_return;
    // HighScore is read here, so the report carries the value held after the delay.
    engine::gameService().reportScore(static_cast<int64_t>(HighScore), engine::gameServiceIds().leaderboard,
                                      [](bool ok) {
                                          if (!ok) engine::log::error("Unable to post high score");
                                      });
}

engine::Sequence PlayerStats::DarkCubesSideAchievement() {
    co_await engine::waitRealSeconds(kGameServiceReportDelaySeconds);
    if (!signedIn()) co_return;
    engine::gameService().reportProgress(engine::gameServiceIds().achievement, kAchievementCompletePercent, nullptr);
}

}  // namespace game
