// Whatever a device's store holds under any key the game reads, the real program starts and plays: for
// every key of the key table (and the keys the shipped probes and the sound settings keep), each hostile
// value is written into a fresh data folder, then a short headless autoplay must end normally, play
// (cubes come and die), keep its counters sane and break no invariant.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "core/PrefKeys.h"
#include "core/StoredValue.h"
#include "platform/audio/AudioSystem.h"
#include "platform/store/PrefStore.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

using game::prefkeys::PrefType;
using Value = std::variant<int32_t, float, std::string>;

constexpr int kFrames = 720;          // 12 s of play at the fixed frame time
constexpr int64_t kMostRuns = 4;      // the tutorial's two run starts, a death and a restart, with room
constexpr int kEnemyTypes = 20;       // the shipped tables; one more key past them is read by nobody

struct KeyRow {
    std::string key;
    PrefType type;
};
void PrintTo(const KeyRow& row, std::ostream* os) { *os << row.key; }

std::vector<KeyRow> keyRows() {
    std::vector<KeyRow> rows;
    for (const auto& entry : game::prefkeys::kKeyTable) rows.push_back({std::string(entry.key), entry.type});
    for (int type = 0; type <= kEnemyTypes; ++type) rows.push_back({game::prefkeys::statisticsTypeKey(type), PrefType::Int});
    // Named by the shipped probes' scene data and by the sound settings.
    rows.push_back({"Remote UseCustomSize", PrefType::Float});
    rows.push_back({"Remote GetFreeCoinsResetValue", PrefType::Float});
    rows.push_back({std::string(engine::AudioSystem::kMasterVolumeKey), PrefType::Float});
    return rows;
}

std::vector<Value> hostileValues(PrefType type) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    switch (type) {
        case PrefType::Int:
            return {std::numeric_limits<int32_t>::min(), -1, 2, 999, std::numeric_limits<int32_t>::max(),
                    std::string("12")};  // the last: the right digits under the wrong type
        case PrefType::Float:
            return {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, -1.0f, std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::denorm_min(), int32_t{5}};
        case PrefType::Text:
            return {std::string(100'000, 'x'), std::string("\xff\xfe\x01\n\t\"\\ \xe3\x81"), std::string("english"),
                    std::string(), int32_t{3}};
    }
    return {};
}

std::string describe(const Value& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) return "int " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) return "float " + std::to_string(*f);
    const std::string& s = std::get<std::string>(v);
    return "text of " + std::to_string(s.size()) + " bytes '" + s.substr(0, 12) + "'";
}

class HostileStore : public ::testing::TestWithParam<KeyRow> {};

TEST_P(HostileStore, EveryValueStartsAGameThatPlays) {
    const KeyRow& row = GetParam();
    for (const Value& value : hostileValues(row.type)) {
        SCOPED_TRACE(row.key + " = " + describe(value));
        testing_support::TempDir data;
        {
            engine::PrefStore store(data.path());
            // A returning player past the settings and the tutorial, unless the key under test says otherwise.
            store.setInt(game::prefkeys::kIsOnStartQualityIntData, 0);
            store.setInt(game::prefkeys::kTutorialIsEnabled, 0);
            std::visit([&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>) store.setInt(row.key, v);
                else if constexpr (std::is_same_v<T, float>) store.setFloat(row.key, v);
                else store.setString(row.key, v);
            }, value);
        }
        const testsupport::BinaryRun r = testsupport::runBinary(
            "--assets " TA_SOURCE_DIR "/assets --headless --autoplay --check-invariants --frames " +
            std::to_string(kFrames) + " --data-dir " + data.path());
        ASSERT_EQ(r.status, 0) << "the program must end normally: " << r.out;
        const std::string line = r.out.substr(0, r.out.find('\n'));
        nlohmann::json summary = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(summary.is_object()) << "one JSON summary line: " << r.out;
        EXPECT_EQ(summary["frames"], kFrames) << line;
        EXPECT_EQ(summary["invariant_breaks"], 0) << line;
        EXPECT_GT(summary["cubes_created"].get<int64_t>(), 0) << "the waves came: " << line;
        // A count past the ceiling is kept at it and counts no further: the runs or kills it counts add
        // nothing to the summary then, and the store holds the ceiling.
        const int32_t* startedAt = std::get_if<int32_t>(&value);
        const bool pastCeiling = startedAt && *startedAt > game::kStoredCountMax;
        const bool runsAtCeiling = pastCeiling && row.key == game::prefkeys::kStatisticsPlayTimes;
        const bool killsAtCeiling = pastCeiling && row.key == game::prefkeys::statisticsTypeKey(0);
        EXPECT_GT(summary["kills"].get<int64_t>(), killsAtCeiling ? -1 : 0) << "taps hurt: " << line;
        EXPECT_GT(summary["game_seconds"].get<double>(), 6.0) << "the game did not freeze: " << line;
        const int64_t runs = summary["runs"].get<int64_t>();
        EXPECT_GE(runs, runsAtCeiling ? 0 : 1) << line;
        EXPECT_LE(runs, kMostRuns) << "no run starts over and over: " << line;

        // The counters the game keeps stay counts, whatever they started from.
        engine::PrefStore after(data.path());
        for (std::string_view key : {game::prefkeys::kStatisticsPlayTimes, game::prefkeys::kStatisticsLoses,
                                     game::prefkeys::kCoins, game::prefkeys::kHighScore}) {
            const int32_t n = after.getInt(key, 0);
            EXPECT_GE(n, 0) << key;
            EXPECT_LE(n, game::kStoredCountMax) << key;
        }
        // A count in range is kept and counted on, one past the ceiling kept at it; a refused one starts from 0.
        int64_t runsBefore = 0;
        if (const int32_t* n = std::get_if<int32_t>(&value); n && row.key == game::prefkeys::kStatisticsPlayTimes && *n >= 0)
            runsBefore = std::min(*n, game::kStoredCountMax);
        if (killsAtCeiling) {
            EXPECT_EQ(after.getInt(row.key, 0), game::kStoredCountMax);
        }
        if (runsAtCeiling) {
            EXPECT_EQ(after.getInt(game::prefkeys::kStatisticsPlayTimes, 0), game::kStoredCountMax);
        } else {
            EXPECT_LE(after.getInt(game::prefkeys::kStatisticsPlayTimes, 0), runsBefore + kMostRuns);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, HostileStore, ::testing::ValuesIn(keyRows()), [](const auto& test) {
    std::string name;
    for (char c : test.param.key) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
