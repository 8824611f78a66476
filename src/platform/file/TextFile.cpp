#include "platform/file/TextFile.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace engine {
namespace {

// Android's assets live in the APK under relative names, which SDL's own open finds there.
bool inPackage(const std::string& path) {
#ifdef __ANDROID__
    return !path.empty() && path[0] != '/';
#else
    (void)path;
    return false;
#endif
}

std::string packageName(const std::string& path) {
    std::string name = path;
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    return name;
}

// A regular file of the file system opened for reading, with its size; -1 with the error otherwise.
// It is opened without blocking and checked on the open descriptor: a check of the name first would
// still block on a FIFO swapped in between, and opening a FIFO for reading waits for a writer.
int openRegular(const std::string& path, size_t& size, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot open the file (" + std::strerror(errno) + ")";
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + ": not a regular file";
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    return fd;
}

// Opens a data file for reading as an SDL stream.
SDL_RWops* openData(const std::string& path, std::string& error, size_t* sizeHint = nullptr) {
    if (inPackage(path)) {
        SDL_RWops* rw = SDL_RWFromFile(packageName(path).c_str(), "rb");
        if (!rw) error = path + ": cannot open the file (" + SDL_GetError() + ")";
        if (rw && sizeHint) *sizeHint = static_cast<size_t>(std::max<Sint64>(0, SDL_RWsize(rw)));
        return rw;
    }
    size_t size = 0;
    const int fd = openRegular(path, size, error);
    if (fd < 0) return nullptr;
    if (sizeHint) *sizeHint = size;
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        error = path + ": cannot open the file (" + std::strerror(errno) + ")";
        ::close(fd);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
    if (!rw) {
        error = path + ": cannot open the file (" + SDL_GetError() + ")";
        std::fclose(file);
    }
    return rw;
}

template <class Buffer>
bool readAll(SDL_RWops* rw, const std::string& path, Buffer& out, size_t sizeHint, std::string& error) {
    out.clear();
    out.reserve(sizeHint);
    char buffer[1 << 16];
    for (size_t n; (n = SDL_RWread(rw, buffer, 1, sizeof buffer)) > 0;) out.insert(out.end(), buffer, buffer + n);
    // SDL reports a failed read as the end: a file that is shorter than it said it was is one.
    const bool ok = sizeHint == 0 || out.size() >= sizeHint;
    SDL_RWclose(rw);
    if (!ok) error = path + ": cannot read the file (" + std::to_string(out.size()) + " of " + std::to_string(sizeHint) + " bytes)";
    return ok;
}

}  // namespace

bool readTextFile(const std::string& path, std::string& out, std::string& error) {
    size_t size = 0;
    SDL_RWops* rw = openData(path, error, &size);
    return rw && readAll(rw, path, out, size, error);
}

bool dataFileExists(const std::string& path) {
    if (!inPackage(path)) {
        // Anything at the name counts: reading it then says what is wrong with it (a FIFO, a folder).
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }
    std::string error;
    SDL_RWops* rw = openData(path, error);
    if (rw) SDL_RWclose(rw);
    return rw != nullptr;
}

std::vector<std::string> listDataFiles(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    if (inPackage(folder)) return names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == extension) names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

DataFileView::DataFileView(const std::string& path) {
    std::string error;
    if (!inPackage(path)) {
        size_t size = 0;
        const int fd = openRegular(path, size, error);
        if (fd < 0) return;
        void* p = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
        if (p != MAP_FAILED) {
            data_ = static_cast<unsigned char*>(p);
            size_ = size;
            mapped_ = true;
        }
        ::close(fd);
        return;
    }
    size_t size = 0;
    SDL_RWops* rw = openData(path, error, &size);
    if (rw && readAll(rw, path, read_, size, error) && !read_.empty()) {
        data_ = read_.data();
        size_ = read_.size();
    }
}

DataFileView openFontFace(const std::string& assetsDir, const FontFace& face, std::string& from) {
    if (!assetsDir.empty()) {
        from = assetsDir + "/fonts/" + face.file;
        DataFileView own(from);
        if (!own.empty()) return own;
    }
    from = face.system;
    return DataFileView(from);
}

DataFileView::DataFileView(DataFileView&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), mapped_(std::exchange(o.mapped_, false)),
      read_(std::move(o.read_)) {}

DataFileView& DataFileView::operator=(DataFileView&& o) noexcept {
    if (this != &o) {
        release();
        data_ = std::exchange(o.data_, nullptr);
        size_ = std::exchange(o.size_, 0);
        mapped_ = std::exchange(o.mapped_, false);
        read_ = std::move(o.read_);
    }
    return *this;
}

DataFileView::~DataFileView() { release(); }

void DataFileView::release() {
    if (mapped_ && data_) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
    read_.clear();
}

}  // namespace engine
