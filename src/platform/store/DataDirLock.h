// The claim of one running copy of the game on its data folder. The store's file, the game service's
// file and everything else there belong to whoever holds it; a second copy started on the same folder
// would silently overwrite the first one's progress, so the program refuses to start instead.
// Held by the program (main) for its whole run; the system lets go of it when the process ends, also
// when it is killed, so a crash never leaves the folder locked.
#pragma once

#include <string>

namespace engine {

class DataDirLock {
public:
    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    enum class Result {
        Held,          // this process holds the folder now
        HeldElsewhere, // another process holds it
        Unavailable,   // no lock can be taken (the folder cannot be made or is read-only): not held
    };
    // Creates the folder if needed and takes the lock on the file "lock" inside it, without waiting.
    // `why` says what went wrong for Unavailable.
    Result acquire(const std::string& dataDir, std::string& why);

private:
    int fd_ = -1;
};

}  // namespace engine
