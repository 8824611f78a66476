#include "platform/store/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {
constexpr const char* kLockFile = "lock";
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) close(fd_);  // closing the file lets go of the lock
}

DataDirLock::Result DataDirLock::acquire(const std::string& dataDir, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::string path = (std::filesystem::path(dataDir) / kLockFile).string();
    // flock, not fcntl: its lock belongs to this open file, so nothing else the process opens or closes
    // in the folder (SQLite's own files) can drop it by accident.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return Result::HeldElsewhere;
        why = path + ": " + std::strerror(error);
        return Result::Unavailable;
    }
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return Result::Held;
}

}  // namespace engine
