/*
 * Builds the new text in a sibling file and renames it over the target as the last step, so an
 * earlier failure has just the sibling to clean up.
 */
#include "ReplaceFile.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace streampeer {

bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode)
{
    const std::string temporary = path + ".new";
    // A leftover from an interrupted run would make O_EXCL refuse the open below. If the name is a
    // link, unlink removes the link, not its target.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // The mode asked for, whatever the umask took away.
    const bool written = done == text.size() && fchmod(fd, mode) == 0;
    // close comes first in the condition so the descriptor is released even when written is false.
    const bool ok = close(fd) == 0 && written;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace streampeer
