/*
 * Keeps the one game-service client the rest of the program reaches, with the record ids beside
 * it. gameService() chooses at each call between the installed pointer and a built-in client that
 * refuses sign-ins and reports, so callers get a usable reference even before an install. The
 * built-in client sends its refusals through Engine::post instead of calling back directly.
 */
#include "platform/gameservice/GameService.h"

#include "platform/Engine.h"

namespace engine {

namespace {

// Without a service nobody signs in and nothing is reported; the answers still come between frames.
class AbsentGameService final : public GameService {
public:
    void activate(bool) override {}
    void signIn(SignInInteractivity, std::function<void(SignInStatus)> done) override {
        later([done = std::move(done)] {
            if (done) done(SignInStatus::Failed);
        });
    }
    void authenticate(std::function<void(bool)> done) override { answer(std::move(done)); }
    void showLeaderboard(const std::string&) override {}
    void reportScore(int64_t, const std::string&, std::function<void(bool)> done) override { answer(std::move(done)); }
    void reportProgress(const std::string&, double, std::function<void(bool)> done) override {
        answer(std::move(done));
    }

private:
    // With no current engine the report is dropped, so done is never called.
    static void later(std::function<void()> report) {
        if (Engine* e = Engine::current()) e->post(std::move(report));
    }
    static void answer(std::function<void(bool)> done) {
        later([done = std::move(done)] {
            if (done) done(false);
        });
    }
};

AbsentGameService absent;
// Not owned: installing another client or nullptr swaps the pointer and deletes nothing.
GameService* installed = nullptr;
GameServiceIds ids;

}  // namespace

const char* signInStatusName(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success: return "Success";
        case SignInStatus::UiSignInRequired: return "UiSignInRequired";
        case SignInStatus::DeveloperError: return "DeveloperError";
        case SignInStatus::NetworkError: return "NetworkError";
        case SignInStatus::InternalError: return "InternalError";
        case SignInStatus::Canceled: return "Canceled";
        case SignInStatus::AlreadyInProgress: return "AlreadyInProgress";
        case SignInStatus::Failed: return "Failed";
        case SignInStatus::NotAuthenticated: return "NotAuthenticated";
    }
    // Reached only by a value outside the enumerators, such as a cast 99.
    return "Failed";
}

GameService& gameService() { return installed ? *installed : absent; }
void installGameService(GameService* client) { installed = client; }
void setGameServiceIds(GameServiceIds newIds) { ids = std::move(newIds); }
// A reference kept by the caller shows the ids of later setGameServiceIds calls too.
const GameServiceIds& gameServiceIds() { return ids; }

}  // namespace engine
