// The claim of one running copy of the game on its data folder. The store's file, the game service's
// file and everything else there belong to whoever holds it; a second copy started on the same folder
// would silently overwrite the first one's progress, so the program refuses to start instead.
// Held by the program (main) for its whole run; the system lets go of it when the process ends, also
// when it is killed, so a crash never leaves the folder locked.
// Two locks make the claim: one on the folder itself, which nothing inside the folder can take away,
// and one on the file "lock" in it, which copies that know only the file respect. The store's writer
// asks recheck() before it commits, so a lock file or folder removed while the game runs is taken
// again before anything more is written there.
#pragma once

#include <sys/types.h>

#include <string>

namespace engine {

class DataDirLock {
public:
    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    enum class Result {
        Held,           // this process holds the folder now
        HeldElsewhere,  // another process holds it
        ReadOnly,       // the folder is there but cannot be written: used without a lock file, nothing is saved
        Refused,        // the folder cannot be made or used (a name the system refuses, a lock that is not a file)
    };
    // Creates the folder if needed and takes both locks, without waiting. `why` says what went wrong for
    // Refused and ReadOnly.
    Result acquire(const std::string& dataDir, std::string& why);

    enum class Check {
        Held,     // nothing changed
        Retaken,  // the folder or its lock file had gone or been replaced; made again and held again
        Lost,     // gone, and another copy holds the new one: this copy must not write there any more
    };
    // Called by the store's writer thread before each commit (after acquire, from that one thread only).
    // `what` says what was found for Retaken and Lost.
    Check recheck(std::string& what);

private:
    bool takeFolder(std::string& why, bool& elsewhere);
    bool takeFile(std::string& why, bool& elsewhere);
    void release();

    std::string dir_;
    std::string file_;
    int dirFd_ = -1;
    int fileFd_ = -1;
    dev_t dirDev_ = 0, fileDev_ = 0;
    ino_t dirIno_ = 0, fileIno_ = 0;
};

}  // namespace engine
