// What the preference store keeps, what it reads back, and what it does with files it cannot use.
#include "platform/log/Log.h"
#include "platform/store/PrefStore.h"
#include "store/StoreTestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <csignal>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <variant>

namespace {

using engine::PrefStore;
using engine::log::Level;
using store_test::readBytes;
using store_test::TempDir;
using store_test::writeBytes;

// None of these three equals a value in typedEntries() or the defaults of 0, 0.0f and "" that
// expectAbsent() looks for, so a getter that returns one of them has fallen back and has not read
// a stored value.
constexpr int32_t kIntFallback = 123456789;
constexpr float kFloatFallback = 98.25f;
constexpr const char* kTextFallback = "fallback text";

using TestValue = std::variant<int32_t, float, std::string>;
// The alternative held in value picks the setter in writeEntries() and decides in expectEntries()
// which getter must answer and which two must fall back.
struct Entry {
    std::string key;
    TestValue value;
};

// Keys must be unique, because everything is written before anything is read back. Strings with a
// NUL inside are built with an explicit length, since a plain literal would stop at the NUL:
// "before\0after" is 6 + 1 + 5 = 12 bytes and "Key\0Hidden" is 3 + 1 + 6 = 10. A wrong count would
// cut the text short or read past it.
const std::vector<Entry>& typedEntries() {
    static const std::vector<Entry> entries = {
        {"Coins", int32_t{250}},
        {"Negative", int32_t{-17}},
        {"Zero", int32_t{0}},
        {"Int Min", std::numeric_limits<int32_t>::min()},
        {"Int Max", std::numeric_limits<int32_t>::max()},
        {"Volume", 0.1f},
        {"Negative Float", -3.7f},
        {"Negative Zero", -0.0f},
        {"Smallest Float", std::numeric_limits<float>::denorm_min()},
        {"Largest Float", std::numeric_limits<float>::max()},
        {"Infinite", std::numeric_limits<float>::infinity()},
        {"Name", std::string("Player One")},
        {"Empty Text", std::string()},
        {"Unicode Text", std::string("Ünïcødé ✓ 日本")},
        {"Text With Nul", std::string("before\0after", 12)},
        {"Numeric Text", std::string("42")},
        // Keys differing only in spaces, case or hidden bytes must never collapse into one another.
        {"Statistics Data_1", int32_t{1}},
        {"Statistics Data_1 ", int32_t{2}},
        {" Statistics Data_1", int32_t{3}},
        {"Statistics  Data_1", int32_t{4}},
        {"statistics data_1", int32_t{5}},
        {"Key", int32_t{6}},
        {std::string("Key\0Hidden", 10), int32_t{7}},
        {"", std::string("empty key")},
        {"Changed Type", std::string("five")},
    };
    return entries;
}

void writeEntries(PrefStore& store) {
    // Written first as other types: the final type is the one that must come back.
    store.setInt("Changed Type", 5);
    store.setFloat("Changed Type", 5.5f);
    // The last entry stores "five" under "Changed Type", so that key goes from int 5 to float 5.5
    // to text within one run of writes.
    for (const Entry& e : typedEntries()) {
        if (const auto* i = std::get_if<int32_t>(&e.value)) store.setInt(e.key, *i);
        else if (const auto* f = std::get_if<float>(&e.value)) store.setFloat(e.key, *f);
        else store.setString(e.key, std::get<std::string>(e.value));
    }
}

// Asks all three getters for each key: the one matching the stored type must return the value, and
// the other two must return their fallback without converting. For "Numeric Text", which holds
// "42", getInt() has to give 123456789 and not 42.
void expectEntries(const PrefStore& store) {
    for (const Entry& e : typedEntries()) {
        SCOPED_TRACE("key \"" + e.key + "\"");
        EXPECT_TRUE(store.hasKey(e.key));
        const int32_t asInt = store.getInt(e.key, kIntFallback);
        const float asFloat = store.getFloat(e.key, kFloatFallback);
        const std::string asText = store.getString(e.key, kTextFallback);
        if (const auto* i = std::get_if<int32_t>(&e.value)) {
            EXPECT_EQ(asInt, *i);
            EXPECT_EQ(asFloat, kFloatFallback);
            EXPECT_EQ(asText, kTextFallback);
        } else if (const auto* f = std::get_if<float>(&e.value)) {
            // Compares bits because == is too weak here: -0.0f == 0.0f is true, while their bit
            // patterns 0x80000000 and 0 differ, so a lost sign would pass unnoticed.
            EXPECT_EQ(std::bit_cast<uint32_t>(asFloat), std::bit_cast<uint32_t>(*f)) << asFloat << " vs " << *f;
            EXPECT_EQ(asInt, kIntFallback);
            EXPECT_EQ(asText, kTextFallback);
        } else {
            EXPECT_EQ(asText, std::get<std::string>(e.value));
            EXPECT_EQ(asInt, kIntFallback);
            EXPECT_EQ(asFloat, kFloatFallback);
        }
    }
}

// A key stored under another type would also make a getter fall back, so hasKey() is what tells an
// absent key from a mismatched one. Each getter is called with and without a fallback to cover
// both its built-in default and the caller's.
void expectAbsent(const PrefStore& store, std::string_view key) {
    SCOPED_TRACE(std::string("absent key \"") + std::string(key) + "\"");
    EXPECT_FALSE(store.hasKey(key));
    EXPECT_EQ(store.getInt(key), 0);
    EXPECT_EQ(store.getInt(key, kIntFallback), kIntFallback);
    EXPECT_EQ(store.getFloat(key), 0.0f);
    EXPECT_EQ(store.getFloat(key, kFloatFallback), kFloatFallback);
    EXPECT_EQ(store.getString(key), "");
    EXPECT_EQ(store.getString(key, kTextFallback), kTextFallback);
}

// GoogleTest builds a new fixture object for each test, so dir_ is not shared between tests. The
// log history lives outside the fixture and has to be cleared, or count() would include lines from
// an earlier test in the same process.
class StoreTest : public ::testing::Test {
protected:
    // The error lines these tests provoke are checked through the history, not printed.
    void SetUp() override {
        engine::log::setConsoleEnabled(false);
        engine::log::clearHistory();
    }
    // Console output is switched off outside the fixture object, so it must be switched on again
    // here or later tests would stay silent.
    void TearDown() override { engine::log::setConsoleEnabled(true); }
    TempDir dir_;
};

// --- Types and fallbacks, on each kind of store ------------------------------------------------

enum class Kind { MemoryOnly, SameSession, Reopened };

// The result becomes the suffix of the generated test names, so each string must be unique and
// made of letters, digits or underscores. The return after the switch is reached only by a value
// that is not one of the enumerators.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::MemoryOnly: return "MemoryOnly";
        case Kind::SameSession: return "SameSession";
        case Kind::Reopened: return "Reopened";
    }
    return "Unknown";
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Kind; otherwise a failure message would not show the readable name.
void PrintTo(Kind kind, std::ostream* os) { *os << kindName(kind); }

class StoreTypesTest : public StoreTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(StoreTypesTest, ReadsBackEveryTypeExactlyAndFallsBackOnAbsentOrMismatchedKeys) {
    const std::string dataDir = GetParam() == Kind::MemoryOnly ? std::string() : dir_.path();
    auto store = std::make_unique<PrefStore>(dataDir);
    writeEntries(*store);
    if (GetParam() == Kind::Reopened) {
        // The old store must be gone before the new one is built. In a plain assignment the
        // right-hand side runs first, so two stores would be open on the file at once and the
        // second would load before the first one's destructor had committed its writes.
        store.reset();
        store = std::make_unique<PrefStore>(dataDir);
    }
    expectEntries(*store);
    using namespace std::string_view_literals;
    // Near misses of keys that do exist: an extra space, other case, a shorter prefix. The sv
    // suffix keeps the NUL, so "Key\0"sv is four bytes long and differs from both "Key" and
    // "Key\0Hidden"; as a plain literal it would turn into "Key" and be found.
    for (std::string_view key : {"Never Written"sv, "Coins "sv, "coins"sv, "Statistics Data_1  "sv, "Key\0"sv, "Ke"sv})
        expectAbsent(*store, key);
    EXPECT_EQ(engine::log::count(Level::Error, "prefs"), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreTypesTest,
                         ::testing::Values(Kind::MemoryOnly, Kind::SameSession, Kind::Reopened),
                         [](const auto& test) { return std::string(kindName(test.param)); });

// SQLite turns a NaN bound as a double into NULL, so this value cannot come back from an ordinary
// REAL the way other floats do. The fallback is a normal number, so a lost row fails the check.
// Only being NaN is tested, not the exact bits.
TEST_F(StoreTest, NanFloatSurvivesReopen) {
    {
        PrefStore store(dir_.path());
        store.setFloat("Not A Number", std::numeric_limits<float>::quiet_NaN());
    }
    PrefStore store(dir_.path());
    EXPECT_TRUE(std::isnan(store.getFloat("Not A Number", kFloatFallback)));
}

// --- Where the file lives and what is on disk --------------------------------------------------

TEST_F(StoreTest, MemoryOnlyStoreHasNoFileAndFileStoreCreatesItsFolders) {
    PrefStore memory("");
    EXPECT_EQ(memory.filePath(), "");
    EXPECT_FALSE(memory.isPersistent());
    memory.setInt("Coins", 3);
    memory.drain();  // nothing to wait for; must not block
    EXPECT_EQ(memory.getInt("Coins"), 3);

    // Neither "save" nor "slot one" exists yet, so two levels of folders have to be created, one
    // with a space in its name.
    const std::string nested = dir_.file("save/slot one");
    PrefStore disk(nested);
    EXPECT_EQ(disk.filePath(), nested + "/prefs.db");
    EXPECT_TRUE(disk.isPersistent());
    // Nothing has been written or drained on this store yet, so opening it must be enough to
    // create the file.
    EXPECT_TRUE(std::filesystem::is_regular_file(disk.filePath()));
}

// Looks at the file through a second connection while the store is still open: drain() must mean
// "on disk", and each type must keep its own SQLite storage class.
TEST_F(StoreTest, DrainedWritesAreVisibleToAnotherConnectionWithNativeTypes) {
    PrefStore store(dir_.path());
    store.setInt("Coins", -42);
    store.setFloat("Volume", 0.1f);
    store.setString("Name", "Ada");
    store.drain();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.filePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string journal;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Copied into a std::string at once, because the pointer SQLite returns is no longer valid
    // after sqlite3_finalize().
    journal = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    EXPECT_EQ(journal, "wal");

    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, typeof(value), value FROM prefs ORDER BY key", -1, &stmt, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        row += " ";
        row += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        // SQLite's REAL is a 64-bit double, so the float must arrive widened and otherwise
        // unchanged: 0.1f becomes about 0.100000001490116, not the double 0.1. A value that had
        // gone through short decimal text would come back as 0.1 and fail.
        if (sqlite3_column_type(stmt, 2) == SQLITE_FLOAT) {
            EXPECT_EQ(sqlite3_column_double(stmt, 2), static_cast<double>(0.1f));
        }
        rows.push_back(row);
    }
    // The statement has to be finalized before sqlite3_close(), which refuses to close a
    // connection that still has open statements.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"Coins integer", "Name text", "Volume real"}));
}

TEST_F(StoreTest, ValuesAccumulateAcrossSessions) {
    {
        PrefStore store(dir_.path());
        store.setInt("First Session", 1);
    }
    {
        PrefStore store(dir_.path());
        EXPECT_EQ(store.getInt("First Session"), 1);
        store.setInt("Second Session", 2);
        // Overwrites a row that an earlier session created and this one loaded. The third session
        // must see 11, while "Second Session" shows that the new row was added beside it.
        store.setInt("First Session", 11);
    }
    PrefStore store(dir_.path());
    EXPECT_EQ(store.getInt("First Session"), 11);
    EXPECT_EQ(store.getInt("Second Session"), 2);
}

std::string label(int i) {
    std::string text = "v";
    text += std::to_string(i);
    return text;
}

TEST_F(StoreTest, LastWriteWinsAcrossBatchesAndTypeChanges) {
    // 3000 / 8 is 375, and eighths have an exact binary form at this size, so "Progress" can be
    // compared with == after a reopen.
    constexpr int kWrites = 3000;
    {
        PrefStore store(dir_.path());
        for (int i = 1; i <= kWrites; ++i) {
            store.setInt("Counter", i);
            store.setString("Label", label(i));
            store.setFloat("Progress", static_cast<float>(i) / 8.0f);
            // Drains at 701, 1402, 2103 and 2804. The last 196 rounds and the writes after the
            // loop come after the final drain and are not waited for.
            if (i % 701 == 0) store.drain();  // splits the writes over several commits
        }
        // One key passes through all three types with no drain in between, so only the last type
        // may remain: text reads back and both number getters fall back.
        store.setInt("Switch", 1);
        store.setFloat("Switch", 2.5f);
        store.setString("Switch", "three");
        // A long value followed by a short one under the same key: the result must be exactly "s",
        // with nothing left over from the 5000 characters.
        store.setString("Shrinks", std::string(5000, 'x'));
        store.setString("Shrinks", "s");
        store.setString("Turns Numeric", "text first");
        store.setInt("Turns Numeric", 9);
        // No drain: the destructor must commit the tail.
    }
    PrefStore store(dir_.path());
    EXPECT_EQ(store.getInt("Counter"), kWrites);
    EXPECT_EQ(store.getString("Label"), label(kWrites));
    EXPECT_EQ(store.getFloat("Progress"), static_cast<float>(kWrites) / 8.0f);
    EXPECT_EQ(store.getString("Switch", kTextFallback), "three");
    EXPECT_EQ(store.getInt("Switch", kIntFallback), kIntFallback);
    EXPECT_EQ(store.getFloat("Switch", kFloatFallback), kFloatFallback);
    EXPECT_EQ(store.getString("Shrinks"), "s");
    EXPECT_EQ(store.getInt("Turns Numeric"), 9);
    EXPECT_EQ(store.getString("Turns Numeric", kTextFallback), kTextFallback);
}

// --- Damaged files -----------------------------------------------------------------------------

std::string garbage(size_t size, uint32_t seed) {
    // The C++ standard fixes the output of mt19937 for a given seed, so every run and platform
    // gets the same bytes and a failing damage case can be repeated. Masking the raw output keeps
    // that property, which the standard distributions do not promise.
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    return bytes;
}

// A real store file big enough to span many pages.
std::string makeRealFile(const TempDir& dir) {
    {
        // 400 rows of 200 characters make at least 80,000 bytes of values, so cutting the file or
        // overwriting its middle hits real content.
        PrefStore store(dir.path());
        for (int i = 0; i < 400; ++i)
            store.setString("Row " + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    // Read only after the store's scope has ended: while it is open, rows may still be in memory
    // or in the write-ahead log and not in prefs.db.
    return readBytes(dir.file("prefs.db"));
}

struct DamageCase {
    const char* name;
    // Leaves a file at dir/prefs.db (and maybe companions); returns the bytes of prefs.db.
    std::string (*make)(const TempDir& dir);
    // True when make() also writes a -wal and a -shm. The test then expects both to be moved along
    // with the main file.
    bool hasCompanions;
};

// The cases run from bytes that were never a database, through real files damaged in different
// places, to a sound database whose table has the wrong columns. Each must end the same way: set
// aside, with an empty store in its place.
const DamageCase kDamageCases[] = {
    {"GarbageBytes",
     [](const TempDir& dir) {
         writeBytes(dir.file("prefs.db"), garbage(8192, 1));
         return readBytes(dir.file("prefs.db"));
     },
     false},
    {"GarbageWithWalAndShm",
     [](const TempDir& dir) {
         writeBytes(dir.file("prefs.db"), garbage(4096, 2));
         writeBytes(dir.file("prefs.db-wal"), garbage(4096, 3));
         writeBytes(dir.file("prefs.db-shm"), garbage(32768, 4));
         return readBytes(dir.file("prefs.db"));
     },
     true},
    {"SqliteHeaderThenGarbage",
     [](const TempDir& dir) {
         std::string bytes = makeRealFile(dir);
         const std::string noise = garbage(bytes.size() - 100, 5);
         bytes.replace(100, noise.size(), noise);  // keeps the 100-byte header, scrambles every page
         writeBytes(dir.file("prefs.db"), bytes);
         return bytes;
     },
     false},
    {"TruncatedRealFile",
     [](const TempDir& dir) {
         std::string bytes = makeRealFile(dir);
         // A third of the file is still more than 26,000 bytes, so the SQLite header survives and
         // the file looks like a database at its start while later pages are gone.
         bytes.resize(bytes.size() / 3);
         writeBytes(dir.file("prefs.db"), bytes);
         return bytes;
     },
     false},
    {"ScribbledPage",
     [](const TempDir& dir) {
         std::string bytes = makeRealFile(dir);
         const std::string noise = garbage(1024, 6);
         // Replaces 1024 bytes in place, so the length and the header stay as they were. A check
         // that looked only at the start or size of the file would accept this one.
         bytes.replace(bytes.size() / 2, noise.size(), noise);
         writeBytes(dir.file("prefs.db"), bytes);
         return bytes;
     },
     false},
    {"ForeignTableLayout",
     [](const TempDir& dir) {
         sqlite3* db = nullptr;
         sqlite3_open(dir.file("prefs.db").c_str(), &db);
         // SQLite has nothing to complain about here: the file is a valid database and even has a
         // table called prefs. Only its columns show that the store cannot use it.
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, score REAL); INSERT INTO prefs VALUES('x', 1.5);", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
         return readBytes(dir.file("prefs.db"));
     },
     false},
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedFileTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsMovedAsideIntactAndStoreStartsEmptyOnAFreshFile) {
    const std::string original = GetParam().make(dir_);
    // Taken before the store opens the folder, because by the time of the comparison the log has
    // to be under its new name.
    const std::string originalWal = readBytes(dir_.file("prefs.db-wal"));
    // Some cases build their file with a real PrefStore, so the history is cleared to leave just
    // the lines logged while opening the damaged file.
    engine::log::clearHistory();
    {
        PrefStore store(dir_.path());
        EXPECT_TRUE(store.isPersistent());
        // makeRealFile() wrote "Row 0", and in a file that is only partly damaged it may still be
        // readable. The store must start empty and not pick up whatever rows survived.
        EXPECT_FALSE(store.hasKey("Row 0"));
        store.setInt("After Damage", 7);
    }
    const auto asides = store_test::namesStartingWith(dir_.path(), "prefs.db.damaged-");
    std::vector<std::string> mainAsides;
    for (const auto& name : asides)
        if (name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos) mainAsides.push_back(name);
    // An ASSERT, since the next line reads element 0. With companions three names share the
    // prefix, and the filter above leaves the main file alone to be counted.
    ASSERT_EQ(mainAsides.size(), 1u) << "one damaged file expected";
    const std::string aside = mainAsides[0];
    // Compared as booleans: a failure should not print kilobytes of binary.
    EXPECT_TRUE(readBytes(dir_.file(aside)) == original) << "the damaged file must be kept byte for byte";
    if (GetParam().hasCompanions) {
        EXPECT_TRUE(readBytes(dir_.file(aside + "-wal")) == originalWal) << "the -wal must move with it";
        EXPECT_TRUE(std::filesystem::exists(dir_.file(aside + "-shm")));
    }
    EXPECT_EQ(engine::log::count(Level::Error, aside), 1) << "one error line naming where the file went";
    EXPECT_GE(engine::log::count(Level::Error, dir_.file("prefs.db")), 1);

    // The fresh file is healthy: it persists and is not set aside again.
    engine::log::clearHistory();
    PrefStore reopened(dir_.path());
    EXPECT_EQ(reopened.getInt("After Damage"), 7);
    EXPECT_EQ(engine::log::count(Level::Error, "prefs"), 0);
    // Comparing the whole list catches both a second file set aside by the reopen and the loss of
    // the first one.
    EXPECT_EQ(store_test::namesStartingWith(dir_.path(), "prefs.db.damaged-"), asides);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A healthy file with a few rows that do not decode (edited by hand, or by a newer build): those
// rows read as absent, the rest load, and the file is not set aside.
TEST_F(StoreTest, UndecodableRowsAreSkippedWithAWarning) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.file("prefs.db").c_str(), &db), SQLITE_OK);
    // The value column has no declared type, so SQLite keeps each value as inserted and 'x' stays
    // text in a row marked as type 0. Four rows are bad: text and a blob marked as integers, the
    // unknown type 9, and 5000000000, which is above the int32_t limit of 2147483647.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                           "INSERT INTO prefs VALUES('Good Int', 0, 5), ('Good Float', 1, 2.5),"
                           " ('Good Text', 2, 'ok'), ('Text As Int', 0, 'x'), ('HighScore', 0, 5000000000),"
                           " ('Unknown Type', 9, 1), ('Blob As Int', 0, x'00ff');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    PrefStore store(dir_.path());
    EXPECT_EQ(store.getInt("Good Int"), 5);
    EXPECT_EQ(store.getFloat("Good Float"), 2.5f);
    EXPECT_EQ(store.getString("Good Text"), "ok");
    // Includes hasKey(), so a skipped row may not linger as a key without a usable value.
    for (std::string_view key : {"Text As Int", "HighScore", "Unknown Type", "Blob As Int"}) expectAbsent(store, key);
    EXPECT_EQ(engine::log::count(Level::Warning, "skipped 4"), 1);
    // The line names every key it skipped, and why a number was not taken.
    EXPECT_EQ(engine::log::count(Level::Warning, "'HighScore' (an integer beyond 32 bits)"), 1);
    for (const char* key : {"'Text As Int'", "'Unknown Type'", "'Blob As Int'"})
        EXPECT_EQ(engine::log::count(Level::Warning, key), 1) << key;
    EXPECT_EQ(engine::log::count(Level::Error, "prefs"), 0);
    EXPECT_TRUE(store_test::namesStartingWith(dir_.path(), "prefs.db.damaged-").empty());
    EXPECT_TRUE(store.isPersistent());
}

// SQLite itself treats a file of zero bytes as an empty database, so the missing header must not
// count as damage here.
TEST_F(StoreTest, ZeroLengthFileIsAnEmptyStoreNotDamage) {
    writeBytes(dir_.file("prefs.db"), "");
    {
        PrefStore store(dir_.path());
        EXPECT_TRUE(store.isPersistent());
        store.setString("Name", "kept");
    }
    PrefStore store(dir_.path());
    EXPECT_EQ(store.getString("Name"), "kept");
    EXPECT_TRUE(store_test::namesStartingWith(dir_.path(), "prefs.db.damaged-").empty());
    EXPECT_EQ(engine::log::count(Level::Error, "prefs"), 0);
}

// --- Files the store may not write -------------------------------------------------------------

// Checks made inside a death-test child, where gtest assertions cannot report back; the exit code
// and standard error carry the verdict.
class ChildChecks {
public:
    // Collects failures and carries on, so one run of the child reports every check that failed.
    void expect(bool ok, const std::string& what) {
        if (!ok) failures_ += what + "\n";
    }
    // Must be the last call in the child: _exit() runs no destructors and no exit handlers, so a
    // store still in scope is not closed. The text still gets out because stderr is unbuffered. A
    // child that never got here would fail EXPECT_EXIT, which requires the statement to exit.
    [[noreturn]] void finish() {
        if (failures_.empty()) _exit(0);
        std::fputs(failures_.c_str(), stderr);
        _exit(1);
    }

private:
    std::string failures_;
};

// As root, permission bits do not stop writes: the child gives up root before opening the store.
void becomeUnprivileged() {
    if (geteuid() != 0) return;
    // The order matters: groups and group ID go first, because once the user ID has changed the
    // process may no longer change them. Setting the real, effective and saved IDs together leaves
    // no way back to root. Exit code 2 tells this failure from a failed check, which exits with 1.
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
        std::fputs("cannot drop root\n", stderr);
        _exit(2);
    }
}

struct ReadOnlyCase {
    const char* name;
    bool withSavedFile;  // false: the folder exists but the store has never saved there
    std::filesystem::perms dirPerms;
    // Applied only when withSavedFile is true; otherwise there is no file to set it on.
    std::filesystem::perms filePerms;
};

// A writable file in a read-only folder still cannot be saved to, because SQLite's WAL mode needs
// to create the -wal and -shm files beside it. That is why the first case expects the same outcome
// as a read-only file.
const ReadOnlyCase kReadOnlyCases[] = {
    {"ReadOnlyFolder", true, std::filesystem::perms(0555), std::filesystem::perms(0644)},
    {"ReadOnlyFile", true, std::filesystem::perms(0755), std::filesystem::perms(0444)},
    {"ReadOnlyFolderAndFile", true, std::filesystem::perms(0555), std::filesystem::perms(0444)},
    {"ReadOnlyFolderWithoutFile", false, std::filesystem::perms(0555), std::filesystem::perms(0444)},
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyTest : public StoreTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyTest, KeepsWorkingFromMemoryLogsOnceAndLeavesTheFileAlone) {
    namespace fs = std::filesystem;
    const ReadOnlyCase& c = GetParam();
    const std::string dataDir = dir_.file("data");
    const std::string file = dataDir + "/prefs.db";
    if (c.withSavedFile) {
        PrefStore store(dataDir);
        store.setInt("Saved Coins", 77);
        store.setString("Saved Name", "Ada");
    } else {
        // With no store run beforehand, nothing else would create the folder, and setting its
        // permissions below would fail.
        fs::create_directory(dataDir);
    }
    const std::string before = readBytes(file);
    // The unprivileged child must reach the folder and own what it is denied, so the bits decide.
    fs::permissions(dir_.path(), fs::perms(0755));
    // 65534 is the ID that becomeUnprivileged() switches to. Without the change of owner, root
    // would own the folder and file, and the child would be judged by the permission bits for
    // others. A test not started as root already owns them.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dataDir.c_str(), 65534, 65534), 0);
        if (c.withSavedFile) {
            ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        }
    }
    if (c.withSavedFile) fs::permissions(file, c.filePerms);
    fs::permissions(dataDir, c.dirPerms);

    // The statement runs in a child process, so giving up root there leaves the parent able to
    // reset the permissions afterwards. The child's log history is separate too, which is why its
    // lines are counted inside the child.
    EXPECT_EXIT(
        {
            becomeUnprivileged();
            engine::log::clearHistory();
            ChildChecks checks;
            {
                PrefStore store(dataDir);
                if (c.withSavedFile) {
                    checks.expect(store.getInt("Saved Coins") == 77, "saved int not readable");
                    checks.expect(store.getString("Saved Name") == "Ada", "saved text not readable");
                }
                for (int i = 0; i < 50; ++i) {
                    store.setInt("Run Counter", i);
                    store.setString("Saved Name", "Grace");
                    // Drains at 0, 10, 20, 30 and 40, plus one after the loop. Each has unsaved
                    // writes behind it, yet all of them together may add only one error line, and
                    // none may block.
                    if (i % 10 == 0) store.drain();
                }
                store.drain();
                checks.expect(!store.isPersistent(), "claims to be persistent");
                checks.expect(store.getInt("Run Counter") == 49, "memory value lost");
                checks.expect(store.getString("Saved Name") == "Grace", "memory overwrite lost");
            }
            checks.expect(engine::log::count(Level::Error, "prefs") == 1,
                          "expected exactly one error line, got " +
                              std::to_string(engine::log::count(Level::Error, "prefs")));
            checks.finish();
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_TRUE(readBytes(file) == before) << "the user's file must be untouched";
    // Where nothing had been saved, the failed run must not leave a new file behind either.
    EXPECT_EQ(fs::exists(file), c.withSavedFile);
    EXPECT_TRUE(store_test::namesStartingWith(dataDir, "prefs.db.damaged-").empty());
    fs::permissions(dataDir, fs::perms(0755));
    if (!c.withSavedFile) return;
    fs::permissions(file, fs::perms(0644));
    // Opened with normal permissions, the file must show the values from before the child ran:
    // "Ada" and not "Grace", and no "Run Counter", which existed only in the child's memory.
    PrefStore store(dataDir);
    EXPECT_EQ(store.getInt("Saved Coins"), 77);
    EXPECT_EQ(store.getString("Saved Name"), "Ada");
    EXPECT_FALSE(store.hasKey("Run Counter"));
}

INSTANTIATE_TEST_SUITE_P(Permissions, ReadOnlyTest, ::testing::ValuesIn(kReadOnlyCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(StoreTest, FolderThatCannotBeCreatedGivesAMemoryStore) {
    // A regular file stands where the parent folder should be, so creating "data" beneath it must
    // fail, whatever rights the test runs with.
    writeBytes(dir_.file("not a folder"), "x");
    PrefStore store(dir_.file("not a folder/data"));
    EXPECT_FALSE(store.isPersistent());
    store.setInt("Coins", 5);
    store.drain();
    EXPECT_EQ(store.getInt("Coins"), 5);
    EXPECT_EQ(engine::log::count(Level::Error, "prefs"), 1);
    EXPECT_EQ(readBytes(dir_.file("not a folder")), "x");
}

// A file size limit stands in for a full disk: commits fail mid-run, then the space comes back.
TEST_F(StoreTest, FullDiskKeepsValuesInMemoryThenSavesThemWhenSpaceReturns) {
    const std::string dataDir = dir_.path();
    // The size limit and the ignored signal apply to the whole process, so they are set in a
    // child. Ignoring SIGXFSZ makes a write past the limit return an error where it would
    // otherwise end the process. Only the soft limit is lowered, so the child may raise it again
    // without privileges.
    EXPECT_EXIT(
        {
            ChildChecks checks;
            engine::log::clearHistory();
            std::signal(SIGXFSZ, SIG_IGN);
            const std::string big(8192, 'z');
            {
                PrefStore store(dataDir);
                store.setInt("Before", 1);
                store.drain();
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                const rlim_t normal = limit.rlim_cur;
                limit.rlim_cur = 128 * 1024;
                setrlimit(RLIMIT_FSIZE, &limit);
                for (int i = 0; i < 100; ++i) {
                    // 100 values of 8192 bytes are 819,200 bytes against a limit of 131,072 per
                    // file, so the database and its log together could not hold them and commits
                    // must start to fail.
                    store.setString("Big " + std::to_string(i), big);
                    if (i % 10 == 9) store.drain();
                }
                checks.expect(!store.isPersistent(), "claims to be persistent on a full disk");
                checks.expect(store.getString("Big 99") == big, "memory value lost");
                checks.expect(engine::log::count(Level::Error, "prefs") == 1,
                              "expected one error line, got " +
                                  std::to_string(engine::log::count(Level::Error, "prefs")));
                limit.rlim_cur = normal;
                setrlimit(RLIMIT_FSIZE, &limit);
                store.setInt("After", 2);
                store.drain();
                checks.expect(store.isPersistent(), "did not recover once space returned");
            }
            PrefStore reopened(dataDir);
            int missing = 0;
            for (int i = 0; i < 100; ++i) missing += reopened.getString("Big " + std::to_string(i)) != big;
            checks.expect(missing == 0, std::to_string(missing) + " values written on the full disk were lost");
            checks.expect(reopened.getInt("Before") == 1 && reopened.getInt("After") == 2, "values lost");
            checks.finish();
        },
        ::testing::ExitedWithCode(0), "");
}

// A game writes its statistics at every kill and never pauses for long. Each drain below is a commit
// of its own, as a busy session makes them: the write-ahead log must stay small all along, not only
// once writing stops, and a cap on file sizes below the log's old growth must cost no save at all.
TEST_F(StoreTest, TheLogStaysSmallWhileWritesGoOnAndFitsANearlyFullDisk) {
    const std::string dataDir = dir_.path();
    // The lowered limit stays in force for the child's whole life, so it covers the store's
    // opening, all 1500 commits and the final reopen, and never reaches the parent.
    EXPECT_EXIT(
        {
            ChildChecks checks;
            engine::log::clearHistory();
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 512 * 1024;  // the log alone used to pass this within 150 commits
            setrlimit(RLIMIT_FSIZE, &limit);
            const std::string wal = dataDir + "/prefs.db-wal";
            uintmax_t largest = 0;
            int lost = 0;
            {
                PrefStore store(dataDir);
                for (int commit = 1; commit <= 1500; ++commit) {
                    // Every value changes in every commit: the first writes 30 to 59, the second
                    // 60 to 89, and the last ends at 1500 * 30 + 29 = 45029, which the reopened
                    // store is asked for.
                    for (int k = 0; k < 30; ++k) store.setInt("Statistics " + std::to_string(k), commit * 30 + k);
                    store.drain();
                    // Checked after each commit and added up, because a store can become
                    // persistent again after a failure and a single check at the end would miss
                    // that.
                    lost += !store.isPersistent();
                    std::error_code ec;
                    // Measured after each commit to catch the peak, not just the final size. If
                    // the log cannot be measured, file_size() returns the largest uintmax_t
                    // instead of throwing, and the size check after the loop then fails.
                    largest = std::max<uintmax_t>(largest, std::filesystem::file_size(wal, ec));
                }
            }
            checks.expect(lost == 0, std::to_string(lost) + " commits failed");
            checks.expect(engine::log::count(Level::Error, "prefs") == 0, "a save failed");
            checks.expect(largest <= 512 * 1024, "the log reached " + std::to_string(largest) + " bytes");
            PrefStore reopened(dataDir);
            checks.expect(reopened.getInt("Statistics 29") == 1500 * 30 + 29, "the last commit is not in the file");
            checks.finish();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
