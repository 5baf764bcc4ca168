// The working folder of a run, as a descriptor that every name is read
// against (openat and its kin).
#include "base/folder.h"

#include "base/thread_local.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The run's folder: AT_FDCWD (the process's own) or a descriptor of its own.
constinit VARN_THREAD_LOCAL int run_folder = AT_FDCWD;

// The name as the system takes it: ended by a NUL.
std::string c_name(std::string_view name) { return std::string(name); }

// open(2)'s flags of an fopen(3) mode.
int open_flags(const char* mode, bool* ok) {
    *ok = true;
    const bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r': return plus ? O_RDWR : O_RDONLY;
        case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default: *ok = false; return 0;
    }
}

}  // namespace

int use_folder(const char* folder) {
    leave_folder();
    if (folder == nullptr || folder[0] == '\0') return 1;
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    run_folder = fd;
    return 1;
}

void leave_folder() {
    if (run_folder != AT_FDCWD) close(run_folder);
    run_folder = AT_FDCWD;
}

int folder_open(std::string_view name, int flags, mode_t mode) {
    return openat(run_folder, c_name(name).c_str(), flags | O_CLOEXEC, mode);
}

FILE* folder_fopen(std::string_view name, const char* mode) {
    bool ok = false;
    const int flags = open_flags(mode, &ok);
    if (!ok) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = folder_open(name, flags, 0666);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, mode);
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

int folder_stat(std::string_view name, struct stat* info) { return fstatat(run_folder, c_name(name).c_str(), info, 0); }

int folder_lstat(std::string_view name, struct stat* info) {
    return fstatat(run_folder, c_name(name).c_str(), info, AT_SYMLINK_NOFOLLOW);
}

int folder_unlink(std::string_view name) { return unlinkat(run_folder, c_name(name).c_str(), 0); }

int folder_rename(std::string_view from, std::string_view to) {
    return renameat(run_folder, c_name(from).c_str(), run_folder, c_name(to).c_str());
}

ssize_t folder_readlink(std::string_view name, char* buffer, size_t size) {
    return readlinkat(run_folder, c_name(name).c_str(), buffer, size);
}

DIR* folder_opendir() {
    const int fd = openat(run_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* folder = fdopendir(fd);
    if (folder == nullptr) close(fd);
    return folder;
}
