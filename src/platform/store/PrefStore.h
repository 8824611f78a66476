// The preference store: the game's only persistence, a flat map of text keys to ints, floats and texts.
// Reads come from memory; writes update memory at once and are committed to an SQLite file by a writer
// thread, so the game thread never waits on the disk.
// Owned by the Engine (one per data directory); game logic reaches it through engine::prefs().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class DataDirLock;

// The getters and setters are for one thread at a time (the game thread); only the internal writer
// thread runs alongside, and it sees nothing but the queue of writes and the file.
class PrefStore {
public:
    // Opens (or creates) "prefs.db" inside dataDir, creating the folder if needed. A damaged or
    // unreadable file is moved aside ("prefs.db.damaged-<unix time>") with an error line and the
    // store starts empty; a store that cannot write at all keeps working from memory, logging once.
    // An empty dataDir gives a memory-only store (tests, --validate).
    // Before each commit the writer makes sure the file is still there: a folder or file removed while
    // the game runs is noticed, said once, made again and given every setting, so nothing earned is
    // written into a file nobody can reach. With the program's folder lock it also makes sure the lock
    // is still held (DataDirLock::recheck), and writes nothing more once another copy holds the folder.
    explicit PrefStore(const std::string& dataDir, DataDirLock* folderLock = nullptr);
    ~PrefStore();  // drains every queued write, then closes

    // The names the store will use in dataDir must be its own regular files, or absent: a FIFO would
    // hold the opening for ever, a symbolic link would carry the writes out of the folder. False with
    // a line saying which and why; the program refuses the start on it.
    static bool checkFolder(const std::string& dataDir, std::string& why);
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // A key written with one type and read with another reads as absent (the fallback). Keys are exact
    // bytes: "Statistics Data_1 " and "Statistics Data_1" are different keys. Lookups do not allocate.
    int32_t getInt(std::string_view key, int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Writes that belong together (a purchase: the coins paid and what they bought) reach the file in
    // one transaction, all of them or none, however a kill or a full disk falls. Every write made while
    // a Group lives joins it; groups nest, and the outermost one hands the writes on when it ends.
    // Reads see each write at once, as always.
    class Group {
    public:
        explicit Group(PrefStore& store);
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

    private:
        PrefStore& store_;
    };

    // Blocks until every write made so far is committed (or has failed). Called on exit and when the
    // app goes to the background; the game never calls it mid-run.
    void drain();

    // Where the file lives ("" for a memory-only store), and whether writes reach the disk: false for a
    // store that could not open its file, and while commits fail (full disk); true again once one works.
    const std::string& filePath() const;
    bool isPersistent() const;
    // How many units of writing the game has made so far: a write outside any group is one, a whole
    // outermost group with writes in it is one. Each unit reaches the file whole or not at all, so a
    // save that must not be split shows as exactly one.
    uint64_t unitsWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
