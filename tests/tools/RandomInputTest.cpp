// The random player through the real binary, the short form of scripts/random-input: on every arena,
// on both sides and with and without the built-in player beside it, a storm of random taps, presses,
// drags, stick moves, back keys and ad closes ends normally with no broken invariant; and the same
// seed gives the same storm.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/drivers/RandomInput.h"
#include "engine/EngineFixture.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

struct StormCase {
    int scene;
    bool dark;
    bool autoplay;
};

std::string storm(const StormCase& c, const std::string& dataDir, int seed) {
    std::string args = "--assets " TA_SOURCE_DIR "/assets --headless --random-input --check-invariants --frames 3600"
                       " --scene " + std::to_string(c.scene) + " --seed " + std::to_string(seed) + " --data-dir " + dataDir;
    if (c.autoplay) args += " --autoplay";
    if (c.dark) args += " --pref PlayerDamage=int:20 --pref MaxStartHealth=float:120";
    const testsupport::BinaryRun r = testsupport::runBinary(args);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out.substr(0, r.out.find('\n'));
}

TEST(RandomInput, EveryArenaAndSideWithstandsTheStorm) {
    int64_t closes = 0, backKeys = 0, drags = 0, presses = 0, kills = 0;
    for (int scene = 0; scene < 3; ++scene)
        for (bool dark : {false, true})
            for (bool autoplay : {false, true}) {
                SCOPED_TRACE("scene " + std::to_string(scene) + (dark ? " dark" : " first") + (autoplay ? " with autoplay" : ""));
                testing_support::TempDir data;
                const std::string line = storm({scene, dark, autoplay}, data.path(), 7 + scene);
                EXPECT_EQ(testsupport::summaryInt(line, "frames"), 3600) << line;
                EXPECT_EQ(testsupport::summaryInt(line, "invariant_breaks"), 0) << line;
                EXPECT_GT(testsupport::summaryInt(line, "random_taps"), 0) << line;
                closes += testsupport::summaryInt(line, "random_ad_closes");
                backKeys += testsupport::summaryInt(line, "random_back_keys");
                drags += testsupport::summaryInt(line, "random_drags");
                presses += testsupport::summaryInt(line, "random_presses");
                kills += testsupport::summaryInt(line, "kills");
            }
    // Every kind of action reached the game somewhere in the storm.
    EXPECT_GT(closes, 0);
    EXPECT_GT(backKeys, 0);
    EXPECT_GT(drags, 0);
    EXPECT_GT(presses, 0);
    EXPECT_GT(kills, 0);
}

TEST(RandomInput, TheSameSeedGivesTheSameStorm) {
    testing_support::TempDir a, b;
    const std::string first = storm({1, false, false}, a.path(), 3);
    const std::string second = storm({1, false, false}, b.path(), 3);
    // Wall time and the process's memory are the machine's; everything else is the storm's.
    auto played = [](const std::string& line) {
        return std::regex_replace(testsupport::withoutRealSeconds(line), std::regex("\"peak_memory_kb\":[0-9]+"), "");
    };
    EXPECT_EQ(played(first), played(second));
}

// A press of a control lands on the control on a screen of any shape: the random player finds where it
// is drawn through the canvas scaler, as the input reads the finger. One button in the middle of the
// screen and nothing else to press: every press clicks it (a random tap on it may click it too).
class RandomPresses : public EngineTest, public ::testing::WithParamInterface<engine::Vec2> {};

TEST_P(RandomPresses, EveryPressClicksTheControlItAimsAt) {
    writeScenes({{"s", R"({"objects": [{"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": 2, "name": "Press", "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [240, 120]}},
            {"type": "Image"}, {"type": "Button"}]}]}]})"}});
    start();
    engine::InputSystem input;
    eng->addSystem(&input);
    input.setScreenSize(GetParam());
    app::RandomInput random(input, 5);
    eng->addSystem(&random);
    frames(60 * 60);
    eng->removeSystem(&random);
    eng->removeSystem(&input);
    const engine::Button* button = scene().findByName("Press")->getComponent<engine::Button>();
    ASSERT_GT(random.counts().presses, 10);
    EXPECT_GE(button->clickCount(), random.counts().presses);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RandomPresses,
                         ::testing::Values(engine::Vec2{1920, 1080}, engine::Vec2{1080, 1080}, engine::Vec2{2400, 1080},
                                           engine::Vec2{1080, 2400}),
                         [](const ::testing::TestParamInfo<engine::Vec2>& test) {
                             return std::to_string(static_cast<int>(test.param.x)) + "x" +
                                    std::to_string(static_cast<int>(test.param.y));
                         });

}  // namespace
