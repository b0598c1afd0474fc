#include "fileio/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

FILE* open_regular_file(const char* path, const char* mode)
{
    int flags = 0;
    bool truncate = false;
    const bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r':
            flags = update ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT;
            truncate = true;
            break;
        case 'a':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            errno = EINVAL;
            return nullptr;
    }
    // Non-blocking, so that a pipe without a writer (or reader) or a device
    // answers at once; the type is then checked on what was opened, not on
    // the path, which another process may change in between.
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (truncate && ::ftruncate(fd, 0) != 0)
        err = errno;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        err = errno;
    FILE* f = err == 0 ? ::fdopen(fd, mode) : nullptr;
    if (f == nullptr) {
        if (err == 0) err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

const char* open_failure_text(int err) { return err == EINVAL ? "not a regular file" : std::strerror(err); }
