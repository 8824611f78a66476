// What the shipped probes do with what they get: a failed download or a body that is no number changes
// no tuning value and no stored value; a published value outside the range the game can play with is
// refused with one warning line; and a published 0 switches a stored remote switch back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "core/PrefKeys.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "flow/LevelChanger.h"
#include "online/RemoteFixture.h"
#include "platform/log/Log.h"
#include "services/GoogleAds.h"
#include "torus/PefectTorus.h"

namespace onlinetest {
namespace {

using game::FarControl;
using game::Gf;
using game::Gf2;

// Every value a shipped probe can change, by name.
std::map<std::string, double> tuning() {
    // Both masters must be alive, so a scene has to be loaded before this is called. Bools, ints
    // and floats all widen to double without loss, so two snapshots can be compared with plain
    // equality.
    const Gf& g = *Gf::master;
    const Gf2& g2 = *Gf2::master;
    return {
        {"isZuboAds", g.isZuboAds ? 1 : 0},
        {"UseCustomSize", g.googleAds->UseCustomSize},
        {"GetFreeCoinsResetValue", g.deathController->GetFreeCoinsResetValue},
        {"TorusIncreseValue", g.TorusIncreseValue},
        {"HealMax", g.HealMax},
        {"HealMin", g.HealMin},
        {"CoinsMax", g.CoinsMax},
        {"CoinsMin", g.CoinsMin},
        {"NextSpownTimerSpeed", g.difficultyController->NextSpownTimerSpeed},
        {"PTActiveValue", g2.pefectTorus->PTActiveValue},
        {"DarkTorusValue", g2.DarkTorusValue},
        {"MaxDifficultyLevelCounter", g.difficultyController->MaxDifficultyLevelCounter},
        {"MaxActiveSpownPoints", g2.spownController->MaxActiveSpownPoints},
        {"MaxActiveSpownPointsD", g2.spownControllerD->MaxActiveSpownPoints},
    };
}

// The tests below read each of these keys through both the float and the int getter, so a write of
// either kind shows.
const char* kStoredKeys[] = {"World_24", "World_500", "False Banner", "Remote UseCustomSize",
                             "Remote GetFreeCoinsResetValue"};

// The byte body is built with an explicit length of 10 because a plain C string would end at its
// first zero byte.
TEST_F(RemoteFixture, AFailedOrNonNumberDownloadChangesNothing) {
    // Offline, garbage from a portal page, a body of bytes, a number with words after it.
    for (const std::string& body : {std::string(), std::string("<html>Sign in to the network</html>"),
                                   std::string("\x89PNG\r\n\x1a\n\0\0", 10), std::string("2 coins")}) {
        SCOPED_TRACE("body '" + body.substr(0, 12) + "'");
        // Stored before the scene loads, so the start already finds them. They are 1 and not 0, so
        // a body wrongly taken as 0 would show.
        engine::prefs().setInt("World_24", 1);
        engine::prefs().setFloat("False Banner", 1.0f);
        ASSERT_TRUE(loadScene(0));
        runFrames(1);
        Gf::master->isZuboAds = true;  // the first network, as a published 1 left it
        // Taken after the load and one frame, so what the start itself applies is already in the
        // snapshot, and a later difference can come only from the answers or the frames after
        // them.
        const std::map<std::string, double> before = tuning();
        std::map<std::string, std::string> storedBefore;
        // A missing key gets its own word, so a key newly created with the getter's default of -1
        // still differs from one that was never there.
        for (const char* key : kStoredKeys)
            storedBefore[key] = engine::prefs().hasKey(key) ? std::to_string(engine::prefs().getFloat(key, -1)) +
                                                                 std::to_string(engine::prefs().getInt(key, -1))
                                                           : "absent";
        // The loop below reads the size afresh on each pass, so a download begun during finish
        // would be answered too; comparing with this count exposes it.
        const size_t first = web.calls.size();
        for (size_t i = 0; i < web.calls.size(); ++i) web.finish(i, body);
        runFrames(2);
        // With no download started, the comparisons below would hold without testing anything.
        ASSERT_GT(web.calls.size(), 0u);
        EXPECT_EQ(web.calls.size(), first) << "nothing asks again";
        EXPECT_EQ(tuning(), before);
        for (const char* key : kStoredKeys) {
            const std::string now = engine::prefs().hasKey(key) ? std::to_string(engine::prefs().getFloat(key, -1)) +
                                                                      std::to_string(engine::prefs().getInt(key, -1))
                                                                : "absent";
            EXPECT_EQ(now, storedBefore[key]) << key;
        }
        // The comparison above covers only changes since the load; this one also shows that
        // loading kept the values set before it.
        EXPECT_EQ(engine::prefs().getInt("World_24", 0), 1);
        EXPECT_FLOAT_EQ(engine::prefs().getFloat("False Banner", 0), 1.0f);
    }
}

// One published value outside its action's range, on a probe of our own in the shipped arena.
struct OutOfRange {
    const char* name;
    int32_t action;
    // Chooses which pair of save flag and key field the test fills in, the int or the float one.
    bool isInt;
    const char* body;
    // Called once before the answer and once after it; an int or float field comes back as double.
    std::function<double()> read;
};
// GoogleTest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const OutOfRange& row, std::ostream* os) { *os << row.name; }

// The rows are built before a test body runs, so each reader looks up its master when called
// instead of keeping a pointer. The helper lambdas are captured by value because the readers
// outlive this function.
std::vector<OutOfRange> outOfRangeRows() {
    auto gf = [] { return Gf::master.get(); };
    auto gf2 = [] { return Gf2::master.get(); };
    auto threshold = [gf2] { return gf2()->pefectTorus->PTActiveValue; };
    auto floor = [gf] { return gf()->difficultyController->NextSpownTimerSpeed; };
    auto points = [gf2] { return gf2()->spownController->MaxActiveSpownPoints; };
    // Not only negatives are refused: 0.1 is too low for action 9, and for action 10 both 0.29 and
    // 7 fall outside, so the accepted values lie between those two.
    return {
        {"SpacingZero", 3, false, "0", [gf] { return gf()->deathController->GetFreeCoinsResetValue; }},
        {"SpacingNegative", 3, false, "-2", [gf] { return gf()->deathController->GetFreeCoinsResetValue; }},
        {"TorusChargeNegative", 4, false, "-0.5", [gf] { return gf()->TorusIncreseValue; }},
        {"TorusChargeHuge", 4, false, "50", [gf] { return gf()->TorusIncreseValue; }},
        {"HealMaxNegative", 5, true, "-3", [gf] { return gf()->HealMax; }},
        {"CoinsMinHuge", 8, true, "2000000", [gf] { return gf()->CoinsMin; }},
        {"SpawnFloorNegative", 9, false, "-5", floor},
        {"SpawnFloorBelowAFrame", 9, false, "0.1", floor},
        {"ThresholdBelowTheShortRing", 10, false, "0.29", threshold},
        {"ThresholdNegative", 10, false, "-1", threshold},
        {"ThresholdAtTheLongRing", 10, false, "7", threshold},
        {"DarkTorusNegative", 14, false, "-1", [gf2] { return gf2()->DarkTorusValue; }},
        {"LevelUpCounterNegative", 16, true, "-4", [gf] { return gf()->difficultyController->MaxDifficultyLevelCounter; }},
        {"SpawnPointsNegative", 17, true, "-2", points},
        {"SpawnPointsBelowTheReset", 17, true, "4", points},
        {"DarkSpawnPointsHuge", 18, true, "1000", [gf2] { return gf2()->spownControllerD->MaxActiveSpownPoints; }},
    };
}

class RangeTable : public RemoteFixture, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(RangeTable, AValueOutsideItsRangeIsRefusedWithOneWarning) {
    const OutOfRange& row = GetParam();
    startArena();
    // Saving is switched on so that a refused value has a key it could reach. For CoinsMinHuge,
    // isInt is true, so isSave_Int and Data_Int are set and the float pair stays untouched.
    FarControl& probe = addProbe([&](FarControl& p) {
        downloadsANumber(p, row.action, row.isInt);
        (row.isInt ? p.isSave_Int : p.isSave_Float) = true;
        (row.isInt ? p.Data_Int : p.Data_Float) = "Remote Test Value";
        p.TargetInt = 1;  // action 14 is gated on it
    });
    const double before = row.read();
    // Drops whatever the arena start logged, so that only warnings caused by the answer are
    // counted.
    engine::log::clearHistory();
    answer(start(probe), row.body);
    EXPECT_EQ(row.read(), before);
    EXPECT_FALSE(engine::prefs().hasKey("Remote Test Value")) << "nor is it stored";
    int warnings = 0;
    for (const engine::log::Entry& e : engine::log::history())
        if (e.level == engine::log::Level::Warning) {
            ++warnings;
            EXPECT_NE(e.text.find("is outside"), std::string::npos) << e.text;
            EXPECT_NE(e.text.find("TestProbe"), std::string::npos) << e.text;
        }
    // Zero would mean the value was dropped silently, two that the refusal was repeated.
    EXPECT_EQ(warnings, 1);
}

// The row name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Remote, RangeTable, ::testing::ValuesIn(outOfRangeRows()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RemoteFixture, AStoredValueOutsideItsRangeIsRefusedToo) {
    // An older build stored a spacing of 0: offline, the stored value would apply at every start.
    engine::prefs().setFloat("Remote GetFreeCoinsResetValue", 0.0f);
    startArena();
    // Read after the start, so a stored 0 that had been applied would already be in here and the
    // equality below would still hold with 0 on both sides. The check for at least 1 catches that
    // case.
    const float before = Gf::master->deathController->GetFreeCoinsResetValue;
    for (size_t i = 0; i < web.calls.size(); ++i) web.finish(i, "");
    runFrames(2);
    EXPECT_FLOAT_EQ(Gf::master->deathController->GetFreeCoinsResetValue, before);
    EXPECT_GE(before, 1.0f);
}

TEST_F(RemoteFixture, APublishedZeroSwitchesTheStoredSwitchesBack) {
    const std::string world24 = settings.getString("remote.world_24");
    const std::string world500 = settings.getString("remote.world_500");
    const std::string banner = settings.getString("remote.false_banner");
    // Each call is a new start with one answer for the three switches; other downloads get no
    // answer here. A failed ASSERT leaves only the lambda, not the test.
    auto publish = [&](const std::string& value) {
        ASSERT_TRUE(loadScene(0));
        runFrames(1);
        for (size_t i = 0; i < web.calls.size(); ++i)
            if (web.calls[i].url == world24 || web.calls[i].url == world500 || web.calls[i].url == banner)
                web.finish(i, value);
        runFrames(2);
    };
    // The 1 has to come first, so that the later 0 has a stored switch to undo.
    publish("1");
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kWorld24, -1), 1);
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kWorld500, -1), 1);
    EXPECT_FLOAT_EQ(engine::prefs().getFloat(game::prefkeys::kFalseBanner, -1), 1.0f);
    publish("0");
    // The default of -1 tells a stored 0 from a key that was removed.
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kWorld24, -1), 0);
    EXPECT_EQ(engine::prefs().getInt(game::prefkeys::kWorld500, -1), 0);
    EXPECT_FLOAT_EQ(engine::prefs().getFloat(game::prefkeys::kFalseBanner, -1), 0.0f);
    // The next start reads the switches off again.
    ASSERT_TRUE(loadScene(0));
    runFrames(1);
    // Looked up after the reload, so this is the new scene's object. No download has been answered
    // since that load, so the zeros come from the stored values.
    auto* changer = component<game::LevelChanger>("Game/LevelChanger");
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(changer->World_24, 0);
    EXPECT_EQ(changer->World_500, 0);
}

}  // namespace
}  // namespace onlinetest
