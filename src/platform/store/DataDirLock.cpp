#include "platform/store/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

constexpr const char* kLockFile = "lock";

int lockNow(int fd) {
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return rc == 0 ? 0 : errno;
}

// Takes the lock on fd, which then replaces `held` (the one for the same name before); or closes fd
// and says why.
bool lockInto(int fd, const std::string& path, int& held, dev_t& dev, ino_t& ino, std::string& why, bool& elsewhere) {
    if (const int error = lockNow(fd)) {
        close(fd);
        elsewhere = error == EWOULDBLOCK;
        why = path + ": " + std::strerror(error);
        return false;
    }
    struct stat st {};
    fstat(fd, &st);
    if (held >= 0) close(held);
    held = fd;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

bool sameFile(const std::string& path, dev_t dev, ino_t ino) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

}  // namespace

DataDirLock::~DataDirLock() { release(); }

void DataDirLock::release() {
    // Closing the files lets go of the locks.
    if (fileFd_ >= 0) close(fileFd_);
    if (dirFd_ >= 0) close(dirFd_);
    fileFd_ = dirFd_ = -1;
}

// The folder itself, made if needed: a lock on it holds however the files inside come and go.
bool DataDirLock::takeFolder(std::string& why, bool& elsewhere) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = dir_ + ": " + (ec ? ec.message() : std::string(std::strerror(errno)));
        return false;
    }
    return lockInto(fd, dir_, dirFd_, dirDev_, dirIno_, why, elsewhere);
}

bool DataDirLock::takeFile(std::string& why, bool& elsewhere) {
    // flock, not fcntl: its lock belongs to this open file, so nothing else the process opens or closes
    // in the folder (SQLite's own files) can drop it by accident. Never through a link: the lock is the
    // folder's own file.
    const int fd = open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        why = file_ + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        why = file_ + ": not a regular file";
        return false;
    }
    return lockInto(fd, file_, fileFd_, fileDev_, fileIno_, why, elsewhere);
}

DataDirLock::Result DataDirLock::acquire(const std::string& dataDir, std::string& why) {
    release();
    dir_ = dataDir;
    file_ = (std::filesystem::path(dataDir) / kLockFile).string();
    bool elsewhere = false;
    if (!takeFolder(why, elsewhere)) return elsewhere ? Result::HeldElsewhere : Result::Refused;
    if (takeFile(why, elsewhere)) return Result::Held;
    if (elsewhere) {
        release();
        return Result::HeldElsewhere;
    }
    // A folder we may read but not write: nothing can be saved there, so nothing needs the file; the
    // lock on the folder still keeps a second copy out.
    const int error = errno;
    if (access(dir_.c_str(), W_OK) != 0 || error == EROFS) return Result::ReadOnly;
    release();
    return Result::Refused;
}

DataDirLock::Check DataDirLock::recheck(std::string& what) {
    if (dirFd_ < 0) return Check::Held;
    const bool folderKept = sameFile(dir_, dirDev_, dirIno_);
    if (folderKept && (fileFd_ < 0 || sameFile(file_, fileDev_, fileIno_))) return Check::Held;
    what = folderKept ? "the lock file " + file_ + " was removed or replaced" : "the data folder " + dir_ + " was removed";
    std::string why;
    bool elsewhere = false;
    if (!folderKept && !takeFolder(why, elsewhere)) {
        what += elsewhere ? " and another copy of the game holds it now" : " and cannot be made again (" + why + ")";
        return Check::Lost;
    }
    if (!takeFile(why, elsewhere)) {
        // The folder lock still keeps out every copy that knows it; one that knows only the file does not.
        what += elsewhere ? " and another copy of the game holds it now" : " and cannot be made again (" + why + ")";
        if (elsewhere) return Check::Lost;
        close(fileFd_);  // the name is gone and no new file can be made: hold the folder alone
        fileFd_ = -1;
        return Check::Retaken;
    }
    return Check::Retaken;
}

}  // namespace engine
