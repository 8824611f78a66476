/*
 * Plays the part of a game service on the machine itself: the sign-in state, scores and
 * achievement progress live in an SQLite database, and the prompt and the leaderboard are screens
 * built in the current scene. A sign-in goes from signIn() to ask(), which shows the question or
 * takes the answer from the configuration, and ends in answer(), which saves a yes and calls back.
 * Reports are written at once, but their results, like the sign-in's, go through post() and arrive
 * later. Reports and the leaderboard screen need a signed-in player.
 */
#include "platform/gameservice/LocalGameService.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/BackKeyButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiKitBuild.h"
#include "platform/ui/UiRect.h"

namespace engine {

namespace {

constexpr int32_t kScreenSortOrder = 1000;  // above every canvas of the game's scenes
constexpr Vec2 kButton{380, 112};          // [reference px]

sqlite3* asDb(void* p) { return static_cast<sqlite3*>(p); }

// Hands the callback to the engine's queue, so a caller is never called back from inside its own
// request. Without a current engine the report is dropped and the callback does not run.
void post(std::function<void()> report) {
    if (Engine* e = Engine::current()) e->post(std::move(report));
}

}  // namespace

LocalGameService::LocalGameService(LocalGameServiceConfig config) : config_(std::move(config)) {
    // The value becomes the LIMIT of the score query, where SQLite reads a negative number as no
    // limit. 0 becomes 1 and 250 becomes 100.
    config_.leaderboardRows = std::clamp(config_.leaderboardRows, 1, 100);
    const std::string path = config_.databasePath.empty() ? ":memory:" : config_.databasePath;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // The message belongs to the handle, so it is read before the close. SQLite usually
        // returns a handle even when opening fails, and that handle has to be closed too.
        log::error("game service: cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory") +
                   "; scores last only for this run");
        sqlite3_close(db);
        db = nullptr;
        sqlite3_open(":memory:", &db);
    }
    db_ = db;
    // One transaction: on a first start the three tables cost one sync of the file, not three.
    const char* schema =
        "BEGIN;"
        "CREATE TABLE IF NOT EXISTS state (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS scores (leaderboard TEXT NOT NULL, score INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, percent REAL NOT NULL);"
        "COMMIT;";
    char* err = nullptr;
    if (db && sqlite3_exec(db, schema, nullptr, nullptr, &err) != SQLITE_OK) {
        log::error(std::string("game service: ") + (err ? err : "cannot set up its file") + "; starting afresh in memory");
        sqlite3_free(err);
        // Closing also rolls back a transaction that the failed schema left open. The tables are
        // then made again in an empty memory database, so the rest of the class works the same
        // way, without lasting storage.
        sqlite3_close(db);
        db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
        db_ = db;
    }
    // Read only now because stateValue() goes through db_. A missing key reads as 0, so a new
    // database starts signed out and not yet prompted.
    signedIn_ = stateValue("signed_in") != 0;
    prompted_ = stateValue("prompted") != 0;
}

LocalGameService::~LocalGameService() { sqlite3_close(asDb(db_)); }

// Silent until activate() has been called with debugLog true.
void LocalGameService::debug(const std::string& line) const {
    if (debugLog_) log::info("game service: " + line);
}

// Gives 0 both for a key that was never stored and for a query that fails, so callers cannot tell
// these from a stored 0.
int64_t LocalGameService::stateValue(const char* key) const {
    sqlite3_stmt* st = nullptr;
    int64_t value = 0;
    if (sqlite3_prepare_v2(asDb(db_), "SELECT value FROM state WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the key must outlive the
        // statement; the callers pass literals. Parameters count from 1, result columns from 0.
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return value;
}

void LocalGameService::setStateValue(const char* key, int64_t value) {
    sqlite3_stmt* st = nullptr;
    // The key is the primary key, so saving again replaces the row instead of adding a second one.
    if (sqlite3_prepare_v2(asDb(db_), "INSERT OR REPLACE INTO state (key, value) VALUES (?, ?)", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, value);
        if (sqlite3_step(st) != SQLITE_DONE) log::warning(std::string("game service: cannot save ") + key);
    }
    sqlite3_finalize(st);
}

void LocalGameService::activate(bool debugLog) {
    debugLog_ = debugLog;
    debug("activated");
}

void LocalGameService::signIn(SignInInteractivity interactivity, std::function<void(SignInStatus)> done) {
    // Every outcome below leaves through this wrapper, which puts off the callback and accepts an
    // empty one.
    auto reply = [done = std::move(done)](SignInStatus s) {
        post([done, s] {
            if (done) done(s);
        });
    };
    if (signedIn_) {
        debug("signed in (remembered)");
        reply(SignInStatus::Success);
        return;
    }
    // A second request while the question is on screen must not reach ask(), which would overwrite
    // the first caller's pending answer.
    if (pendingAnswer_ && prompt_) {
        reply(SignInStatus::AlreadyInProgress);
        return;
    }
    // NoPrompt never asks, CanPromptOnce asks only if no earlier run or call has, and
    // CanPromptAlways asks again even after a refusal.
    const bool mayPrompt = interactivity == SignInInteractivity::CanPromptAlways ||
                           (interactivity == SignInInteractivity::CanPromptOnce && !prompted_);
    if (!mayPrompt) {
        debug("sign-in needs the prompt, which was shown before");
        reply(SignInStatus::Canceled);
        return;
    }
    // Saved before the answer is known, so a prompt left open when the game quits still uses up
    // the one that CanPromptOnce allows.
    if (!prompted_) {
        prompted_ = true;
        setStateValue("prompted", 1);
    }
    ask([reply](bool yes) { reply(yes ? SignInStatus::Success : SignInStatus::Canceled); });
}

void LocalGameService::authenticate(std::function<void(bool)> done) {
    // Only Success counts as true: a cancelled sign-in and one already in progress both report
    // false. No further post is needed, as signIn() has already put the answer off.
    signIn(SignInInteractivity::CanPromptAlways, [done = std::move(done)](SignInStatus s) {
        if (done) done(s == SignInStatus::Success);
    });
}

void LocalGameService::ask(std::function<void(bool)> answered) {
    ++promptsShown_;
    // Stored before anything else because answer() takes the callback from here, and it may be
    // called a few lines below without any panel.
    pendingAnswer_ = std::move(answered);
    Engine* e = Engine::current();
    Scene* scene = e ? e->scene() : nullptr;
    // With the prompt switched off, or no scene to build it in, the configured answer stands in
    // for the player's.
    if (!config_.showPrompt || !scene) {
        answer(config_.autoSignIn);
        return;
    }
    // The texts are fetched at each showing rather than kept, and default ones serve when no
    // source is configured.
    const GameServiceTexts say = config_.texts ? config_.texts() : GameServiceTexts{};
    GameObject* panel = nullptr;
    GameObject* root =
        uikit::makeScreen(*scene, "GameServicePrompt", kScreenSortOrder, uikit::kBackdrop, {1000, 520}, panel);
    uikit::addIcon(*scene, *panel, "trophy", {0, 160}, 110);
    GameObject* title = scene->createObject("Title", panel);
    uikit::addRect(*title, {0, 30}, {900, 130});
    uikit::addLabel(*scene, *title, say.signInQuestion, uikit::kBodySize, uikit::kText, true);
    // The listeners capture this, so the client has to outlive the panel.
    uikit::addButton(*scene, *panel, "SignIn", say.signIn, {-210, -160}, kButton, uikit::kButtonSize, uikit::kConfirm)
        ->addListener([this] { answer(true); });
    Button* cancel = uikit::addButton(*scene, *panel, "Cancel", say.cancel, {210, -160}, kButton, uikit::kButtonSize,
                                      uikit::kNeutral);
    cancel->addListener([this] { answer(false); });
    root->addComponent<BackKeyButton>()->button = cancel;  // back cancels, as on the phone
    scene->activate(*root);
    prompt_ = root;
}

// The single end of a question, from either button or from the configuration. A no changes nothing
// in the database; a yes is stored only when the player was not signed in already.
void LocalGameService::answer(bool yes) {
    if (prompt_) destroy(prompt_.get());
    prompt_ = nullptr;
    if (yes && !signedIn_) {
        signedIn_ = true;
        setStateValue("signed_in", 1);
    }
    debug(yes ? "signed in" : "sign-in cancelled");
    // Moved out and cleared before the call, so a callback that starts another sign-in can store
    // its own without it being wiped afterwards.
    std::function<void(bool)> answered = std::move(pendingAnswer_);
    pendingAnswer_ = nullptr;
    if (answered) answered(yes);
}

// Highest first, at most leaderboardRows of them. Equal scores each keep a row, and an unknown
// leaderboard or a failed query gives an empty list.
std::vector<int64_t> LocalGameService::bestScores(const std::string& leaderboardId) const {
    std::vector<int64_t> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(asDb(db_), "SELECT score FROM scores WHERE leaderboard = ? ORDER BY score DESC LIMIT ?", -1,
                           &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, leaderboardId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, config_.leaderboardRows);
        while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
    }
    sqlite3_finalize(st);
    return out;
}

// An achievement never reported gives 0, the same as one reported at 0 percent.
double LocalGameService::achievementPercent(const std::string& achievementId) const {
    sqlite3_stmt* st = nullptr;
    double value = 0;
    if (sqlite3_prepare_v2(asDb(db_), "SELECT percent FROM achievements WHERE id = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, achievementId.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_double(st, 0);
    }
    sqlite3_finalize(st);
    return value;
}

GameObject* LocalGameService::prompt() const {
    return prompt_.get();
}
GameObject* LocalGameService::leaderboardScreen() const {
    return leaderboard_.get();
}

void LocalGameService::showLeaderboard(const std::string& leaderboardId) {
    Engine* e = Engine::current();
    Scene* scene = e ? e->scene() : nullptr;
    // The last test keeps a repeated request from stacking a second screen on the open one.
    if (!signedIn_ || !scene || leaderboard_) return;
    // Read once for this showing: a score reported while the screen is open appears the next time
    // it is opened.
    const std::vector<int64_t> scores = bestScores(leaderboardId);
    const GameServiceTexts say = config_.texts ? config_.texts() : GameServiceTexts{};
    GameObject* panel = nullptr;
    GameObject* root =
        uikit::makeScreen(*scene, "GameServiceLeaderboard", kScreenSortOrder, uikit::kBackdrop, {900, 980}, panel);
    GameObject* title = scene->createObject("Title", panel);
    uikit::addRect(*title, {0, 400}, {640, 110});
    uikit::addTitle(*scene, *title, say.bestScores, uikit::kTitleSize);
    uikit::addIcon(*scene, *panel, "trophy", {-360, 400}, 84);
    uikit::addIcon(*scene, *panel, "trophy", {360, 400}, 84);
    GameObject* list = scene->createObject("Scores", panel);
    uikit::addRect(*list, {0, 20}, {780, 620});
    if (scores.empty()) uikit::addLabel(*scene, *list, say.noScores, uikit::kBodySize, uikit::kMutedText);
    // One line per score, as many as fit the list: the place in a disc (gold, silver, bronze for
    // the first three), the score to the right.
    const float step = std::min(70.0f, 620.0f / static_cast<float>(std::max<size_t>(scores.size(), 1)));
    for (size_t i = 0; i < scores.size(); ++i) {
        GameObject* row = scene->createObject("Row" + std::to_string(i + 1), list);
        // Rows hang from the top middle of the list, each centred half a step into its slot. Ten
        // scores give a step of 62, with centres at -31, -93 and so on to -589; up to eight scores
        // keep the full 70.
        UiRect* r = uikit::addRect(*row, {0, -step * (static_cast<float>(i) + 0.5f)}, {780, step - 8});
        r->anchorMin = r->anchorMax = {0.5f, 1};
        auto* image = row->addComponent<Image>();
        image->sprite = "pill";
        image->color = uikit::kRow;
        image->raycastTarget = false;
        const Color place = i == 0 ? uikit::kGold : i == 1 ? uikit::kSilver : i == 2 ? uikit::kBronze : uikit::kRow;
        // The disc is a little smaller than the row, which is step - 8 high: at a step of 62 the
        // row is 54 and the disc 48.
        const float disc = step - 14;
        GameObject* rank = scene->createObject("Place", row);
        UiRect* rr = uikit::addRect(*rank, {disc * 0.5f + 10, 0}, {disc, disc});
        rr->anchorMin = rr->anchorMax = {0, 0.5f};
        auto* badge = rank->addComponent<Image>();
        badge->sprite = "circle";
        badge->color = place;
        badge->raycastTarget = false;
        uikit::addLabel(*scene, *rank, std::to_string(i + 1), static_cast<int32_t>(disc * 0.62f),
                        i < 3 ? Color{0.12f, 0.08f, 0.04f, 1} : uikit::kText, true);
        GameObject* value = scene->createObject("Score", row);
        UiRect* vr = uikit::addRect(*value, {-40, 0}, {-140, 0});
        vr->anchorMin = {0, 0};
        vr->anchorMax = {1, 1};
        uikit::addLabel(*scene, *value, std::to_string(scores[i]), static_cast<int32_t>(std::min(44.0f, step * 0.62f)),
                        i == 0 ? uikit::kTitle : uikit::kText, true, "right");
    }
    Button* close =
        uikit::addButton(*scene, *panel, "Close", say.close, {0, -390}, kButton, uikit::kButtonSize, uikit::kNeutral);
    close->addListener([this] { closeLeaderboard(); });
    root->addComponent<BackKeyButton>()->button = close;
    scene->activate(*root);
    leaderboard_ = root;
    debug("leaderboard " + leaderboardId + " shown");
}

// Clearing the reference lets showLeaderboard() open the screen again. Calling this with no screen
// open does nothing.
void LocalGameService::closeLeaderboard() {
    if (leaderboard_) destroy(leaderboard_.get());
    leaderboard_ = nullptr;
}

// Adds a row for each report rather than keeping a best one; bestScores() does the ranking. A
// signed-out player, an empty id or reportsSucceed being off refuses the score before the database
// is touched, and done still hears false.
void LocalGameService::reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
    bool ok = signedIn_ && config_.reportsSucceed && !leaderboardId.empty();
    if (ok) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(asDb(db_), "INSERT INTO scores (leaderboard, score) VALUES (?, ?)", -1, &st, nullptr) ==
             SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(st, 1, leaderboardId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, score);
            ok = sqlite3_step(st) == SQLITE_DONE;
        }
        sqlite3_finalize(st);
    }
    debug("score " + std::to_string(score) + (ok ? " posted" : " refused"));
    post([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

void LocalGameService::reportProgress(const std::string& achievementId, double percent, std::function<void(bool)> done) {
    // Both ends of 0 to 100 are accepted. NaN fails the comparisons and is refused.
    bool ok = signedIn_ && config_.reportsSucceed && !achievementId.empty() && percent >= 0 && percent <= 100;
    if (ok) {
        sqlite3_stmt* st = nullptr;
        // Progress never goes down: with 40 stored, a report of 25 leaves 40 and still counts as a
        // success, while 60 replaces it.
        ok = sqlite3_prepare_v2(asDb(db_),
                                "INSERT INTO achievements (id, percent) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET "
                                "percent = max(percent, excluded.percent)",
                                -1, &st, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_text(st, 1, achievementId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 2, percent);
            ok = sqlite3_step(st) == SQLITE_DONE;
        }
        sqlite3_finalize(st);
    }
    debug("achievement " + achievementId + (ok ? " reported" : " refused"));
    post([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

}  // namespace engine
