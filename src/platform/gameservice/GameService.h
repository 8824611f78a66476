// The game-service client the game talks to: sign-in, the leaderboard screen, score reports and
// achievement progress. Every answer arrives later, on the game thread between frames, never inside the call.
// The program installs the local service (LocalGameService) and the record ids from the settings;
// tests install doubles; the registry, the death panel and the stats call gameService().
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

enum class SignInStatus {
    Success,
    UiSignInRequired,
    DeveloperError,
    NetworkError,
    InternalError,
    Canceled,
    AlreadyInProgress,
    Failed,
    NotAuthenticated,
};

// Whether the client may show its own sign-in prompt during a sign-in.
enum class SignInInteractivity { NoPrompt, CanPromptOnce, CanPromptAlways };

const char* signInStatusName(SignInStatus status);

// The ids of the service's records, settings supplied with the build.
struct GameServiceIds {
    std::string leaderboard;
    std::string achievement;
};

class GameService {
public:
    virtual ~GameService() = default;
    virtual void activate(bool debugLog) = 0;
    virtual void signIn(SignInInteractivity interactivity, std::function<void(SignInStatus)> done) = 0;
    virtual void authenticate(std::function<void(bool)> done) = 0;
    virtual void showLeaderboard(const std::string& leaderboardId) = 0;
    virtual void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) = 0;
    virtual void reportProgress(const std::string& achievementId, double percent, std::function<void(bool)> done) = 0;
};

// The installed client; without one, sign-in answers Failed and reports answer false (at the next frame).
GameService& gameService();
// Installs a client (nullptr restores the absent one). The caller keeps it alive while installed.
void installGameService(GameService* client);

void setGameServiceIds(GameServiceIds ids);
const GameServiceIds& gameServiceIds();

}  // namespace engine
