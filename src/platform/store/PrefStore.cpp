#include "platform/store/PrefStore.h"

#include "platform/log/Log.h"
#include "platform/store/DataDirLock.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.db";
// [ms] how long a commit waits for another process holding the write lock before it counts as failed
// and is retried; must stay far below the 100 ms a write may take to reach the disk.
constexpr int kBusyTimeoutMs = 20;
// [ms] pause before a failed commit (full disk, locked file) is tried again; > 0, or a dead disk spins.
constexpr auto kRetryDelay = std::chrono::milliseconds(1000);
// [ms] while the store is in use the writer looks for queued writes this often on its own, so a write
// does not pay for waking a sleeping thread (a system call, several us). It bounds commit latency:
// keep it <= 20 so a write is on disk well within the 100 ms the store promises (what a kill may cost;
// bench_store's BM_WriteReachesTheFile measures it, the tests never time it).
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// [s] how long after the last write the writer keeps polling every kPollInterval before it slows to
// kIdlePollInterval; > 0. Longer costs more idle wake-ups; shorter makes a write after a pause wait longer.
constexpr auto kLinger = std::chrono::seconds(30);
// [ms] the writer's poll once writing has paused for kLinger. A write never wakes the writer (that is a
// system call on the game thread), so this bounds the commit latency after a pause: with a commit's
// few milliseconds it must stay well below the promised 100 ms (BM_WriteReachesTheFileAfterQuiet); 20 to 60.
constexpr auto kIdlePollInterval = std::chrono::milliseconds(40);
// [writes] queue capacity reserved up front, so a statistics save never reallocates under the lock.
constexpr size_t kQueueReserve = 256;
// [pages of 4 KiB] write-ahead log size at which the writer folds the log back into the main file and
// empties it, right after the commit that reached it, whether or not more writes wait: the game never
// pauses writing for long, so waiting for quiet would let the log grow for a whole session. Bounds
// the log at this plus one commit (a statistics save is a few pages); > 0. Smaller checkpoints more
// often (each costs two fsyncs, a few ms, on the writer thread only).
constexpr int kCheckpointPages = 256;
constexpr uint64_t kPageBytes = 4096;  // SQLite's default page size, which the file keeps
// The "type" column. Stored on disk: never renumber. Matches the index of Value's alternatives.
enum class ValueType : int { Int = 0, Float = 1, Text = 2 };

using Value = std::variant<int32_t, float, std::string>;

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
// Transparent hash and equality: lookups by string_view never build a std::string.
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// A queued write names its key by the map's own key string: map nodes never move or go away (there
// is no erase), and keys never change, so the writer may read it without a copy per write.
struct Write {
    const std::string* key;
    Value value;
};

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Database = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Why a file could not be used. Only real damage justifies moving the user's file aside; anything
// else (permissions, full disk, a lock held elsewhere) leaves the file alone.
enum class OpenOutcome { Ok, Damaged, Unusable };

struct OpenFailure {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string reason;
};

OpenFailure fail(OpenOutcome outcome, std::string reason) { return {outcome, std::move(reason)}; }

std::string describe(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* detail = sqlite3_errmsg(db);
        if (detail && text != detail) {
            text += ": ";
            text += detail;
        }
    }
    return text;
}

OpenFailure fromCode(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    return fail(damaged ? OpenOutcome::Damaged : OpenOutcome::Unusable, describe(db, rc));
}

// Runs a statement that returns at most text rows; collects the first column of each.
int queryTexts(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        rows.emplace_back(text ? text : "");
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The table must be exactly ours: a file with the right name but someone else's layout is damage.
OpenFailure checkLayout(sqlite3* db, bool& tableExists) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs')", -1, &raw, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK) return fromCode(db, rc);
    std::vector<std::pair<std::string, int>> columns;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        columns.emplace_back(name ? name : "", sqlite3_column_int(stmt.get(), 1));
    }
    if (rc != SQLITE_DONE) return fromCode(db, rc);
    tableExists = !columns.empty();
    if (!tableExists) return {};
    const bool ours = columns.size() == 3 && columns[0] == std::pair<std::string, int>("key", 1) &&
                      columns[1] == std::pair<std::string, int>("type", 0) &&
                      columns[2] == std::pair<std::string, int>("value", 0);
    if (!ours) return fail(OpenOutcome::Damaged, "the prefs table has an unexpected layout");
    return {};
}

// Reads every row into the map. Rows that do not decode (unknown type, out-of-range int) are skipped:
// one bad row should not cost the player the rest.
OpenFailure loadRows(sqlite3* db, ValueMap& values, std::vector<std::string>& skipped) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &raw, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK) return fromCode(db, rc);
    sqlite3_stmt* s = stmt.get();
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        const int valueKind = sqlite3_column_type(s, 2);
        const int64_t type = sqlite3_column_int64(s, 1);
        if (type == static_cast<int>(ValueType::Int) && valueKind == SQLITE_INTEGER) {
            const int64_t v = sqlite3_column_int64(s, 2);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                values.insert_or_assign(std::move(key), Value(static_cast<int32_t>(v)));
                continue;
            }
        } else if (type == static_cast<int>(ValueType::Float) &&
                   (valueKind == SQLITE_FLOAT || valueKind == SQLITE_INTEGER)) {
            values.insert_or_assign(std::move(key), Value(static_cast<float>(sqlite3_column_double(s, 2))));
            continue;
        } else if (type == static_cast<int>(ValueType::Float) && valueKind == SQLITE_NULL) {
            // SQLite stores a NaN double as NULL.
            values.insert_or_assign(std::move(key), Value(std::numeric_limits<float>::quiet_NaN()));
            continue;
        } else if (type == static_cast<int>(ValueType::Text) &&
                   (valueKind == SQLITE_TEXT || valueKind == SQLITE_BLOB)) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 2));
            std::string value(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
            values.insert_or_assign(std::move(key), Value(std::move(value)));
            continue;
        }
        skipped.push_back("'" + key + "'" +
                          (type == static_cast<int>(ValueType::Int) && valueKind == SQLITE_INTEGER
                               ? " (an integer beyond 32 bits)"
                               : ""));
    }
    if (rc != SQLITE_DONE) return fromCode(db, rc);
    return {};
}

std::string fileUri(const std::string& path, bool immutable) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

// Checks and loads an existing file through a read-only connection. Read-only on purpose: a writable
// connection rewrites the header for WAL, and closing it deletes a -wal it could not use, so a damaged
// file would no longer be the file the player had when it is set aside.
OpenFailure inspect(const std::string& path, bool immutable, ValueMap& values, std::vector<std::string>& skipped) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(fileUri(path, immutable).c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) return fromCode(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    // quick_check is the first read of the header: garbage shows up here as SQLITE_NOTADB.
    std::vector<std::string> check;
    rc = queryTexts(raw, "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return fromCode(raw, rc);
    if (check.size() != 1 || check[0] != "ok")
        return fail(OpenOutcome::Damaged, "integrity check: " + (check.empty() ? std::string("no answer") : check[0]));

    bool tableExists = false;
    OpenFailure layout = checkLayout(raw, tableExists);
    if (layout.outcome != OpenOutcome::Ok || !tableExists) return layout;
    ValueMap loaded;
    std::vector<std::string> bad;
    OpenFailure load = loadRows(raw, loaded, bad);
    if (load.outcome != OpenOutcome::Ok) return load;
    values = std::move(loaded);
    skipped = std::move(bad);
    return {};
}

// Opens the checked file for the writer: WAL, table created if missing, INSERT prepared.
OpenFailure openForWriting(const std::string& path, Database& db, Statement& insert) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) return fromCode(raw, rc);
    sqlite3_extended_result_codes(raw, 1);
    if (sqlite3_db_readonly(raw, "main") == 1) return fail(OpenOutcome::Unusable, "the file is read-only");
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);

    std::vector<std::string> mode;
    rc = queryTexts(raw, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return fromCode(raw, rc);
    if (mode.empty() || mode[0] != "wal")
        log::warning("prefs: " + path + " cannot use a write-ahead log; saving with journal mode " +
                     (mode.empty() ? std::string("?") : mode[0]));
    // NORMAL skips the fsync per commit; a commit is still in the OS once COMMIT returns, which is
    // what survives the game being killed. Only a power cut can lose the last commits.
    rc = sqlite3_exec(raw, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fromCode(raw, rc);
    rc = sqlite3_exec(raw,
                      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fromCode(raw, rc);
    // A real write before the game runs: it finds a folder we cannot write now rather than at the
    // first save, and it starts the log here. Starting a log syncs its header to disk, which can take
    // long on a busy disk; done now, it never holds up a commit the player is waiting to see kept.
    rc = sqlite3_exec(raw, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fromCode(raw, rc);

    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v3(raw, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                            SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    insert.reset(stmt);
    if (rc != SQLITE_OK) return fromCode(raw, rc);
    return {};
}

// Moves the damaged file (and its -wal/-shm, which belong to it) out of the way. Never deletes: the
// player or a developer may still want to rescue it.
bool setAside(const std::string& path, std::string& aside, std::string& reason) {
    const std::string base = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    for (const char* companion : {"-wal", "-shm"}) {
        const std::string from = path + companion;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, aside + companion, ec);
        // A stale -wal left next to the fresh file would be replayed into it.
        if (ec) {
            reason = "cannot move " + from + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// What is wrong with a name in the folder that must be the store's own regular file (or absent): a
// FIFO would hold the start for ever, a link would carry the writes out of the folder. "" when fine.
std::string notOurFile(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : path + ": " + std::strerror(errno);
    if (S_ISREG(st.st_mode)) return {};
    const char* what = S_ISLNK(st.st_mode)   ? "a symbolic link"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISDIR(st.st_mode)  ? "a folder"
                                              : "a device or socket";
    return path + " is " + what + ", not a regular file";
}

// A kill in the middle of a transaction in the rollback journal (the file's very first write, which
// turns it to WAL, is one) leaves a hot journal beside the file. Only a connection that may write can
// roll it back; the read-only check that comes next could not, and would call the store unusable for
// good. Rolling back is SQLite's own recovery: the file ends as it was before that transaction.
void rollBackHotJournal(const std::string& path) {
    struct stat st {};
    if (lstat((path + "-journal").c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        sqlite3_exec(raw, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);  // the first read rolls back
    }
    sqlite3_close_v2(raw);
}

// [bytes] free for us on the file system that holds the folder; the largest value when unknown.
uint64_t freeBytes(const std::string& dir) {
    struct statvfs st {};
    if (statvfs(dir.c_str(), &st) != 0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace

bool PrefStore::checkFolder(const std::string& dataDir, std::string& why) {
    if (dataDir.empty()) return true;
    const std::string path = (fs::path(dataDir) / kFileName).string();
    for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
        why = notOurFile(path + companion);
        if (!why.empty()) return false;
    }
    return true;
}

struct PrefStore::Impl {
    using Clock = std::chrono::steady_clock;

    // Game-thread state: the values, and where they live.
    ValueMap values;
    std::string path;
    std::atomic<bool> persistent{false};

    // Writer-thread state: the connection, the prepared INSERT, and the writes not yet on disk as the
    // latest value per key. Keeping only the latest both shrinks a burst of writes to one key into one
    // row update and carries a failed commit over to the next attempt; order between keys does not
    // matter because they land in one transaction.
    Database db;
    Statement insert;
    std::unordered_map<const std::string*, Value> unsaved;
    // Everything committed so far, latest value per key: what the writer writes again into a fresh file
    // when the folder or the file was removed under the running game.
    std::unordered_map<const std::string*, Value> saved;
    std::optional<FileIdentity> fileId;  // of the file the connection writes, to notice it unlinked
    DataDirLock* folder = nullptr;       // the program's claim on the folder, checked before commits
    std::string dir;
    bool lost = false;  // another copy holds the folder now: nothing more is written there
    bool failing = false;
    int walPages = 0;  // size of the write-ahead log after the last commit

    // Game-thread state: the writes of the open groups, handed to the queue when the outermost ends.
    int groupDepth = 0;
    std::vector<Write> grouped;
    bool groupWrote = false;  // a write joined the open groups (also in a memory-only store)
    uint64_t units = 0;       // lone writes and whole groups so far

    // Shared, under the mutex: the queue and the sequence numbers drain() waits on.
    std::mutex mutex;
    std::condition_variable workReady;  // drain() and closing wake the writer early through it
    std::condition_variable settled;    // drain() waits on it
    std::vector<Write> queue;
    uint64_t queued = 0;       // writes handed to the queue so far
    uint64_t settledUpTo = 0;  // writes committed or failed so far
    bool stopping = false;
    std::thread writer;

    void open(const std::string& dataDir);
    void hookLog();
    int logLimitPages() const;
    bool keepFolder();
    void startWriter();
    void stopWriter();
    void writerLoop();
    void waitForWork(std::unique_lock<std::mutex>& lock, Clock::time_point lastWrite);
    void saveBatch(std::vector<Write>& batch);
    bool commit();
    bool tryCommit(std::string& why);
    bool checkpoint();
    void endGroup();
    bool bindAndStep(const std::string& key, const Value& value);

    template <typename T, typename V>
    void set(std::string_view key, V&& value);
    template <typename T>
    const T* find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : std::get_if<T>(&it->second);
    }
};

void PrefStore::Impl::open(const std::string& dataDir) {
    if (dataDir.empty()) return;  // memory-only by request: nothing to report
    dir = dataDir;
    path = (fs::path(dataDir) / kFileName).string();

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    std::error_code dirError;
    if (ec && !fs::is_directory(dataDir, dirError)) {
        log::error("prefs: cannot create the folder " + dataDir + " (" + ec.message() +
                   "); settings will last only for this run");
        return;
    }
    std::string notFile;
    if (!PrefStore::checkFolder(dataDir, notFile)) {
        log::error("prefs: " + notFile + "; settings will last only for this run");
        return;
    }

    std::vector<std::string> skipped;
    std::error_code existsError;
    OpenFailure failure;
    rollBackHotJournal(path);
    if (fs::exists(path, existsError)) failure = inspect(path, false, values, skipped);
    if (failure.outcome == OpenOutcome::Ok) failure = openForWriting(path, db, insert);

    if (failure.outcome == OpenOutcome::Damaged) {
        insert.reset();
        db.reset();
        values.clear();
        skipped.clear();
        std::string aside, reason;
        if (!setAside(path, aside, reason)) {
            log::error("prefs: " + path + " is damaged (" + failure.reason + ") and could not be moved aside (" +
                       reason + "); settings will last only for this run");
            return;
        }
        log::error("prefs: " + path + " is damaged (" + failure.reason + "); moved it to " + aside +
                   " and starting with empty settings");
        failure = openForWriting(path, db, insert);
        if (failure.outcome != OpenOutcome::Ok) {
            insert.reset();
            db.reset();
            log::error("prefs: cannot create a fresh " + path + " (" + failure.reason +
                       "); settings will last only for this run");
            return;
        }
    } else if (failure.outcome == OpenOutcome::Unusable) {
        insert.reset();
        db.reset();
        // The values may already be in from the check; if not, "immutable" is the last resort for a
        // WAL file in a folder where the -shm cannot be created.
        bool loaded = !values.empty();
        if (!loaded) {
            std::vector<std::string> ignored;
            loaded = inspect(path, true, values, ignored).outcome == OpenOutcome::Ok && !values.empty();
        }
        log::error("prefs: cannot write " + path + " (" + failure.reason + "); " +
                   (loaded ? "using its saved values, but changes" : "settings") + " will last only for this run");
        return;
    }
    if (!skipped.empty()) {
        std::string names;
        for (size_t i = 0; i < skipped.size() && i < 8; ++i) names += (i ? ", " : "") + skipped[i];
        if (skipped.size() > 8) names += ", ...";
        log::warning("prefs: skipped " + std::to_string(skipped.size()) + " unreadable " +
                     (skipped.size() == 1 ? "entry" : "entries") + " in " + path + ": " + names);
    }
    fileId = identityOf(path);
    for (const auto& [key, value] : values) saved.emplace(&key, value);
    startWriter();
}

// Before a commit: is the folder still ours, and is the file the connection writes still the one in
// the folder? A folder or file removed under the running game is made again and given everything
// saved so far, so the next start finds the whole game; a folder another copy holds now is left to it.
bool PrefStore::Impl::keepFolder() {
    if (lost) return false;
    std::string what;  // what the folder lock found, said in the same line as what it means for the file
    if (folder) {
        const DataDirLock::Check check = folder->recheck(what);
        if (check == DataDirLock::Check::Lost) {
            lost = true;
            log::error("prefs: " + what + "; this copy saves nothing more there");
            return false;
        }
    }
    if (identityOf(path) == fileId) {
        if (!what.empty()) log::warning("prefs: " + what + "; holding the folder again");
        return true;
    }
    if (what.empty()) what = path + " was removed";
    std::error_code ec;
    fs::create_directories(dir, ec);
    insert.reset();
    db.reset();  // the old connection writes only to files nobody can reach any more
    std::string notFile;
    OpenFailure failure;
    if (!PrefStore::checkFolder(dir, notFile)) failure = fail(OpenOutcome::Unusable, notFile);
    else failure = openForWriting(path, db, insert);
    if (failure.outcome != OpenOutcome::Ok) {
        insert.reset();
        db.reset();
        lost = true;
        log::error("prefs: " + what + " while the game ran, and " + path + " cannot be made again (" + failure.reason +
                   "); settings will last only for this run");
        return false;
    }
    log::warning("prefs: " + what + " while the game ran; writing every setting to " + path + " again");
    fileId = identityOf(path);
    hookLog();
    for (const auto& [key, value] : saved) unsaved.try_emplace(key, value);  // newer unsaved writes win
    return true;
}

// Our own log hook replaces SQLite's automatic checkpoints (which keep the log file at its largest
// size): the writer checkpoints and truncates the log itself, between commits.
void PrefStore::Impl::hookLog() {
    walPages = 0;
    sqlite3_wal_hook(
        db.get(),
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<Impl*>(self)->walPages = pages;
            return SQLITE_OK;
        },
        this);
    // The new file's pages go into the main file now, while there is room: a checkpoint later needs
    // room for every page the main file lacks, and on a nearly full disk the log may have taken it.
    checkpoint();
}

// [pages] the log size after which the writer folds it back. Never more than a quarter of the free
// space: folding the log in may need as many new pages in the main file as the log holds, and a log
// that took the last of the disk could never be folded back, so saving would stop for good.
int PrefStore::Impl::logLimitPages() const {
    const uint64_t pages = freeBytes(dir) / (4 * kPageBytes);
    return static_cast<int>(std::min<uint64_t>(pages, kCheckpointPages));
}

void PrefStore::Impl::startWriter() {
    queue.reserve(kQueueReserve);
    grouped.reserve(kQueueReserve);
    hookLog();
    persistent.store(true);  // before the thread exists, so it cannot overwrite the writer's verdict
    try {
        writer = std::thread([this] { writerLoop(); });
    } catch (const std::system_error& e) {
        persistent.store(false);
        insert.reset();
        db.reset();
        log::error(std::string("prefs: cannot start the save thread (") + e.what() +
                   "); settings will last only for this run");
    }
}

void PrefStore::Impl::stopWriter() {
    if (!writer.joinable()) return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    workReady.notify_one();
    writer.join();
    if (!unsaved.empty())
        log::warning("prefs: " + std::to_string(unsaved.size()) + " changed settings could not be saved to " + path);
    insert.reset();
    db.reset();  // the last connection to close checkpoints the WAL into the main file
}

void PrefStore::Impl::waitForWork(std::unique_lock<std::mutex>& lock, Clock::time_point lastWrite) {
    const auto ready = [this] { return stopping || !queue.empty(); };
    if (ready()) return;
    if (!unsaved.empty()) {
        workReady.wait_for(lock, kRetryDelay, ready);  // timing out means: retry the failed writes
    } else {
        workReady.wait_for(lock, Clock::now() - lastWrite < kLinger ? kPollInterval : kIdlePollInterval, ready);
    }
}

void PrefStore::Impl::writerLoop() {
    std::vector<Write> batch;
    batch.reserve(kQueueReserve);
    Clock::time_point lastWrite = Clock::now();  // the game usually writes soon after opening
    std::unique_lock lock(mutex);
    for (;;) {
        waitForWork(lock, lastWrite);
        const bool last = stopping;
        // Swapping keeps the lock for a pointer exchange; both vectors keep their capacity.
        batch.swap(queue);
        const uint64_t upTo = queued;
        lock.unlock();
        if (!batch.empty()) lastWrite = Clock::now();
        const bool wrote = !batch.empty() || !unsaved.empty();
        if (wrote) saveBatch(batch);
        batch.clear();
        lock.lock();
        if (settledUpTo != upTo) {
            settledUpTo = upTo;
            settled.notify_all();
        }
        if (last && queue.empty()) return;  // closing the connection checkpoints
        if (wrote && walPages > 0 && walPages >= logLimitPages()) {
            lock.unlock();
            checkpoint();
            lock.lock();
        }
    }
}

// Copies the log into the main file and truncates the log to nothing, so the space it held goes back
// to the disk. True when the log is empty now.
bool PrefStore::Impl::checkpoint() {
    int logPages = 0;
    int copiedPages = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, &logPages, &copiedPages);
    walPages = 0;  // a failed checkpoint is tried again once the next commit reports the size
    if (rc != SQLITE_OK) return false;
    // The next commit starts the log over and syncs its header. Doing that now keeps the sync off the
    // path of the next real write; on a full disk it may fail, and the next commit pays for it.
    sqlite3_exec(db.get(), "PRAGMA user_version=1", nullptr, nullptr, nullptr);
    return true;
}

void PrefStore::Impl::saveBatch(std::vector<Write>& batch) {
    // Applied in queue order, so the last write to a key wins, including over a failed earlier commit.
    for (Write& w : batch) unsaved.insert_or_assign(w.key, std::move(w.value));
    if (!keepFolder() || !commit()) {
        persistent.store(false);
        return;
    }
    if (failing) log::info("prefs: saving to " + path + " works again");
    failing = false;
    for (auto& [key, value] : unsaved) saved.insert_or_assign(key, std::move(value));
    unsaved.clear();
    persistent.store(true);
}

bool PrefStore::Impl::bindAndStep(const std::string& key, const Value& value) {
    sqlite3_stmt* s = insert.get();
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
    if (const auto* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(s, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(s, 3, static_cast<double>(*f));  // a double holds every float exactly
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
}

bool PrefStore::Impl::tryCommit(std::string& why) {
    sqlite3* raw = db.get();
    int rc = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    bool ok = rc == SQLITE_OK;
    for (auto it = unsaved.begin(); ok && it != unsaved.end(); ++it) ok = bindAndStep(*it->first, it->second);
    if (ok) {
        rc = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        ok = rc == SQLITE_OK;
    }
    if (ok) return true;
    why = describe(raw, sqlite3_extended_errcode(raw));
    if (!sqlite3_get_autocommit(raw)) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool PrefStore::Impl::commit() {
    std::string why;
    if (tryCommit(why)) return true;
    // On a nearly full disk it is mostly the log that holds the space: folded back and truncated, it
    // gives the space back, and the same commit fits at once.
    if (checkpoint() && tryCommit(why)) return true;
    // One line per failing stretch: a full disk must not flood the log every second.
    if (!failing)
        log::error("prefs: cannot save to " + path + " (" + why + "); keeping changes in memory and retrying");
    failing = true;
    return false;
}

template <typename T, typename V>
void PrefStore::Impl::set(std::string_view key, V&& value) {
    auto it = values.find(key);
    if (it == values.end()) {
        it = values.emplace(std::string(key), Value(std::in_place_type<T>, value)).first;
    } else if (T* same = std::get_if<T>(&it->second)) {
        *same = value;  // a string keeps its buffer
    } else {
        it->second.template emplace<T>(value);
    }
    if (groupDepth > 0) groupWrote = true;
    else ++units;
    if (!writer.joinable()) return;

    // Built outside the lock (a text value allocates); inside, a move into a vector that has room.
    Write entry{&it->first, Value(std::in_place_type<T>, std::forward<V>(value))};
    if (groupDepth > 0) {
        grouped.push_back(std::move(entry));
        return;
    }
    // No wake-up: the writer finds the write on its next poll, so the game thread makes no system call.
    std::lock_guard lock(mutex);
    queue.push_back(std::move(entry));
    ++queued;
}

// The writer takes the whole queue at once and commits it as one transaction (a failed one is retried
// whole), so writes that enter the queue under one lock always land together.
void PrefStore::Impl::endGroup() {
    if (--groupDepth > 0) return;
    units += groupWrote;
    groupWrote = false;
    if (grouped.empty()) return;
    {
        std::lock_guard lock(mutex);
        for (Write& w : grouped) queue.push_back(std::move(w));
        queued += grouped.size();
    }
    grouped.clear();
}

PrefStore::Group::Group(PrefStore& store) : store_(store) { ++store_.impl_->groupDepth; }
PrefStore::Group::~Group() { store_.impl_->endGroup(); }

PrefStore::PrefStore(const std::string& dataDir, DataDirLock* folderLock) : impl_(std::make_unique<Impl>()) {
    impl_->folder = folderLock;
    impl_->open(dataDir);
}

PrefStore::~PrefStore() { impl_->stopWriter(); }

int32_t PrefStore::getInt(std::string_view key, int32_t fallback) const {
    const int32_t* v = impl_->find<int32_t>(key);
    return v ? *v : fallback;
}

float PrefStore::getFloat(std::string_view key, float fallback) const {
    const float* v = impl_->find<float>(key);
    return v ? *v : fallback;
}

std::string PrefStore::getString(std::string_view key, std::string_view fallback) const {
    const std::string* v = impl_->find<std::string>(key);
    return v ? *v : std::string(fallback);
}

bool PrefStore::hasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void PrefStore::setInt(std::string_view key, int32_t value) { impl_->set<int32_t>(key, value); }
void PrefStore::setFloat(std::string_view key, float value) { impl_->set<float>(key, value); }
void PrefStore::setString(std::string_view key, std::string_view value) { impl_->set<std::string>(key, value); }

void PrefStore::drain() {
    Impl& s = *impl_;
    if (!s.writer.joinable()) return;
    std::unique_lock lock(s.mutex);
    const uint64_t target = s.queued;
    if (s.settledUpTo >= target) return;
    // Not left to the writer's next poll: whoever drains (exit, going to the background) is waiting.
    s.workReady.notify_one();
    s.settled.wait(lock, [&] { return s.settledUpTo >= target; });
}

const std::string& PrefStore::filePath() const { return impl_->path; }

bool PrefStore::isPersistent() const { return impl_->persistent.load(); }

uint64_t PrefStore::unitsWritten() const { return impl_->units; }

}  // namespace engine
