/*
 * Writes signal reports to standard error and to a size-limited file. SignalHandler calls it, so
 * it works with plain system calls and stack buffers, without heap or stdio.
 */
#include "SignalLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

void Put(int fd, const char* text)
{
    size_t size = strlen(text);
    while (size > 0) {
        // write may take only part of the text, so the loop goes on with the rest.
        const ssize_t n = write(fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

// Signal 11 gives "[SIGNAL 11 (SIGSEGV)] " followed by the text.
void PutLine(int fd, int n, const char* text)
{
    Put(fd, "[SIGNAL ");
    WriteDecimal(fd, n);
    Put(fd, " (");
    Put(fd, SignalName(n));
    Put(fd, ")] ");
    Put(fd, text);
}

} // namespace

const char* SignalName(int n)
{
    // The index is the signal number in the common Linux numbering.
    static const char* const kNames[] = {
        "UNKNOWN", "UNKNOWN", "SIGINT",  "SIGQUIT", "SIGILL",  "SIGTRAP", "SIGABRT", "SIGBUS",  "SIGFPE",  "SIGKILL",
        "SIGUSR1", "SIGSEGV", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM", "UNKNOWN", "SIGCHLD", "SIGCONT", "SIGSTOP",
        "SIGTSTP"};
    return n >= 0 && n < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])) ? kNames[n] : "UNKNOWN";
}

void WriteDecimal(int fd, long value)
{
    char digits[32];
    int i = sizeof(digits);
    const bool negative = value < 0;
    // Work in the negative range: it holds LONG_MIN.
    long v = negative ? value : -value;
    do {
        // In C++ the remainder of a negative number is zero or negative: for -42 it is -2, and '0'
        // + 2 gives '2'.
        digits[--i] = static_cast<char>('0' - v % 10);
        v /= 10;
    } while (v != 0 && i > 1);
    if (negative)
        digits[--i] = '-';
    ssize_t unused = write(fd, digits + i, sizeof(digits) - i);
    (void)unused;
}

void WriteSignalLog(const char* path, int n, const char* text)
{
    PutLine(STDERR_FILENO, n, text);
    if (path == nullptr || path[0] == '\0')
        return;
    // A symbolic link as the last path component is refused, leaving only the standard error
    // output.
    const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const off_t size = lseek(fd, 0, SEEK_END);
    if (size >= kSignalLogLimit) {
        // Truncating does not move the file offset; without the seek the next write would leave a
        // gap of zeros.
        if (ftruncate(fd, 0) == 0)
            lseek(fd, 0, SEEK_SET);
    }
    PutLine(fd, n, text);
    close(fd);
}
