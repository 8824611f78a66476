// The local game service: a stand-in for the phone's service that runs inside the game. It asks the
// player to sign in with a small prompt of its own (or answers by itself in runs without a player),
// keeps scores and achievements in its own SQLite file and shows the best scores on its leaderboard screen.
// Made by the program (or a test) with settings from the build, and installed with installGameService.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gameservice/GameService.h"
#include "platform/scene/Ref.h"

namespace engine {

class GameObject;

// What the service's own screens say; a phone's service speaks the phone's language, so the program
// hands it the texts of the language the player chose (English unless told otherwise).
struct GameServiceTexts {
    std::string signInQuestion = "Sign in to the game service?";
    std::string signIn = "Sign in";
    std::string cancel = "Cancel";
    std::string bestScores = "Best scores";
    std::string noScores = "No scores yet";
    std::string close = "Close";
};

struct LocalGameServiceConfig {
    std::string databasePath;     // the service's own file; "" keeps everything in memory
    bool showPrompt = true;       // true: a sign-in prompt on screen waits for the player
    bool autoSignIn = false;      // without the prompt: true signs in, false cancels
    bool reportsSucceed = true;   // false: every score and achievement report answers failure
    int32_t leaderboardRows = 10; // best scores on the leaderboard screen, 1..100
    // Asked each time a screen opens; none keeps the English texts.
    std::function<GameServiceTexts()> texts;
};

class LocalGameService final : public GameService {
public:
    explicit LocalGameService(LocalGameServiceConfig config);
    ~LocalGameService() override;
    LocalGameService(const LocalGameService&) = delete;
    LocalGameService& operator=(const LocalGameService&) = delete;

    void activate(bool debugLog) override;
    void signIn(SignInInteractivity interactivity, std::function<void(SignInStatus)> done) override;
    void authenticate(std::function<void(bool)> done) override;
    void showLeaderboard(const std::string& leaderboardId) override;
    void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) override;
    void reportProgress(const std::string& achievementId, double percent, std::function<void(bool)> done) override;

    // A run that turns out to have no window answers by itself from then on.
    void setPromptMode(bool showPrompt, bool autoSignIn) {
        config_.showPrompt = showPrompt;
        config_.autoSignIn = autoSignIn;
    }

    // What the service holds, for its screens, the tools and tests.
    bool signedIn() const { return signedIn_; }
    std::vector<int64_t> bestScores(const std::string& leaderboardId) const;
    double achievementPercent(const std::string& achievementId) const;  // 0 when never reported
    // The scene objects of the open screens, or nullptr.
    GameObject* prompt() const;
    GameObject* leaderboardScreen() const;
    int32_t promptsShown() const { return promptsShown_; }

private:
    void ask(std::function<void(bool)> answered);
    void answer(bool signIn);
    void closeLeaderboard();
    int64_t stateValue(const char* key) const;
    void setStateValue(const char* key, int64_t value);
    void debug(const std::string& line) const;

    LocalGameServiceConfig config_;
    void* db_ = nullptr;  // sqlite3*
    bool debugLog_ = false;
    bool signedIn_ = false;
    bool prompted_ = false;  // the prompt of a "once" sign-in has been shown on this install
    int32_t promptsShown_ = 0;
    std::function<void(bool)> pendingAnswer_;
    Ref<GameObject> prompt_;
    Ref<GameObject> leaderboard_;
};

}  // namespace engine
