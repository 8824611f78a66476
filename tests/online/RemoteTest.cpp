/*
 * Drives FarControl probes against the shipped first arena, with a web double that leaves each
 * download open until the test supplies its body. The usual path is to set up a probe, start it,
 * note the index of its first new download, finish that download, run one frame, then read the
 * game value, the preference store or the log. Bodies stand for what a server published, and an
 * empty one stands for a failed download. A probe's ViewInt is its latch: while it is 1, starting
 * the probe asks for nothing. The arena has to be loaded first, because the tests reach the game
 * through masters such as Gf::master.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/Gf.h"
#include "core/Gf2.h"
#include "enemies/DifficultyController.h"
#include "enemies/SpownController.h"
#include "flow/DeathController.h"
#include "online/RemoteFixture.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "services/FarControlMaster.h"
#include "services/GoogleAds.h"
#include "player/PlayerStats.h"
#include "torus/PefectTorus.h"

namespace onlinetest {
namespace {

using game::FarControl;
using game::Gf;
using game::Gf2;

// One row of the action table: a probe of one numeric kind gets one body, and one game value is read after.
struct ActionRow {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits or underscores, as GoogleTest demands of parameter names.
    const char* name;
    int32_t action;
    bool isInt;           // the integer kind; otherwise the float kind
    const char* body;
    // Copied into the probe before it starts. It decides action 14: the body 3.5 is applied when
    // this is 1 and leaves the old value when it is 0.
    int32_t targetInt;    // from the probe's scene data
    double expected;      // kKept: the value the scene had before
    // Called once before the download and once after it, so it must look the value up afresh at
    // each call and change nothing.
    std::function<double()> read;
};
// A marker compared with ==, not a game value. A row that really expected this number would be
// taken for one that keeps the old value.
constexpr double kKept = -12345;
// GoogleTest finds this overload through the namespace of ActionRow and prints the row's name in
// messages in place of its raw bytes.
void PrintTo(const ActionRow& row, std::ostream* os) { *os << row.name; }

double zubo() { return Gf::master->isZuboAds ? 1 : 0; }

// Runs while the tests are being registered, before a fixture has loaded an arena. The rows
// therefore hold functions that fetch the masters later; reading a master here would come too
// early.
std::vector<ActionRow> actionRows() {
    // The rows capture this helper and the next by value, since both locals are gone by the time a
    // row is read.
    auto gf = [] { return Gf::master.get(); };
    auto gf2 = [] { return Gf2::master.get(); };
    return {
        {"Ad1", 1, false, "1", 0, 1, zubo},
        {"Ad1Point0", 1, false, "1.0", 0, 1, zubo},
        {"Ad2", 1, false, "2", 0, 0, zubo},
        {"Ad0", 1, false, "0", 0, 0, zubo},
        {"AdFailedKeepsTheNetwork", 1, false, "", 0, kKept, zubo},
        {"BannerSize", 2, false, "320", 0, 320, [] { return Gf::master->googleAds->UseCustomSize; }},
        {"FreeCoinsSpacing", 3, false, "4", 0, 4, [] { return Gf::master->deathController->GetFreeCoinsResetValue; }},
        {"TorusIncrease", 4, false, "0.35", 0, 0.35, [gf] { return gf()->TorusIncreseValue; }},
        {"TorusIncreaseZeroKept", 4, false, "0", 0, kKept, [gf] { return gf()->TorusIncreseValue; }},
        {"HealMax", 5, true, "12", 0, 12, [gf] { return gf()->HealMax; }},
        {"HealMaxZeroKept", 5, true, "0", 0, kKept, [gf] { return gf()->HealMax; }},
        {"HealMin", 6, true, "3", 0, 3, [gf] { return gf()->HealMin; }},
        {"CoinsMax", 7, true, "30", 0, 30, [gf] { return gf()->CoinsMax; }},
        {"CoinsMin", 8, true, "2", 0, 2, [gf] { return gf()->CoinsMin; }},
        {"CoinsMinNotANumber", 8, true, "two", 0, kKept, [gf] { return gf()->CoinsMin; }},
        {"SpawnFloor", 9, false, "2.5", 0, 2.5, [gf] { return gf()->difficultyController->NextSpownTimerSpeed; }},
        {"SpawnFloorZeroKept", 9, false, "0", 0, kKept, [gf] { return gf()->difficultyController->NextSpownTimerSpeed; }},
        {"TorusThreshold", 10, false, "8", 0, 8, [gf2] { return gf2()->pefectTorus->PTActiveValue; }},
        {"DarkTorusNeedsTargetInt", 14, false, "3.5", 0, kKept, [gf2] { return gf2()->DarkTorusValue; }},
        {"DarkTorusWithTargetInt", 14, false, "3.5", 1, 3.5, [gf2] { return gf2()->DarkTorusValue; }},
        {"LevelUpCounter", 16, true, "9", 0, 9, [gf] { return gf()->difficultyController->MaxDifficultyLevelCounter; }},
        {"SpawnPoints", 17, true, "6", 0, 6, [gf2] { return gf2()->spownController->MaxActiveSpownPoints; }},
        {"DarkSpawnPoints", 18, true, "9", 0, 9, [gf2] { return gf2()->spownControllerD->MaxActiveSpownPoints; }},
        {"DarkSpawnPointsZeroKept", 18, true, " 0 ", 0, kKept, [gf2] { return gf2()->spownControllerD->MaxActiveSpownPoints; }},
        {"UnknownActionChangesNothing", 15, false, "5", 0, kKept, [gf] { return gf()->TorusIncreseValue; }},
        {"InitialActionChangesNothing", -1, false, "5", 0, kKept, [gf] { return gf()->TorusIncreseValue; }},
        {"PriceSwitchChangesNoPrice", 12, true, "500", 0, kKept, [gf] { return gf()->playerStats->UpgradePrice_PlayerDamage; }},
    };
}

// Each row gets its own fixture and a newly loaded arena, so a value changed by one row does not
// reach the next.
class ActionTable : public RemoteFixture, public ::testing::WithParamInterface<ActionRow> {};

TEST_P(ActionTable, OneDownloadAppliesTheAction) {
    const ActionRow& row = GetParam();
    startArena();
    // The opposite of what a published 1 would give, so the ad rows show the change.
    Gf::master->isZuboAds = row.expected == 0;
    // Capturing the row by reference is enough, because addProbe runs the setup before it returns
    // and does not keep it.
    FarControl& probe = addProbe([&](FarControl& p) {
        downloadsANumber(p, row.action, row.isInt);
        p.TargetInt = row.targetInt;
    });
    // Read after the ad switch was forced, or the ad rows would compare with the wrong start. For
    // Ad2, which expects 0, the switch was set to true, so this is 1 and the download must bring
    // it to 0.
    const double before = row.read();
    const size_t call = start(probe);
    // One numeric kind is on and the text kind is off, so exactly one download may be added to
    // those the arena's own probes began.
    ASSERT_EQ(web.calls.size(), call + 1);
    EXPECT_EQ(web.calls[call].url, "https://remote.test/value");
    answer(call, row.body);
    const double expected = row.expected == kKept ? before : row.expected;
    // The tolerance covers 32-bit values: 0.35 as a float lies about 6e-9 from 0.35 as a double,
    // so an exact comparison could fail.
    EXPECT_NEAR(row.read(), expected, 1e-6);
    if (row.expected != kKept) {
        EXPECT_NE(before, expected) << "the row would not show the change";
    }
    EXPECT_EQ(probe.ViewInt, 0) << "only the object actions latch";
}

INSTANTIATE_TEST_SUITE_P(Remote, ActionTable, ::testing::ValuesIn(actionRows()),
                         [](const auto& test) { return std::string(test.param.name); });

// With action 0 the body is compared with TargetText_1, and a different text triggers whichever
// flags are set. The latch closes in all six cases, even after a failed download, unlike action
// -10 below.
TEST_F(RemoteFixture, VersionTextSwitchesOffOrDestroysAndLatches) {
    struct Case {
        const char* body;
        bool isFalse, isDestroy;
        bool expectOff, expectDestroyed;
    } cases[] = {
        {"1.2.0", true, true, false, false},    // the build's own text
        {"", true, true, false, false},         // a failed download
        {"1.3.0", true, false, true, false},
        {"1.3.0", false, true, false, true},
        {"1.2.0\n", true, false, true, false},  // line ends count
        {"1.3.0", false, false, false, false},  // neither flag: nothing to do
    };
    startArena();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("body '") + c.body + "' isFalse " + std::to_string(c.isFalse) + " isDestroy " +
                     std::to_string(c.isDestroy));
        engine::GameObject& target = addTarget();
        // The object may be destroyed by the answer, so from then on the test asks this reference,
        // which then tests as null, and leaves the plain one alone.
        engine::Ref<engine::GameObject> ref = &target;
        FarControl& probe = addProbe([&](FarControl& p) {
            p.ActionNum = 0;
            p.URL = "https://remote.test/version";
            p.TargetText_1 = "1.2.0";
            p.isFalse = c.isFalse;
            p.isDestroy = c.isDestroy;
            p.Objects = {ref};
        });
        const size_t call = start(probe);
        answer(call, c.body);
        // The body is kept unchanged: "1.2.0\n" keeps its line end, and so differs from "1.2.0"
        // and switches the target off.
        EXPECT_EQ(probe.TargetText_2, c.body);
        EXPECT_EQ(!ref, c.expectDestroyed);
        if (ref) {
            EXPECT_EQ(!ref->activeSelf(), c.expectOff);
        }
        EXPECT_EQ(probe.ViewInt, 1);

        // Counted after the answer, so the two starts below are measured alone: the first must add
        // 0 downloads and the second, after the reset, exactly 1. That last download stays open;
        // the next case is not disturbed, as start() takes a new index.
        const size_t before = web.calls.size();
        probe.StartChecking();
        EXPECT_EQ(web.calls.size(), before) << "latched";
        probe.ResetViewInt();
        probe.StartChecking();
        EXPECT_EQ(web.calls.size(), before + 1) << "the latch is cleared";
    }
}

TEST_F(RemoteFixture, MinusTenActsOnAPublishedZeroOnly) {
    // A body that is no number, or a failed download, is no published 0: nothing happens and the latch
    // stays open, so the next start of the probe asks again.
    struct Case {
        // The body is read as a whole number. " 5\r\n" counts as 5 despite the white space, so it
        // latches without acting, while "0.0" is no integer and neither acts nor latches.
        const char* body;
        bool acts;
        int32_t latch;
    } cases[] = {{"0", true, 1}, {"zero", false, 0}, {"", false, 0}, {"5", false, 1}, {" 5\r\n", false, 1}, {"0.0", false, 0}};
    startArena();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("body '") + c.body + "'");
        engine::Ref<engine::GameObject> target = &addTarget();
        FarControl& probe = addProbe([&](FarControl& p) {
            p.ActionNum = -10;
            p.isString = false;
            p.isInt = true;
            p.URL_Int = "https://remote.test/switch";
            p.isFalse = true;
            p.Objects = {target};
        });
        answer(start(probe), c.body);
        // The target starts active and isFalse is set, so being inactive now means the action was
        // carried out.
        EXPECT_EQ(!target->activeSelf(), c.acts);
        EXPECT_EQ(probe.ViewInt, c.latch);
    }
}

TEST_F(RemoteFixture, StoredValueOutlivesAFailedDownload) {
    startArena();
    engine::Ref<engine::GameObject> target = &addTarget();
    // Both probes share this setup, and with it the key "Remote Switch" and the target, so what
    // the first one stores is what the second can load.
    auto setup = [&](FarControl& p) {
        p.ActionNum = -10;
        p.isString = false;
        p.isFloat = true;
        p.URL_Float = "https://remote.test/switch";
        p.isSave_Float = true;
        p.Data_Float = "Remote Switch";
        p.isLoad = true;
        p.isFalse = true;
        p.Objects = {target};
    };
    FarControl& first = addProbe(setup);
    answer(start(first), "3");
    EXPECT_FLOAT_EQ(engine::prefs().getFloat("Remote Switch", -1), 3.0f);
    EXPECT_TRUE(target->activeSelf());

    // The next start: the server is gone, the stored 3 stands in for the 0 of the failure.
    FarControl& second = addProbe(setup, "SecondProbe");
    // Were the failure taken as 0, action -10 would switch the target off. The loaded 3 is not 0,
    // so the target stays on and the store still holds 3.
    answer(start(second), "");
    EXPECT_FLOAT_EQ(second.TargetFloat, 3.0f);
    EXPECT_FLOAT_EQ(engine::prefs().getFloat("Remote Switch", -1), 3.0f);
    EXPECT_TRUE(target->activeSelf());
}

TEST_F(RemoteFixture, PublishedZeroIsStoredOnlyWhenAllowed) {
    startArena();
    for (bool saveZero : {false, true}) {
        SCOPED_TRACE(saveZero ? "isSaveIF_0_Float" : "without isSaveIF_0_Float");
        // Both values are set again in each pass, so a pass does not depend on what the one before
        // it left behind.
        engine::prefs().setFloat("Torus Remote", 0.5f);
        Gf::master->TorusIncreseValue = 0.2f;
        // A probe that only stores, as the shipped switches do (a 0 for action 4 would be out of its range).
        FarControl& probe = addProbe([&](FarControl& p) {
            p.isString = false;
            p.isFloat = true;
            p.URL_Float = "https://remote.test/torus";
            p.isSave_Float = true;
            p.isSaveIF_0_Float = saveZero;
            p.Data_Float = "Torus Remote";
        });
        answer(start(probe), "0");
        EXPECT_FLOAT_EQ(Gf::master->TorusIncreseValue, 0.2f);
        // The old 0.5 survives a published 0 unless isSaveIF_0_Float is set; then 0 replaces it.
        EXPECT_FLOAT_EQ(engine::prefs().getFloat("Torus Remote", -1), saveZero ? 0.0f : 0.5f);
    }
}

TEST_F(RemoteFixture, ActionsTwoAndThreePreferTheStoredValue) {
    startArena();
    engine::prefs().setFloat("Banner Remote", 90.0f);
    // The setup names a key but sets neither isSave_Float nor isLoad: action 2 consults the stored
    // value without them.
    FarControl& probe = addProbe([&](FarControl& p) {
        p.ActionNum = 2;
        p.isString = false;
        p.isFloat = true;
        p.URL_Float = "https://remote.test/banner";
        p.Data_Float = "Banner Remote";
    });
    answer(start(probe), "");  // a failure: nothing new is stored, the stored 90 applies
    EXPECT_FLOAT_EQ(Gf::master->googleAds->UseCustomSize, 90.0f);
    // The arena's own probes have had no answers, so the one line expected here comes from this
    // probe.
    EXPECT_EQ(engine::log::count(engine::log::Level::Info, "googleAds.UseCustomSize 90"), 1);
}

TEST_F(RemoteFixture, BothKindsTakeTheLastBodyInEitherOrder) {
    startArena();
    for (bool floatFirst : {true, false}) {
        SCOPED_TRACE(floatFirst ? "float address first" : "integer address first");
        // Put back to 5 for each pass, since the first pass leaves 8 and the second would
        // otherwise prove nothing.
        Gf::master->difficultyController->MaxDifficultyLevelCounter = 5;
        FarControl& probe = addProbe([&](FarControl& p) {
            p.ActionNum = 16;
            p.isString = false;
            p.isFloat = true;
            p.URL_Float = "https://remote.test/float";
            p.isInt = true;
            p.URL_Int = "https://remote.test/int";
        });
        const size_t call = start(probe);
        // The float address is asked for first in both passes; only the order of the answers
        // changes. So call is the float download and call + 1 the integer one.
        ASSERT_EQ(web.calls.size(), call + 2);
        EXPECT_EQ(web.calls[call].url, "https://remote.test/float");
        EXPECT_EQ(web.calls[call + 1].url, "https://remote.test/int");
        const std::string floatBody = "2.5", intBody = "8";
        answer(floatFirst ? call : call + 1, floatFirst ? floatBody : intBody);
        answer(floatFirst ? call + 1 : call, floatFirst ? intBody : floatBody);
        if (floatFirst) {
            // Each body is tried as both kinds, whichever address it came from. Here 2.5 arrives
            // first and 8 then overwrites TargetFloat as well as TargetInt.
            EXPECT_FLOAT_EQ(probe.TargetFloat, 8.0f);
            EXPECT_EQ(probe.TargetInt, 8);
        } else {
            // "2.5" is no integer: the later body leaves TargetInt at 8, as it leaves action 16's value.
            EXPECT_FLOAT_EQ(probe.TargetFloat, 2.5f);
            EXPECT_EQ(probe.TargetInt, 8);
        }
        EXPECT_EQ(Gf::master->difficultyController->MaxDifficultyLevelCounter, 8);
    }
}

TEST_F(RemoteFixture, EachDownloadLeavesItsInfoLines) {
    startArena();
    // Cleared after the arena has started, so that lines logged by its own probes do not enter the
    // counts.
    engine::log::clearHistory();
    FarControl& probe = addProbe([&](FarControl& p) {
        p.URL = "https://remote.test/text";
        p.isFloat = true;
        p.URL_Float = "https://remote.test/float";
        p.isInt = true;
        p.URL_Int = "https://remote.test/int";
    });
    const size_t call = start(probe);
    using engine::log::Level;
    EXPECT_EQ(engine::log::count(Level::Info, "Checking for a New Version"), 1);
    // Two, because the float download and the integer download both log this same text.
    EXPECT_EQ(engine::log::count(Level::Debug, "Checking for a Int Value"), 2);
    // The text download comes first, then the float, then the integer, so call + 1 is the float
    // one. The integer download is left open.
    answer(call + 1, "0.25");
    EXPECT_EQ(engine::log::count(Level::Debug, "Url Got 0.25"), 1);
    int zeroLines = 0;  // the integer parse of the same body finds no number and takes none
    // The whole text is compared, because "Url Got 0.25" also begins with "Url Got 0" and a
    // partial match would count it.
    for (const engine::log::Entry& e : engine::log::history()) zeroLines += e.text == "Url Got 0" ? 1 : 0;
    EXPECT_EQ(zeroLines, 0);
    EXPECT_EQ(probe.TargetInt, 0);
    answer(call, "text");
    EXPECT_EQ(probe.TargetText_2, "text");
}

TEST_F(RemoteFixture, MasterRestartsItsOwnProbesInOrderExceptLatchedOnes) {
    startArena();
    engine::GameObject* o = scene().createObject("Probes");
    auto* a = o->addComponent<FarControl>();
    auto* latched = o->addComponent<FarControl>();
    auto* b = o->addComponent<FarControl>();
    auto* master = o->addComponent<game::FarControlMaster>();
    // Set before the object is activated, so that the probes wait for the master and do not start
    // by themselves.
    for (FarControl* p : {a, latched, b}) p->isOnStart = false;
    a->URL = "https://remote.test/a";
    latched->URL = "https://remote.test/latched";
    latched->ViewInt = 1;
    b->URL = "https://remote.test/b";
    scene().activate(*o);
    FarControl& elsewhere = addProbe([](FarControl& p) { p.URL = "https://remote.test/elsewhere"; });
    (void)elsewhere;

    const size_t first = web.calls.size();
    master->CallFarControl();
    // The master collects the three probes of its own object, the latched one included, and leaves
    // out the one on the other object. The latch takes effect at the start, which is why two
    // downloads follow and not three.
    ASSERT_EQ(master->farControl.size(), 3u);
    EXPECT_EQ(master->farControl[1].get(), latched);
    ASSERT_EQ(web.calls.size(), first + 2);
    EXPECT_EQ(web.calls[first].url, "https://remote.test/a");
    EXPECT_EQ(web.calls[first + 1].url, "https://remote.test/b");
}

// The shipped arena: every probe names an address of the settings, and the version badge turns into
// the update control when a newer version is published.
TEST_F(RemoteFixture, ShippedProbesFetchTheSettingsAddresses) {
    startArena();
    std::set<std::string> known;
    // The store address is left out because it is opened by the update button, not downloaded.
    for (const auto& [key, value] : settings.values)
        if (key.rfind("remote.", 0) == 0 && key != "remote.store") known.insert(value);
    ASSERT_GE(web.calls.size(), 18u);
    std::set<std::string> fetched;
    for (const FakeWeb::Call& c : web.calls) {
        EXPECT_TRUE(known.count(c.url)) << c.url;
        EXPECT_TRUE(engine::isWebAddress(c.url)) << c.url;
        fetched.insert(c.url);
    }
    // The loop has shown that nothing unknown was fetched; equality adds that no configured
    // address was left out. Repeated downloads of one address count once in the set.
    EXPECT_EQ(fetched, known) << "every configured address is fetched";
}

TEST_F(RemoteFixture, NewVersionRevealsTheUpdateControl) {
    startArena();
    const std::string versionUrl = settings.getString("remote.version");
    engine::GameObject* current = object("Hud/Start/Online/Current");
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->activeInHierarchy());
    // The downloads are searched by address, so the test does not depend on the order in which the
    // arena's probes start. All matches are finished before the single frame that delivers them.
    for (size_t i = 0; i < web.calls.size(); ++i)
        if (web.calls[i].url == versionUrl) web.finish(i, "99.0.0");
    runFrames(1);
    EXPECT_FALSE(current->activeSelf());
    auto* update = component<engine::Button>("Hud/Start/Online/Update");
    ASSERT_NE(update, nullptr);
    // The web double records the address and opens no browser, so the click can be checked through
    // web.opened.
    EXPECT_TRUE(update->click());
    ASSERT_EQ(web.opened.size(), 1u);
    EXPECT_EQ(web.opened[0], settings.getString("remote.store"));
}

}  // namespace
}  // namespace onlinetest
