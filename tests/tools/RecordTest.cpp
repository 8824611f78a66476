// Recording a windowed session: the recorder's script reads back as the steps it wrote, the raw steps
// parse (and bad ones are refused), and a real window driven by platform events records a session that
// the headless binary replays to the same summary line.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sys/wait.h>

#include "app/program/Desktop.h"
#include "app/program/GameSystems.h"
#include "app/program/Options.h"
#include "app/drivers/Recorder.h"
#include "app/drivers/Script.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "support/BinaryRun.h"
#include "support/SdlEvents.h"
#include "support/TempDir.h"

namespace {

using Kind = app::ScriptStep::Kind;

std::vector<app::ScriptStep> parsed(const std::string& text) {
    std::vector<app::ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(app::parseScript(text, "rec.json", steps, error)) << error << "\n" << text;
    return steps;
}

TEST(Recorder, WritesAScriptThatReadsBackAsTheEventsAtTheirFrames) {
    app::Recorder r;
    r.screen(1, {1280, 720});
    r.screen(2, {1280, 720});  // unchanged: not written again
    r.touch(3, app::Recorder::Touch::Began, 0, {100.5f, 619.25f});
    r.touch(4, app::Recorder::Touch::Moved, 0, {0.1f, 1e-3f});
    r.touch(5, app::Recorder::Touch::Ended, 7, {120, 600});
    r.key(6, engine::Key::Left, true);
    r.key(9, engine::Key::Left, false);
    r.key(9, engine::Key::F1, true);
    r.stick(10, {-0.75f, 1});
    r.south(11, true);
    r.screen(12, {800, 600});
    r.background(13);
    r.touch(40, app::Recorder::Touch::Began, 1, {1, 1});  // after the last frame: never delivered
    r.finish(30);

    std::vector<app::ScriptStep> s = parsed(r.json());
    ASSERT_EQ(s.size(), 12u);
    struct Expect {
        Kind kind;
        int64_t frame;
    };
    const Expect kinds[] = {{Kind::Screen, 1}, {Kind::Touch, 3},  {Kind::Touch, 4},
                            {Kind::Touch, 5},   {Kind::KeyDown, 6}, {Kind::KeyUp, 9}, {Kind::KeyDown, 9},
                            {Kind::Stick, 10},  {Kind::South, 11}, {Kind::Screen, 12}, {Kind::Background, 13},
                            {Kind::Quit, 30}};
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].kind, kinds[i].kind) << "step " << i;
        EXPECT_EQ(s[i].frame, kinds[i].frame) << "step " << i;
    }
    // Points come back as the same floats, so a replay touches the very pixels.
    EXPECT_EQ(s[1].name, "began");
    EXPECT_EQ(s[1].vec.x, 100.5f);
    EXPECT_EQ(s[1].vec.y, 619.25f);
    EXPECT_EQ(s[2].vec.x, 0.1f);
    EXPECT_EQ(s[2].vec.y, 1e-3f);
    EXPECT_EQ(s[3].name, "ended");
    EXPECT_EQ(s[3].finger, 7);
    EXPECT_EQ(s[4].key, engine::Key::Left);
    EXPECT_EQ(s[6].key, engine::Key::F1);
    EXPECT_EQ(s[7].vec.x, -0.75f);
    EXPECT_TRUE(s[8].down);
    EXPECT_EQ(s[9].vec.x, 800.0f);
    EXPECT_EQ(app::scriptQuitFrame(s), 30);
}

TEST(Script, RawStepsParseAndBadOnesNameTheirField) {
    struct Case {
        const char* step;
        const char* errorPart;  // nullptr: parses
    };
    const Case cases[] = {
        {R"({"frame": 1, "keyDown": "space"})", nullptr},
        {R"({"frame": 1, "keyUp": "f11"})", nullptr},
        {R"({"frame": 1, "keyDown": "enter"})", "no key 'enter'"},
        {R"({"frame": 1, "keyDown": "left", "keyUp": "left"})", "exactly one action"},
        {R"({"frame": 1, "stick": [0.5, -1]})", nullptr},
        {R"({"frame": 1, "stick": [1.5, 0]})", "'stick'"},
        {R"({"frame": 1, "south": false})", nullptr},
        {R"({"frame": 1, "south": 1})", "'south'"},
        {R"({"frame": 1, "screen": [640, 480]})", nullptr},
        {R"({"frame": 1, "screen": [0, 480]})", "'screen'"},
        {R"({"frame": 1, "background": true})", nullptr},
        {R"({"frame": 1, "background": 1})", "'background'"},
        {R"({"frame": 2, "key": "back", "seconds": 0.5})", nullptr},  // the older steps still read
        {R"({"frame": 1, "drag": [10, -5], "frames": 4})", nullptr},
        {R"({"frame": 1, "drag": [10, -5], "frames": 4E83})", "'frames'"},
        {R"({"frame": 1, "drag": [10, -5], "frames": 0.5})", "'frames'"},
    };
    for (const Case& c : cases) {
        std::vector<app::ScriptStep> steps;
        std::string error;
        bool ok = app::parseScript(std::string("[") + c.step + "]", "s.json", steps, error);
        if (!c.errorPart) {
            EXPECT_TRUE(ok) << c.step << ": " << error;
        } else {
            EXPECT_FALSE(ok) << c.step;
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.step << ": " << error;
            EXPECT_NE(error.find("s.json: step 0"), std::string::npos) << error;
        }
    }
    std::string keys;
    for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
        engine::Key back{};
        ASSERT_NE(app::keyName(static_cast<engine::Key>(k)), nullptr);
        ASSERT_TRUE(app::keyFromName(app::keyName(static_cast<engine::Key>(k)), back));
        EXPECT_EQ(static_cast<int>(back), k);
    }
}

// Pushes platform events into the queue at the end of given frames, as a player's hand would between
// two pumps of the window.
class EventHand : public engine::EngineSystem {
public:
    void lateFrame(engine::Scene& scene) override {
        // Late enough that cubes are out and where the player rolls decides what they hit.
        const int64_t f = scene.engine().clock().frame - 200;
        auto finger = [](Uint32 type, float x, float y) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.fingerId = 3, e.tfinger.x = x, e.tfinger.y = y;
            SDL_PushEvent(&e);
        };
        // A drag of the mouse to the left, a held key, and a touch drag to the right.
        if (f == 20) testsupport::pushButton(SDL_MOUSEBUTTONDOWN, 640, 360);
        if (f > 20 && f <= 60) testsupport::pushMotion(640 - 6 * static_cast<int>(f - 20), 360 + static_cast<int>(f - 20), true);
        if (f == 61) testsupport::pushButton(SDL_MOUSEBUTTONUP, 400, 400);
        if (f == 70) testsupport::pushKey(SDL_KEYDOWN, SDLK_UP);
        if (f == 110) testsupport::pushKey(SDL_KEYUP, SDLK_UP);
        if (f == 120) finger(SDL_FINGERDOWN, 0.5f, 0.5f);
        if (f > 120 && f <= 150) finger(SDL_FINGERMOTION, 0.5f + 0.01f * static_cast<float>(f - 120), 0.5f);
        if (f == 151) finger(SDL_FINGERUP, 0.8f, 0.5f);
    }
};

using testsupport::withoutRealSeconds;

std::string headlessSummary(const std::string& args) {
    std::string out = testsupport::runBinary("--headless " + args).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(Recording, AWindowedSessionReplaysHeadlessToTheSameSummary) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::log::setConsoleLevel(engine::log::Level::Error);
    testing_support::TempDir dir;
    const std::string recording = dir.file("rec.json");
    app::Options options;
    options.frames = 480;
    options.seed = 7;
    options.record = recording;

    std::string windowed;
    {
        engine::EngineConfig config;
        config.assetsDir = std::string(TA_SOURCE_DIR) + "/assets";
        config.dataDir = dir.file("windowed");
        config.seed = options.seed;
        app::GameSystems systems;
        engine::Engine engine(config);
        EventHand hand;
        systems.attach(engine);
        engine.addSystem(&hand);
        app::DesktopRunner desktop(options, engine, systems.input);
        std::string error;
        if (!desktop.open(error)) GTEST_SKIP() << "no offscreen GL window here: " << error;
        ASSERT_TRUE(engine.loadSceneNow(0, error)) << error;
        ASSERT_TRUE(desktop.run());
        EXPECT_EQ(desktop.framesRun(), 480);
        windowed = desktop.summary();
        engine.removeSystem(&hand);
    }
    ASSERT_NE(windowed.find("\"frames\":480"), std::string::npos) << windowed;

    std::vector<app::ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(app::loadScript(recording, steps, error)) << error;
    int touches = 0, keys = 0;
    for (const app::ScriptStep& s : steps) {
        touches += s.kind == Kind::Touch;
        keys += s.kind == Kind::KeyDown || s.kind == Kind::KeyUp;
    }
    EXPECT_EQ(touches, 2 + 40 + 2 + 30) << "every mouse and finger event, each once";
    EXPECT_EQ(keys, 2);
    // The mouse press at the end of frame 220 reaches the input in frame 221, as the window delivered it.
    auto began = std::find_if(steps.begin(), steps.end(), [](const app::ScriptStep& s) { return s.kind == Kind::Touch; });
    ASSERT_NE(began, steps.end());
    EXPECT_EQ(began->frame, 221);
    EXPECT_EQ(began->finger, 0);
    EXPECT_EQ(began->vec.x, 640.0f);
    EXPECT_EQ(began->vec.y, 720.0f - 360.0f);

    std::string replay = headlessSummary("--seed 7 --script " + recording + " --data-dir " + dir.file("replay"));
    EXPECT_EQ(withoutRealSeconds(replay), withoutRealSeconds(windowed));

    // The input mattered: the same session without it ends elsewhere, so an ignored recording would show.
    std::string still = "[{\"frame\": 0, \"start\": true}, {\"frame\": 480, \"quit\": true}]";
    testing_support::TempDir other;
    other.write("still.json", still);
    std::string idle = headlessSummary("--seed 7 --script " + other.file("still.json") + " --data-dir " + other.file("d"));
    EXPECT_NE(withoutRealSeconds(idle), withoutRealSeconds(windowed));
}

}  // namespace
