#include "SettingFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads up to text->size() bytes; the count read, or -1 with errno.
ssize_t ReadUpTo(int fd, std::string* text)
{
    size_t done = 0;
    while (done < text->size()) {
        const ssize_t n = read(fd, &(*text)[done], text->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

} // namespace

int ReadSettingFile(const std::string& path, size_t maxBytes, std::string* text, struct stat* status)
{
    text->clear();
    struct stat st {};
    if (status != nullptr)
        *status = st;
    // O_NONBLOCK: opening a FIFO for reading waits for a writer, and some
    // devices wait in open too; the descriptor is refused below before any
    // read. O_NOCTTY: a terminal named here must not become ours.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    if (fstat(fd, &st) != 0)
        result = errno;
    else if (!S_ISREG(st.st_mode))
        result = EINVAL;
    else if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes)
        result = EFBIG;
    if (status != nullptr)
        *status = st;
    if (result == 0) {
        // One byte more than the file holds tells a file still being
        // written from a whole one; the text is read in place (no copy of
        // a secret is left behind in a reallocated buffer).
        text->resize(size_t(st.st_size) + 1);
        const ssize_t n = ReadUpTo(fd, text);
        if (n < 0) {
            result = errno;
        } else if (size_t(n) > size_t(st.st_size)) {
            // It grew after fstat: read again later rather than take a
            // text of unknown length, perhaps past maxBytes.
            explicit_bzero(&(*text)[0], text->size());
            result = uint64_t(st.st_size) + 1 > maxBytes ? EFBIG : EAGAIN;
        } else {
            text->resize(size_t(n));
        }
        if (result != 0)
            text->clear();
    }
    close(fd);
    return result;
}

const char* SettingFileError(int error)
{
    switch (error) {
    case EINVAL:
        return "not a regular file";
    case EFBIG:
        return "larger than allowed";
    case EAGAIN:
        return "changed while it was read";
    default:
        return std::strerror(error);
    }
}
