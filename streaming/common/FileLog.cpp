#include "FileLog.h"

#include "RunRoot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// n when entry is exactly "<name>.<n>" with n a positive decimal number.
int RotatedNumber(const char* entry, const std::string& name)
{
    if (strncmp(entry, name.c_str(), name.size()) != 0 || entry[name.size()] != '.')
        return -1;
    const char* digits = entry + name.size() + 1;
    if (*digits == '\0' || strlen(digits) > 9 || strspn(digits, "0123456789") != strlen(digits))
        return -1;
    const int n = atoi(digits);
    return n > 0 ? n : -1;
}

// False when the whole of data could not be written (a full disc, the
// file size limit).
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// open(2) of a file the log writes, refused unless it is a regular file.
// O_NONBLOCK: opening a FIFO for writing waits for a reader (a device may
// wait too); the descriptor is refused before anything is written. O_NOCTTY:
// a terminal named here must not become ours. -1 with errno on failure.
int OpenRegular(const std::string& path, int flags, mode_t mode = 0644)
{
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The lock file, private to this user: flock needs no more than a
// descriptor open for reading, so anyone who can open the file can hold the
// log up. A file left wider by an older run is narrowed; one another user
// owns is refused like a FIFO. -1 with errno on failure.
int OpenLockFile(const std::string& path)
{
    const int fd = OpenRegular(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || ((st.st_mode & 077) != 0 && fchmod(fd, 0600) != 0)) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// What tells that the log's writers get on: the file as it stands (a
// rotation makes another file, a line a longer one).
struct Growth
{
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;

    static Growth Of(const std::string& path)
    {
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            return {};
        return {st.st_dev, st.st_ino, st.st_size};
    }
    bool operator!=(const Growth& o) const { return dev != o.dev || ino != o.ino || size != o.size; }
};

// flock(LOCK_EX) given up `wait` after the file at `grown` last changed, and
// `longest` after the start (zero: one try), on the clock `now`. A blocking
// flock could not be bounded, so the lock is tried without blocking, at
// pauses growing from 0.2 ms to 5 ms: short next to what a writer holds it
// for.
bool TakeWithin(int fd, const std::string& grown, cFileLog::Clock::duration wait, cFileLog::Clock::duration longest,
                cFileLog::Clock::time_point (*now)())
{
    using Clock = cFileLog::Clock;
    const auto start = now();
    const auto last = start + longest;
    auto until = std::min(start + wait, last);
    // Looked at once the lock is found taken: a free lock costs no stat.
    std::optional<Growth> seen;
    std::chrono::microseconds pause(200);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (!seen && wait > Clock::duration::zero())
            seen = Growth::Of(grown);
        const auto at = now();
        if (at >= until && seen) {
            const Growth growth = Growth::Of(grown);
            if (growth != *seen) {
                seen = growth;
                until = std::min(at + wait, last);
            }
        }
        if (at >= until) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - at));
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

} // namespace

cFileLog::cFileLog(std::string folder, std::string name)
    : mFolder(std::move(folder)), mName(std::move(name)), mPath(mFolder + "/" + mName)
{
}

cFileLog::~cFileLog()
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mDropped == 0)
        return;
    // The count goes into the file when it can take a line now; this try is
    // no line of its own, so a failure adds nothing to the count.
    const unsigned dropped = mDropped;
    bool heldElsewhere = false;
    const int lockFd = Lock(&heldElsewhere);
    const int fd = heldElsewhere ? -1 : OpenForLine();
    if (fd >= 0)
        close(fd);
    if (lockFd >= 0)
        close(lockFd);
    if (mDropped != 0)
        fprintf(stderr, "%u lines dropped from the log file %s\n", dropped, mPath.c_str());
}

const char* cFileLog::LevelName(Level level)
{
    switch (level) {
    case Debug:
        return "DEBUG";
    case Info:
        return "INFO";
    case Warning:
        return "WARNING";
    case Error:
        return "ERROR";
    case Fatal:
        return "FATAL";
    }
    return "UNKNOWN";
}

std::string cFileLog::LockPath() const
{
    return mFolder + "/." + mName + ".lock";
}

int cFileLog::Lock(bool* heldElsewhere)
{
    *heldElsewhere = false;
    const int fd = OpenLockFile(LockPath());
    if (fd < 0)
        return -1;
    // Once a wait has run out, lines try once until the lock is had again:
    // a holder that never lets go costs one wait, not one per line.
    const Clock::duration wait = mbLockedOut ? Clock::duration::zero() : mLockWait;
    if (TakeWithin(fd, mPath, wait, mbLockedOut ? wait : mLockWaitLongest, mpNow != nullptr ? mpNow : &Clock::now)) {
        mbLockedOut = false;
        return fd;
    }
    *heldElsewhere = errno == EWOULDBLOCK;
    mbLockedOut = mbLockedOut || *heldElsewhere;
    close(fd);
    return -1;
}

int cFileLog::OpenLog()
{
    return OpenRegular(mPath, O_WRONLY | O_APPEND | O_CREAT);
}

int cFileLog::HighestRotated()
{
    DIR* dir = opendir(mFolder.c_str());
    if (dir == nullptr)
        return -1;
    int highest = 0;
    while (const dirent* e = readdir(dir))
        highest = std::max(highest, RotatedNumber(e->d_name, mName));
    closedir(dir);
    return highest;
}

void cFileLog::DropOldest()
{
    DIR* dir = opendir(mFolder.c_str());
    if (dir == nullptr)
        return;
    std::vector<int> numbers;
    while (const dirent* e = readdir(dir)) {
        const int n = RotatedNumber(e->d_name, mName);
        if (n > 0)
            numbers.push_back(n);
    }
    closedir(dir);
    if (numbers.size() <= static_cast<size_t>(kKeepRotated))
        return;
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i + kKeepRotated < numbers.size(); ++i) {
        const std::string old = mPath + "." + std::to_string(numbers[i]);
        unlink(old.c_str());
    }
}

void cFileLog::Rotate()
{
    const int highest = HighestRotated();
    const int next = highest < 0 ? 1 : highest + 1;
    const std::string target = mPath + "." + std::to_string(next);
    if (rename(mPath.c_str(), target.c_str()) != 0) {
        fprintf(stderr, "Failed to rotate log file\n");
        return;
    }
    DropOldest();
}

void cFileLog::Write(Level level, const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(level, file, line, format, args);
    va_end(args);
}

size_t cFileLog::FormatLine(char (&out)[4096], Level level, const char* file, int line, const char* format,
                           va_list args)
{
    char stamp[32];
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    const int prefix = snprintf(out, sizeof(out), "[%s] [%s] [%s:%d] ", stamp, LevelName(level),
                                file != nullptr ? file : "?", line);
    size_t used = prefix < 0 ? 0 : std::min(static_cast<size_t>(prefix), sizeof(out) - 1);
    const int body = vsnprintf(out + used, sizeof(out) - used, format, args);
    if (body > 0)
        used = std::min(used + static_cast<size_t>(body), sizeof(out) - 2);
    out[used++] = '\n';
    return used;
}

void cFileLog::WriteV(Level level, const char* file, int line, const char* format, va_list args)
{
    if (level < mMinLevel)
        return;
    char message[4096];
    const size_t used = FormatLine(message, level, file, line, format, args);

    std::lock_guard<std::mutex> guard(mLock);
    MakeFolderPath(mFolder, 0755);
    bool heldElsewhere = false;
    const int lockFd = Lock(&heldElsewhere);
    if (heldElsewhere) {
        CountDropped("its lock is held by another process");
        return;
    }
    const int fd = OpenForLine();
    if (fd >= 0) {
        if (!WriteAll(fd, message, used))
            CountDropped();
        close(fd);
    }
    if (lockFd >= 0)
        close(lockFd);
}

void cFileLog::CountDropped(const char* reason)
{
    if (mDropped == 0)
        fprintf(stderr, "Log file %s cannot take lines (%s); they are counted\n", mPath.c_str(),
                reason != nullptr ? reason : strerror(errno));
    if (mDropped < ~0u)
        ++mDropped;
}

bool cFileLog::WriteNote(int fd, const char* file, int line, const char* format, ...)
{
    char note[4096];
    va_list args;
    va_start(args, format);
    const size_t used = FormatLine(note, Warning, file, line, format, args);
    va_end(args);
    return WriteAll(fd, note, used);
}

int cFileLog::OpenForLine()
{
    int fd = OpenLog();
    if (fd < 0) {
        CountDropped();
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size >= mRotateSize) {
        const Clock::time_point now = mpNow != nullptr ? mpNow() : Clock::now();
        close(fd);
        if (mbRotated && now - mLastRotation < mMinRotationInterval) {
            errno = EFBIG;
            CountDropped();
            return -1;
        }
        Rotate();
        mbRotated = true;
        mLastRotation = now;
        fd = OpenLog();
        if (fd < 0) {
            CountDropped();
            return -1;
        }
    }
    if (mDropped != 0 &&
        WriteNote(fd, __FILE_NAME__, __LINE__,
                  "%u lines dropped: the log was full, could not be written or was locked by another process",
                  mDropped))
        mDropped = 0;
    return fd;
}
