// Test doubles of the web and game-service clients: the web double holds every download open until
// the test finishes it, in any order; the game-service double records every call and answers as told.
// Installed by the online test fixtures for the length of one test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/gameservice/GameService.h"
#include "platform/web/Web.h"

namespace onlinetest {

class FakeWeb final : public engine::Web {
public:
    struct Call {
        std::string url;
        std::shared_ptr<engine::WebText> text;
    };
    std::vector<Call> calls;
    std::vector<std::string> opened;

    std::shared_ptr<const engine::WebText> download(const std::string& url) override {
        calls.push_back({url, std::make_shared<engine::WebText>()});
        return calls.back().text;
    }
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return engine::isWebAddress(url);
    }
    // What the drain does for a real download.
    void finish(size_t call, std::string body) {
        calls.at(call).text->body = std::move(body);
        calls.at(call).text->finished = true;
    }
    size_t unfinished() const {
        size_t n = 0;
        for (const Call& c : calls) n += c.text->finished ? 0 : 1;
        return n;
    }
};

class FakeGameService final : public engine::GameService {
public:
    engine::SignInStatus signInAnswer = engine::SignInStatus::Success;
    bool authenticateAnswer = true;
    bool reportAnswer = true;

    int activations = 0;
    std::vector<engine::SignInInteractivity> signIns;
    int authentications = 0;
    std::vector<std::string> leaderboardsShown;
    std::vector<std::pair<int64_t, std::string>> scores;
    std::vector<std::pair<std::string, double>> progress;

    void activate(bool) override { ++activations; }
    void signIn(engine::SignInInteractivity how, std::function<void(engine::SignInStatus)> done) override {
        signIns.push_back(how);
        later([done, s = signInAnswer] { done(s); });
    }
    void authenticate(std::function<void(bool)> done) override {
        ++authentications;
        later([done, ok = authenticateAnswer] { done(ok); });
    }
    void showLeaderboard(const std::string& id) override { leaderboardsShown.push_back(id); }
    void reportScore(int64_t score, const std::string& id, std::function<void(bool)> done) override {
        scores.emplace_back(score, id);
        later([done, ok = reportAnswer] {
            if (done) done(ok);
        });
    }
    void reportProgress(const std::string& id, double percent, std::function<void(bool)> done) override {
        progress.emplace_back(id, percent);
        later([done, ok = reportAnswer] {
            if (done) done(ok);
        });
    }

private:
    // Like the real clients: answers come between frames, not inside the call.
    static void later(std::function<void()> report) { engine::Engine::current()->post(std::move(report)); }
};

}  // namespace onlinetest
