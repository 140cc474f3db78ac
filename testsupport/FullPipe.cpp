#include "testsupport/FullPipe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace testsupport {

long FillPipe(int writeEnd)
{
    (void)fcntl(writeEnd, F_SETPIPE_SZ, 4096); // the least it takes; else it is only slower to fill
    // A descriptor of its own, opened on the pipe: O_NONBLOCK set on
    // writeEnd would be its file description's, shared with the program.
    const int filler = open(("/proc/self/fd/" + std::to_string(writeEnd)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (filler < 0)
        return -1;
    char block[4096];
    std::memset(block, '.', sizeof block);
    long taken = 0;
    // Whole pages, then single bytes into the last page's room.
    for (size_t size : {sizeof block, size_t(1)}) {
        for (ssize_t n; (n = write(filler, block, size)) > 0;)
            taken += n;
    }
    const bool full = errno == EAGAIN;
    close(filler);
    return full ? taken : -1;
}

} // namespace testsupport
