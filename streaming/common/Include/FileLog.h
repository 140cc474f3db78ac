#pragma once
// The option-card publisher's own rotating log file (it does not use the
// unit's log sink): one line per call,
//   "[<local time>] [<LEVEL>] [<source file>:<line>] <message>"
// appended to <folder>/<name>; at 1 MiB the file is renamed <name>.<n+1>
// (n the highest number present) and only the ten highest numbers are kept.
//
// Thread-safe, and safe for several processes writing one file: every line
// and every rotation happen under a lock on "<folder>/.<name>.lock" (flock).
// Files are opened without following links. A logging failure is reported on
// standard error and otherwise ignored.

#include <cstdarg>
#include <mutex>
#include <string>
#include <sys/types.h>

#define FILE_LOG_PRINTF(f, a) __attribute__((format(printf, f, a)))

class cFileLog
{
public:
    enum Level { Debug = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

    static constexpr off_t kRotateSize = 1048576;
    static constexpr int kKeepRotated = 10;

    // folder is an absolute path as the program sees it (already under the
    // run root).
    cFileLog(std::string folder, std::string name);
    cFileLog(const cFileLog&) = delete;
    cFileLog& operator=(const cFileLog&) = delete;

    void SetMinLevel(Level level) { mMinLevel = level; }
    // For tests: rotate at a smaller size.
    void SetRotateSize(off_t size) { mRotateSize = size; }

    void Write(Level level, const char* file, int line, const char* format, ...) FILE_LOG_PRINTF(5, 6);
    void WriteV(Level level, const char* file, int line, const char* format, va_list args);

    const std::string& Path() const { return mPath; }
    static const char* LevelName(Level level);

private:
    // Opens the lock file and takes the cross-process lock; -1 when it
    // cannot (the line is then written without it).
    int Lock();
    int OpenLog();
    void Rotate();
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
};

#define FILE_LOG(log, level, format, ...) (log).Write((level), __FILE_NAME__, __LINE__, format, ##__VA_ARGS__)
