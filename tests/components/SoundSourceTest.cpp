// What a sound source records for the audio output: plays, stops and the playing state over real time.
#include <gtest/gtest.h>

#include "ComponentFixture.h"
#include "platform/audio/SoundSource.h"

namespace {

using SoundSourceTest = components_test::ComponentTest;

// "Hit" is silent until played, "Music" loops from creation, and "Off" asks to play on creation
// but starts inactive.
constexpr const char* kScene = R"(
  {"id": 1, "name": "Hit", "components": [{"type": "SoundSource", "fields": {"clip": "hit", "length": 0.5}}]},
  {"id": 2, "name": "Music", "components": [{"type": "SoundSource", "fields": {"clip": "music", "loop": true, "playOnCreate": true}}]},
  {"id": 3, "name": "Off", "active": false, "components": [{"type": "SoundSource", "fields": {"clip": "click", "playOnCreate": true}}]})";

// Frames last 1/60 s, so the checks at 27 and 33 frames fall 0.05 s either side of Hit's 0.5 s
// length.
TEST_F(SoundSourceTest, PlaysLastTheirLengthAndStopsAreCountedOnlyWhenTheyCutASoundShort) {
    load(kScene);
    auto& hit = component<engine::SoundSource>("Hit");
    EXPECT_FALSE(hit.isPlaying());
    hit.play();
    EXPECT_TRUE(hit.isPlaying());
    EXPECT_EQ(hit.playCount(), 1);
    frames(27);  // 0.45 s
    EXPECT_TRUE(hit.isPlaying());
    frames(6);  // 0.55 s
    EXPECT_FALSE(hit.isPlaying());
    EXPECT_EQ(hit.stopCount(), 0) << "running out is not a stop";

    // The restart comes 3 frames in. After 27 more, 30 frames (0.5 s) have passed since the first
    // play, but only 0.45 s since the restart, so a sound still running proves the length began
    // again. A restart counts as a play, not as a stop.
    hit.play();
    frames(3);
    hit.play();  // restarts: a full length from here
    frames(27);
    EXPECT_TRUE(hit.isPlaying());
    EXPECT_EQ(hit.playCount(), 3);
    hit.stop();
    EXPECT_FALSE(hit.isPlaying());
    // Stopping a silent source is not counted, so stopCount stays at 1.
    hit.stop();
    EXPECT_EQ(hit.stopCount(), 1);

    hit.play();
    object("Hit").setActive(false);
    EXPECT_FALSE(hit.isPlaying());
    EXPECT_EQ(hit.stopCount(), 2) << "switching off cuts the sound";
    hit.play();
    EXPECT_EQ(hit.playCount(), 4) << "a switched-off source does not play";
}

TEST_F(SoundSourceTest, LoopsPlayOnCreateAndSoundsRunOnRealTimeWhilePaused) {
    load(kScene);
    auto& music = component<engine::SoundSource>("Music");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.playCount(), 1);
    frames(120);
    EXPECT_TRUE(music.isPlaying()) << "a loop outlasts its length";

    auto& off = component<engine::SoundSource>("Off");
    EXPECT_EQ(off.playCount(), 0);
    object("Off").setActive(true);
    EXPECT_EQ(off.playCount(), 1) << "playOnCreate waits for the first switch-on";
    object("Off").setActive(false);
    object("Off").setActive(true);
    EXPECT_EQ(off.playCount(), 1) << "and plays only that once";

    // Game time stands still from here, yet 33 frames still add 0.55 s of real time, enough to end
    // the 0.5 s sound.
    eng->clock().timeScale = 0;
    auto& hit = component<engine::SoundSource>("Hit");
    hit.play();
    frames(33);
    EXPECT_FALSE(hit.isPlaying());
}

}  // namespace
