// The app lifecycle through the real desktop loop: the platform's background events (a phone's home key,
// SDL's will- and did-enter-background; a minimised window) pushed into SDL's queue pause the run with
// its pause menu as the back key does, put what the store holds on disk, hold the sound and stop the
// frames; when the game comes back it shows the paused run, and nothing ran in between.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>

#include "WindowedGame.h"
#include "core/Gf.h"
#include "flow/PauseController.h"
#include "platform/store/PrefStore.h"

namespace {

struct Trip {
    const char* what;
    std::vector<phone_test::WindowEvent> away;  // what the platform sends on leaving
    std::vector<phone_test::WindowEvent> back;  // and on coming back
    bool sleeps;  // false: it is back within the same pump of the queue
};

using phone_test::WindowEvent;
const Trip kTrips[] = {
    {"the phone's home key", {{SDL_APP_WILLENTERBACKGROUND, 0}, {SDL_APP_DIDENTERBACKGROUND, 0}},
     {{SDL_APP_WILLENTERFOREGROUND, 0}, {SDL_APP_DIDENTERFOREGROUND, 0}}, true},
    {"a minimised window", {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED}}, {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED}}, true},
    {"a glance away and back at once", {{SDL_APP_WILLENTERBACKGROUND, 0}, {SDL_APP_DIDENTERBACKGROUND, 0}},
     {{SDL_APP_DIDENTERFOREGROUND, 0}}, false},
};

// The stored int of a key as the file on disk has it (-1: not there), read beside the game's own store.
int storedInt(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

class Lifecycle : public ::testing::TestWithParam<Trip> {
protected:
    void SetUp() override {
        std::string why;
        if (!game_.open(1280, 720, std::nullopt, why)) GTEST_SKIP() << "no offscreen GL window: " << why;
    }
    phone_test::WindowedGame game_;
};

TEST_P(Lifecycle, GoingAwayPausesTheRunSavesAndStopsUntilItComesBackPaused) {
    const Trip& trip = GetParam();
    game_.startRun();
    game::PauseController* pause = game::Gf::master ? game::Gf::master->pauseController.get() : nullptr;
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->isOnGame) << "a run is on";
    ASSERT_FALSE(pause->isPaused);
    ASSERT_FALSE(game_.scene().find("Menus/Pause")->activeInHierarchy());
    // Something only the game's memory and the store's queue have yet.
    game_.engine().prefs().setInt("lifecycle_probe", 41);
    const std::string dbFile = game_.engine().prefs().filePath();

    struct Seen {
        std::atomic<bool> slept{false};
        int64_t framesAsleep = -1, framesLater = -1;
        bool soundHeld = false, pausedAsleep = false;
        int storedAsleep = -1;
    } seen;
    std::thread platform;
    for (const WindowEvent& e : trip.away) phone_test::WindowedGame::push(e);
    if (trip.sleeps) {
        // The system's side: waits for the game to sleep, looks at it while it does, then brings it back.
        platform = std::thread([&] {
            for (int i = 0; i < 20000 && !game_.desktop().inBackground(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seen.slept = game_.desktop().inBackground();
            seen.framesAsleep = game_.desktop().framesRun();
            seen.soundHeld = game_.desktop().soundPaused();
            seen.pausedAsleep = pause->isPaused;
            seen.storedAsleep = storedInt(dbFile, "lifecycle_probe");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            seen.framesLater = game_.desktop().framesRun();
            for (const WindowEvent& e : trip.back) phone_test::WindowedGame::push(e);
        });
    } else {
        for (const WindowEvent& e : trip.back) phone_test::WindowedGame::push(e);
    }
    const int64_t before = game_.desktop().framesRun();
    const double gameTime = game_.engine().clock().gameTime;
    game_.frames(3);
    if (platform.joinable()) platform.join();

    if (trip.sleeps) {
        EXPECT_TRUE(seen.slept) << "the loop slept in the background";
        EXPECT_EQ(seen.framesAsleep, before) << "no frame ran in the background";
        EXPECT_EQ(seen.framesLater, seen.framesAsleep);
        EXPECT_TRUE(seen.soundHeld) << "the sound stopped";
        EXPECT_TRUE(seen.pausedAsleep) << "paused before it slept";
        EXPECT_EQ(seen.storedAsleep, 41) << "the store was on disk before it slept";
    } else {
        EXPECT_EQ(storedInt(dbFile, "lifecycle_probe"), 41) << "the store went to disk on the way";
    }
    EXPECT_FALSE(game_.desktop().soundPaused()) << "the sound goes on when it is back";
    EXPECT_EQ(game_.desktop().framesRun(), before + 3) << "the frames go on when it is back";
    // Back: the paused run, with its pause menu, and no game time passed.
    EXPECT_TRUE(pause->isPaused);
    EXPECT_TRUE(game_.scene().find("Menus/Pause")->activeInHierarchy()) << "the pause menu shows";
    EXPECT_EQ(game_.engine().clock().timeScale, 0.0f);
    EXPECT_EQ(game_.engine().clock().gameTime, gameTime) << "the game stood still";
    // The menu takes the player back into the run as after the back key.
    game_.clickOn("Menus/Pause/Panel1/Resume");
    EXPECT_FALSE(pause->isPaused);
    EXPECT_EQ(game_.engine().clock().timeScale, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Trips, Lifecycle, ::testing::ValuesIn(kTrips), [](const auto& test) {
    std::string name;
    for (const char* c = test.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// The start screen has no run to pause: a trip away leaves it as it is, with no pause menu over it.
TEST(LifecycleOutsideARun, TheStartScreenStaysAsItIs) {
    phone_test::WindowedGame game;
    std::string why;
    if (!game.open(1280, 720, std::nullopt, why)) GTEST_SKIP() << "no offscreen GL window: " << why;
    game.frames(10);
    game::PauseController* pause = game::Gf::master->pauseController.get();
    auto away = [&] {
        for (Uint32 t : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_DIDENTERFOREGROUND})
            phone_test::WindowedGame::push({t, 0});
        game.frames(2);
    };
    away();
    EXPECT_FALSE(pause->isOnGame);
    EXPECT_FALSE(game.scene().find("Menus/Pause")->activeInHierarchy()) << "no pause menu over the start screen";
    EXPECT_EQ(game.engine().clock().timeScale, 1.0f);
}

}  // namespace
