#pragma once
// The option-card publisher's own rotating log file (it does not use the
// unit's log sink): one line per call,
//   "[<local time>] [<LEVEL>] [<source file>:<line>] <message>"
// appended to <folder>/<name>; at 1 MiB the file is renamed <name>.<n+1>
// (n the highest number present) and only the ten highest numbers are kept.
//
// A flood must not rotate the history away: one process rotates at most once
// per kMinRotationInterval. A line that finds the file full sooner is dropped
// and counted. Ten kept files therefore hold at least ten intervals of the
// log however fast lines come (the callers limit what outside input makes
// them write, so the valve is for what they cannot foresee).
//
// Thread-safe, and safe for several processes writing one file: every line
// and every rotation happen under a lock on "<folder>/.<name>.lock" (flock),
// a file private to the user (0600; one another user owns is not used). A
// line waits for a lock another process holds kLockWait after the file last
// grew (or was rotated), kLockWaitLongest at most, and is then dropped and
// counted: writers that share the file and keep the lock busy hand it on
// (the lock is only tried, so one may find it taken for a long stretch on
// loaded cores), while a holder that writes nothing holds a line up only
// kLockWait. After such a wait, lines try the lock once without waiting
// until it is had again, so a process that keeps the lock holds up no
// program. A lock file that cannot be used (not a regular file, another
// user's) leaves the lines written without the lock.
// Files are opened without following links and without waiting, and only a
// regular file is written: a FIFO, a device or a link in place of the log
// is refused. A line that cannot be written (refused file, full disc, file
// size limit, the lock held elsewhere) is dropped and counted; the first of
// a stretch is reported on standard error. The count goes into the file as
// a WARNING line of its own, "<n> lines dropped: ...", before the next line
// written, or, when none can be, on standard error when the log is
// destroyed.

#include <chrono>
#include <cstdarg>
#include <mutex>
#include <string>
#include <sys/types.h>

#define FILE_LOG_PRINTF(f, a) __attribute__((format(printf, f, a)))

class cFileLog
{
public:
    enum Level { Debug = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

    using Clock = std::chrono::steady_clock;
    static constexpr off_t kRotateSize = 1048576;
    static constexpr int kKeepRotated = 10;
    static constexpr Clock::duration kMinRotationInterval = std::chrono::seconds(60);
    // Far beyond what a writer holds the lock for (a line, a rotation); the
    // longest wait, while others' lines keep coming, far below the
    // supervisor's 5 s for an end.
    static constexpr Clock::duration kLockWait = std::chrono::milliseconds(200);
    static constexpr Clock::duration kLockWaitLongest = std::chrono::seconds(2);

    // folder is an absolute path as the program sees it (already under the
    // run root).
    cFileLog(std::string folder, std::string name);
    ~cFileLog();
    cFileLog(const cFileLog&) = delete;
    cFileLog& operator=(const cFileLog&) = delete;

    void SetMinLevel(Level level) { mMinLevel = level; }
    // For tests: rotate at a smaller size, as often as the file fills (0);
    // time the rotations and the waits for the lock on another clock.
    void SetRotateSize(off_t size) { mRotateSize = size; }
    void SetMinRotationInterval(Clock::duration interval) { mMinRotationInterval = interval; }
    void SetClock(Clock::time_point (*now)()) { mpNow = now; }
    // For tests: other waits for another process's lock than kLockWait and
    // kLockWaitLongest.
    void SetLockWaits(Clock::duration wait, Clock::duration longest)
    {
        mLockWait = wait;
        mLockWaitLongest = longest;
    }

    void Write(Level level, const char* file, int line, const char* format, ...) FILE_LOG_PRINTF(5, 6);
    void WriteV(Level level, const char* file, int line, const char* format, va_list args);

    const std::string& Path() const { return mPath; }
    static const char* LevelName(Level level);

private:
    // Opens the lock file and takes the cross-process lock. -1 when it
    // cannot: the line is then written without it, unless *heldElsewhere
    // (another process kept it past the wait: the line is dropped).
    int Lock(bool* heldElsewhere);
    std::string LockPath() const;
    int OpenLog();
    // Opens the file for the next line, rotating it when it is full, and
    // writes the count of the lines dropped before it; -1 when the line is
    // to be dropped (the rotation came too soon, or the file cannot be
    // opened: counted).
    int OpenForLine();
    // Counts a dropped line (reason, else errno, says why; the first of a
    // stretch is reported).
    void CountDropped(const char* reason = nullptr);
    void Rotate();
    // A WARNING line of the log's own, straight into the open file.
    static bool WriteNote(int fd, const char* file, int line, const char* format, ...) FILE_LOG_PRINTF(4, 5);
    // "[<local time>] [<LEVEL>] [<file>:<line>] <message>\n" into out; its
    // size.
    static size_t FormatLine(char (&out)[4096], Level level, const char* file, int line, const char* format,
                             va_list args);
    // Highest n of "<name>.<n>" in the folder; 0 when none, -1 when the
    // folder cannot be read.
    int HighestRotated();
    void DropOldest();

    std::string mFolder;
    std::string mName;
    std::string mPath;
    std::mutex mLock;
    Level mMinLevel = Debug;
    off_t mRotateSize = kRotateSize;
    Clock::duration mMinRotationInterval = kMinRotationInterval;
    Clock::time_point (*mpNow)() = nullptr;
    Clock::duration mLockWait = kLockWait;
    Clock::duration mLockWaitLongest = kLockWaitLongest;
    bool mbRotated = false;           // this process rotated the file once
    Clock::time_point mLastRotation{}; // when
    unsigned mDropped = 0;            // lines dropped since the last written
    bool mbLockedOut = false;         // the last wait for the lock ran out
};

#define FILE_LOG(log, level, format, ...) (log).Write((level), __FILE_NAME__, __LINE__, format, ##__VA_ARGS__)
