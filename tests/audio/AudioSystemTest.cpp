// The sound output on SDL's dummy driver: the clips it loads, the voices it starts and stops from what
// sound sources record (plays, stops, switching off, destruction, scene loads), and the master volume
// kept in the preference store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mix.h"
#include "platform/audio/SoundSource.h"
#include "platform/audio/Synth.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "support/TempDir.h"

namespace {

// Each test builds a scratch assets folder, starts an engine on it with the audio system added,
// records plays and stops on sound sources, and steps frames before checking which voices the
// audio system holds. The looping "Hum" source of the first scene sounds from load, so it is
// counted in the voice totals. Voices are read by channel, with -1 for a source that has none,
// while the running total of started voices tells a restart apart from a voice that merely plays
// on. The audio system must start before it joins the engine, and it is removed and shut down
// before that engine goes.
constexpr float kFrame = 1.0f / 60.0f;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Before SDL's audio starts: tests run on machines with and without a sound card, and never
        // make a noise.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::log::setConsoleLevel(engine::log::Level::Error);
        engine::log::clearHistory();
        assets.write("materials.json", "{}");
        // The order here gives the build indices: loadSceneNow(0) opens "s" with its hum, and
        // loadSceneNow(1) opens the empty "t".
        assets.write("scenes/build.json", R"({"scenes": ["s", "t"]})");
        assets.write("scenes/s.json", R"({"objects": [
            {"id": 1, "name": "Hum", "components": [
              {"type": "SoundSource", "fields": {"clip": "torusHum", "loop": true, "playOnCreate": true}}]}]})");
        assets.write("scenes/t.json", R"({"objects": []})");
    }
    // The order matters: the audio system leaves the engine and shuts down while the engine and
    // its preference store still exist. The null check lets this run again after a test has
    // already called it by hand.
    void TearDown() override {
        if (eng) eng->removeSystem(&audio);
        audio.shutdown();
        eng.reset();
    }

    // An empty dataDir serves the tests that keep nothing between runs. The ASSERTs end only this
    // helper, not the calling test, which carries on after a failed start. The system is added
    // before the scene loads, so it is in place when the hum's playOnCreate fires.
    void startEngine(const std::string& dataDir = "") {
        engine::EngineConfig config;
        config.assetsDir = assets.path();
        config.dataDir = dataDir;
        eng = std::make_unique<engine::Engine>(config);
        audio.start(eng->prefs());
        ASSERT_TRUE(audio.isOpen()) << "the dummy driver always opens";
        eng->addSystem(&audio);
        std::string error;
        ASSERT_TRUE(eng->loadSceneNow(0, error)) << error;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->frame(kFrame);
    }
    // A source built in code, as a behaviour would add one.
    engine::SoundSource& addSource(const std::string& name, const std::string& clip, bool loop = true) {
        engine::Scene& scene = *eng->scene();
        engine::GameObject* o = scene.createObject(name);
        auto* s = o->addComponent<engine::SoundSource>();
        s->clip = clip;
        s->loop = loop;
        // Activation comes last, so the source goes live with its clip and loop flag already set.
        scene.activate(*o);
        return *s;
    }
    // Valid only while scene "s" is loaded, as neither lookup is checked for null.
    engine::SoundSource& hum() { return *eng->scene()->find("Hum")->getComponent<engine::SoundSource>(); }

    // Declared first and so destroyed last, which keeps the folder in place for as long as the
    // engine and the audio system exist.
    testing_support::TempDir assets;
    engine::AudioSystem audio;
    std::unique_ptr<engine::Engine> eng;
};

// Made at start, or ahead on a thread of their own while the window opens (the windowed start).
TEST_F(AudioTest, LoadsEveryClipInTheDeviceFormat) {
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "synthesised ahead" : "synthesised at start");
        if (ahead) audio.prepare();
        startEngine();
        EXPECT_EQ(audio.driverName(), "dummy");
        ASSERT_GT(audio.sampleRate(), 0);
        size_t channels = 0;
        for (const engine::synth::ClipInfo& info : engine::synth::catalogue()) {
            SCOPED_TRACE(std::string(info.name));
            EXPECT_TRUE(audio.hasClip(info.name));
            const size_t samples = engine::synth::render(info.name, audio.sampleRate()).size();
            ASSERT_GT(samples, 0u);
            // Two bytes per sample and channel: 1000 samples on a stereo device make 4000 bytes,
            // and 4000 / (1000 * 2) gives 2 channels. The first clip sets the count that the later
            // ones must match.
            const size_t bytes = audio.clipBytes(info.name);
            // Whole frames of 16-bit samples on every device channel, the same channels for every clip.
            EXPECT_EQ(bytes % (samples * 2), 0u);
            EXPECT_GE(bytes, samples * 2);
            if (channels == 0) channels = bytes / (samples * 2);
            EXPECT_EQ(bytes / (samples * 2), channels);
        }
        EXPECT_FALSE(audio.hasClip("noSuchClip"));
        // Ends this pass by hand so that the next one starts with no engine and closed audio.
        TearDown();
    }
}

TEST_F(AudioTest, APlayStartsExactlyOneVoiceAndAStopOrRestartNeverLeavesASecond) {
    startEngine();
    frames(1);
    EXPECT_GE(audio.voiceOf(hum()), 0) << "playOnCreate at load";
    EXPECT_EQ(audio.voicesStarted(), 1);

    engine::SoundSource& hit = addSource("Hit", "cubeHit");
    frames(3);
    EXPECT_EQ(audio.voiceOf(hit), -1) << "nothing played yet";
    hit.play();
    hit.play();  // twice in one frame is one restart
    frames(1);
    const int channel = audio.voiceOf(hit);
    ASSERT_GE(channel, 0);
    EXPECT_NE(channel, audio.voiceOf(hum()));
    EXPECT_EQ(audio.voicesStarted(), 2);
    EXPECT_EQ(audio.playingVoices(), 2);
    frames(10);
    EXPECT_EQ(audio.voicesStarted(), 2) << "a playing source is not started again";

    // A restart counts as a newly started voice, so the total goes from 2 to 3 while the number
    // playing stays at 2.
    hit.play();
    frames(1);
    EXPECT_EQ(audio.voiceOf(hit), channel) << "a restart takes the source's own channel";
    EXPECT_EQ(audio.voicesStarted(), 3);
    EXPECT_EQ(audio.playingVoices(), 2);

    hit.stop();
    frames(1);
    EXPECT_EQ(audio.voiceOf(hit), -1);
    EXPECT_EQ(audio.playingVoices(), 1);
    EXPECT_GE(audio.voiceOf(hum()), 0) << "the other source plays on";
}

TEST_F(AudioTest, VoicesEndWithTheirSourceSwitchedOffDestroyedOrItsSceneGone) {
    startEngine();
    engine::SoundSource& a = addSource("A", "cubeDestroy");
    engine::SoundSource& b = addSource("B", "torusBreak");
    a.play();
    b.play();
    frames(1);
    // The hum, A and B.
    ASSERT_EQ(audio.playingVoices(), 3);

    a.gameObject().setActive(false);
    frames(1);
    EXPECT_EQ(audio.voiceOf(a), -1) << "switched off";
    EXPECT_EQ(audio.playingVoices(), 2);

    // The reference b is dead once the destruction is done, so the check after it counts voices
    // and doesn't ask for b's channel.
    eng->scene()->destroy(&b.gameObject());
    frames(1);
    EXPECT_EQ(audio.playingVoices(), 1) << "a destroyed source's voice stops";

    std::string error;
    ASSERT_TRUE(eng->loadSceneNow(1, error)) << error;
    // Checked before another frame runs, so the silence has to come from the load itself. The two
    // frames after it show that nothing starts again.
    EXPECT_EQ(audio.playingVoices(), 0) << "a scene load silences the old scene";
    frames(2);
    EXPECT_EQ(audio.playingVoices(), 0);
}

TEST_F(AudioTest, AOneShotEndsAfterItsSourcesLengthNotTheSamplesAndUnknownClipsStaySilent) {
    startEngine();
    // The helper loops by default; a one-shot has to pass false or it would never end by its
    // length.
    engine::SoundSource& shot = addSource("Shot", "cubeDestroy", false);
    shot.length = 0.05f;  // far shorter than the 0.8 s synthesised
    shot.play();
    frames(1);
    ASSERT_GE(audio.voiceOf(shot), 0);
    frames(5);  // 0.1 s of real time in all
    EXPECT_FALSE(shot.isPlaying());
    EXPECT_EQ(audio.voiceOf(shot), -1) << "the source's record ends the voice";

    engine::SoundSource& odd = addSource("Odd", "noSuchClip");
    odd.play();
    odd.play();
    frames(2);
    // The third play falls in a later frame, so the single warning holds across frames and not
    // just within one.
    odd.play();
    frames(1);
    EXPECT_EQ(audio.voiceOf(odd), -1);
    EXPECT_EQ(engine::log::count(engine::log::Level::Warning, "noSuchClip"), 1) << "warned once";
}

TEST_F(AudioTest, MasterVolumeScalesVoicesAndComesBackFromTheStoreNextStart) {
    // A voice plays at its source's volume times its kind's level in the mix times the master volume.
    const float hitLevel = engine::mix::levelOf(engine::synth::SoundKind::Hit);
    const float humLevel = engine::mix::levelOf(engine::synth::SoundKind::Ambient);
    testing_support::TempDir data;
    startEngine(data.path());
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1.0f) << "full volume when nothing is stored";
    engine::SoundSource& hit = addSource("Hit", "cubeHit");
    hit.volume = 0.5f;
    hit.play();
    frames(1);
    EXPECT_NEAR(audio.voiceVolume(hit), 0.5f * hitLevel, 1.0f / 128);
    EXPECT_NEAR(audio.voiceVolume(hum()), humLevel, 1.0f / 128);

    audio.setMasterVolume(0.5f);
    EXPECT_NEAR(audio.voiceVolume(hit), 0.25f * hitLevel, 1.0f / 128) << "playing voices follow at once";
    EXPECT_NEAR(audio.voiceVolume(hum()), 0.5f * humLevel, 1.0f / 128);
    EXPECT_FLOAT_EQ(eng->prefs().getFloat(engine::AudioSystem::kMasterVolumeKey, -1), 0.5f);
    audio.setMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(eng->prefs().getFloat(engine::AudioSystem::kMasterVolumeKey, -1), 1.0f) << "clamped";
    audio.setMasterVolume(0.3f);

    // A new run on the same data folder.
    eng->removeSystem(&audio);
    audio.shutdown();
    eng.reset();
    startEngine(data.path());
    EXPECT_FLOAT_EQ(audio.masterVolume(), 0.3f);
    frames(1);
    EXPECT_NEAR(audio.voiceVolume(hum()), 0.3f * humLevel, 1.0f / 128);

    eng->prefs().setFloat(engine::AudioSystem::kMasterVolumeKey, -2.0f);  // a damaged value
    audio.start(eng->prefs());
    EXPECT_FLOAT_EQ(audio.masterVolume(), 0.0f);
}

// The shipped cube-hit template (copied as it is into the scratch assets): instantiating it sounds once,
// and the voice is gone once the sound's length has passed.
TEST_F(AudioTest, TheShippedCubeHitTemplateSoundsOnceForItsLength) {
    const std::string text = testing_support::readText(TA_SOURCE_DIR "/assets/templates/cubeHitSound.json");
    ASSERT_FALSE(text.empty());
    assets.write("templates/cubeHitSound.json", text);
    startEngine();
    frames(1);
    const int64_t startedBefore = audio.voicesStarted();

    std::string error;
    const engine::ObjectTemplate* tpl = eng->assets().findTemplate("cubeHitSound", error);
    ASSERT_NE(tpl, nullptr) << error;
    // Nothing here calls play(), so the one new voice has to come from the template's own
    // settings.
    engine::GameObject* made = eng->scene()->instantiate(engine::TemplateRef{tpl}, {0, 0, 0}, engine::Quat{});
    ASSERT_NE(made, nullptr);
    auto* sound = made->getComponent<engine::SoundSource>();
    ASSERT_NE(sound, nullptr);
    frames(1);
    EXPECT_GE(audio.voiceOf(*sound), 0);
    EXPECT_EQ(audio.voicesStarted(), startedBefore + 1);
    EXPECT_EQ(audio.playingVoices(), 2);

    // The division is cut to whole frames, which can fall just short of the clip's end, and the 3
    // extra frames cover that. A half-second clip would run for about 33 frames.
    frames(static_cast<int>(engine::synth::findClip("cubeHit")->seconds / kFrame) + 3);
    EXPECT_EQ(audio.voiceOf(*sound), -1);
    EXPECT_EQ(audio.playingVoices(), 1);
    // An unchanged total shows that the sound ended without being started a second time on the
    // way.
    EXPECT_EQ(audio.voicesStarted(), startedBefore + 1);
}

}  // namespace
