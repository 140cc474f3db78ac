// The publishers' logs: the rotating file log (line form, rotation and the
// ten kept files, several processes on one file), the signal log (names,
// decimal writer, size limit) and the signal handler, each signal in a
// forked child.

#include "FileLog.h"
#include "PublisherSignals.h"
#include "RunRoot.h"
#include "SignalLog.h"

#include "testsupport/FileText.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::FileText;
using testsupport::cRunRootTest;

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// "[YYYY-MM-DD hh:mm:ss] [LEVEL] [file:line] message"
bool StampedLine(const std::string& line)
{
    int y, mo, d, h, mi, s, n = 0;
    char level[16], where[64];
    if (sscanf(line.c_str(), "[%4d-%2d-%2d %2d:%2d:%2d] [%15[A-Z]] [%63[^]]]%n", &y, &mo, &d, &h, &mi, &s, level,
               where, &n) != 8)
        return false;
    return std::string(where).find(':') != std::string::npos &&
           line.compare(n, 1, " ") == 0;
}

// A whole line of the writer test: writer w wrote it from its own line
// number, with 40 letters of its own.
bool WriterLine(const std::string& line)
{
    const size_t at = line.find("] [INFO] [w:");
    int w1 = -1, w2 = -2, i = -1;
    char letters[64] = {};
    if (!StampedLine(line) || at == std::string::npos ||
        sscanf(line.c_str() + at, "] [INFO] [w:%d] writer %d line %d %63s", &w1, &w2, &i, letters) != 4)
        return false;
    return w1 == w2 && std::string(letters) == std::string(40, static_cast<char>('a' + w1));
}

class FileLogTest : public cRunRootTest
{
protected:
    std::string Folder() const { return mRunRoot.Path() + "/logger"; }
};

TEST_F(FileLogTest, LinesCarryTimeLevelSourceAndMessage)
{
    cFileLog log(Folder(), "Cardcast.log");
    FILE_LOG(log, cFileLog::Info, "Cardcast started %d", 42);
    log.Write(cFileLog::Error, "x.cpp", 7, "%s", "broken");
    log.SetMinLevel(cFileLog::Warning);
    log.Write(cFileLog::Info, "x.cpp", 8, "filtered");
    const std::string text = FileText(Folder() + "/Cardcast.log");
    std::istringstream lines(text);
    std::string each;
    int count = 0;
    while (std::getline(lines, each)) {
        EXPECT_TRUE(StampedLine(each)) << each;
        ++count;
    }
    EXPECT_EQ(count, 2);
    EXPECT_NE(text.find("[INFO] [PublisherLogTest.cpp:"), std::string::npos) << text;
    EXPECT_NE(text.find("] Cardcast started 42\n"), std::string::npos);
    EXPECT_NE(text.find("[ERROR] [x.cpp:7] broken\n"), std::string::npos);
    EXPECT_EQ(text.find("filtered"), std::string::npos);
}

TEST_F(FileLogTest, RotationKeepsTheTenHighestNumbers)
{
    cFileLog log(Folder(), "Cardcast.log");
    log.SetRotateSize(100);
    log.Write(cFileLog::Info, "f", 1, "%s", "first line is written before any rotation happens");
    for (int n = 1; n <= 10; ++n)
        std::ofstream(Folder() + "/Cardcast.log." + std::to_string(n)) << n;
    std::ofstream(Folder() + "/Cardcast.log.x") << "not a rotated file";
    std::ofstream(Folder() + "/Cardcast.log.3b") << "not a rotated file";
    log.Write(cFileLog::Info, "f", 2, "%s", std::string(120, 'a').c_str()); // now over 100 bytes
    log.Write(cFileLog::Info, "f", 3, "%s", "after the rotation");
    EXPECT_TRUE(Exists(Folder() + "/Cardcast.log.11"));
    EXPECT_FALSE(Exists(Folder() + "/Cardcast.log.1"));
    for (int n = 2; n <= 11; ++n)
        EXPECT_TRUE(Exists(Folder() + "/Cardcast.log." + std::to_string(n))) << n;
    EXPECT_TRUE(Exists(Folder() + "/Cardcast.log.x"));
    EXPECT_TRUE(Exists(Folder() + "/Cardcast.log.3b"));
    EXPECT_NE(FileText(Folder() + "/Cardcast.log.11").find("first line"), std::string::npos);
    const std::string current = FileText(Folder() + "/Cardcast.log");
    EXPECT_EQ(current.find("first line"), std::string::npos);
    EXPECT_NE(current.find("after the rotation"), std::string::npos);
}

cFileLog::Clock::time_point gLogNow{};
cFileLog::Clock::time_point LogNow() { return gLogNow; }

// Lines faster than the log may rotate: the first rotation comes when the
// file is full, the next not before the interval; what came between is
// dropped and counted in the file, so the ten kept files cannot be filled
// by a flood and the start of the log stays.
TEST_F(FileLogTest, AFloodRotatesAtMostOncePerIntervalAndTheStartStays)
{
    cFileLog log(Folder(), "Cardcast.log");
    log.SetRotateSize(1000);
    log.SetClock(&LogNow);
    log.Write(cFileLog::Info, "f", 1, "%s", "the start of the run");
    const std::string line(100, 'x');
    constexpr int kLines = 2000;
    for (int i = 0; i < kLines; ++i)
        log.Write(cFileLog::Info, "f", 2, "%s", line.c_str());
    EXPECT_TRUE(Exists(Folder() + "/Cardcast.log.1"));
    EXPECT_FALSE(Exists(Folder() + "/Cardcast.log.2"));
    EXPECT_NE(FileText(Folder() + "/Cardcast.log.1").find("the start of the run"), std::string::npos);

    gLogNow += cFileLog::kMinRotationInterval;
    log.Write(cFileLog::Info, "f", 3, "%s", "after the interval");
    EXPECT_TRUE(Exists(Folder() + "/Cardcast.log.2"));
    const std::string current = FileText(Folder() + "/Cardcast.log");
    EXPECT_NE(current.find("after the interval"), std::string::npos);
    // Every line is in a file or counted as dropped.
    int dropped = -1;
    const size_t note = current.find("] [WARNING] [FileLog.cpp:");
    ASSERT_NE(note, std::string::npos) << current;
    ASSERT_EQ(sscanf(current.c_str() + current.find("] ", note + 12) + 2, "%d lines dropped", &dropped), 1);
    size_t kept = 0;
    for (const char* name : {"/Cardcast.log.1", "/Cardcast.log.2"}) {
        const std::string text = FileText(Folder() + name);
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++kept;
    }
    EXPECT_EQ(kept + static_cast<size_t>(dropped), static_cast<size_t>(kLines));
    EXPECT_GT(dropped, 0);
}

TEST_F(FileLogTest, ALinkInPlaceOfTheLogIsNotFollowed)
{
    ASSERT_EQ(mkdir(Folder().c_str(), 0755), 0);
    const std::string target = mRunRoot.Path() + "/target";
    std::ofstream(target) << "keep";
    ASSERT_EQ(symlink(target.c_str(), (Folder() + "/Cardcast.log").c_str()), 0);
    cFileLog log(Folder(), "Cardcast.log");
    log.Write(cFileLog::Info, "f", 1, "%s", "must not land in the target");
    EXPECT_EQ(FileText(target), "keep");
}

// The count of the dropped lines in a log's text (its note), -1 when none.
int DroppedNote(const std::string& text)
{
    const size_t note = text.find("] [WARNING] [FileLog.cpp:");
    int dropped = -1;
    if (note != std::string::npos)
        sscanf(text.c_str() + text.find("] ", note + 12) + 2, "%d lines dropped", &dropped);
    return dropped;
}

// Something other than a regular file in place of the log: nothing is
// written into it, nothing waits on it, each line is counted, and the
// count comes before the first line written once a file can be made.
struct Obstacle
{
    const char* name;
    // Puts it at path; returns a descriptor to close afterwards, or -1.
    int (*make)(const std::string& path, const std::string& spare);
    // What reached it, read through the descriptor or the spare file.
    std::string (*reached)(int fd, const std::string& spare);
};

const Obstacle kObstacles[] = {
    {"a FIFO with a reader (opening it for writing would succeed)",
     [](const std::string& path, const std::string&) {
         return mkfifo(path.c_str(), 0644) == 0 ? open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
     },
     [](int fd, const std::string&) {
         char buffer[4096];
         const ssize_t n = read(fd, buffer, sizeof buffer);
         return n > 0 ? std::string(buffer, size_t(n)) : std::string();
     }},
    {"a FIFO without a reader (opening it for writing would wait)",
     [](const std::string& path, const std::string&) { return mkfifo(path.c_str(), 0644) == 0 ? -2 : -1; },
     [](int, const std::string&) { return std::string(); }},
    {"a link to a file",
     [](const std::string& path, const std::string& spare) {
         std::ofstream(spare) << "keep";
         return symlink(spare.c_str(), path.c_str()) == 0 ? -2 : -1;
     },
     [](int, const std::string& spare) { return FileText(spare) == "keep" ? std::string() : FileText(spare); }},
};

TEST_F(FileLogTest, AnythingButARegularFileIsRefusedWithoutWaitingAndCounted)
{
    for (const Obstacle& o : kObstacles) {
        SCOPED_TRACE(o.name);
        const std::string folder = Folder() + "/" + std::to_string(&o - kObstacles);
        ASSERT_EQ(MakeFolderPath(folder, 0755), 0);
        const std::string path = folder + "/Cardcast.log";
        const std::string spare = folder + "/spare";
        const int fd = o.make(path, spare);
        ASSERT_NE(fd, -1);
        // In a child: a log that waits in open must fail the test, not hang it.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(10);
            cFileLog log(folder, "Cardcast.log");
            for (int i = 0; i < 3; ++i)
                log.Write(cFileLog::Info, "f", 1, "refused line %d", i);
            unlink(path.c_str());
            log.Write(cFileLog::Info, "f", 2, "%s", "once the way is clear");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(o.reached(fd, spare), "");
        if (fd >= 0)
            close(fd);
        // A log that waited in open left its FIFO: reading that would wait too.
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            ADD_FAILURE() << "nothing took the obstacle's place";
            continue;
        }
        const std::string text = FileText(path);
        EXPECT_EQ(DroppedNote(text), 3) << text;
        EXPECT_NE(text.find("once the way is clear"), std::string::npos) << text;
        EXPECT_EQ(text.find("refused line"), std::string::npos) << text;
    }
}

// Another process holds the lock file and keeps it: no line waits for it
// without end (in a child, so that a log that does fails the test rather
// than hang it), each is dropped and counted, and the count comes before
// the first line written once the lock is free. The time the held lines
// took is printed as a figure.
TEST_F(FileLogTest, ALockKeptByAnotherProcessHoldsNoLineUpAndItsLinesAreCounted)
{
    constexpr int kHeld = 20;
    ASSERT_EQ(MakeFolderPath(Folder(), 0755), 0);
    // The other process's own open of the file: its lock is not the log's.
    const int holder = open((Folder() + "/.Cardcast.log.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(10);
        cFileLog log(Folder(), "Cardcast.log");
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kHeld; ++i)
            log.Write(cFileLog::Info, "f", 1, "held line %d", i);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(cFileLog::kLockWait);
        printf("%d lines while another process kept the lock: %.0f ms in all (one wait of at most %lld ms)\n", kHeld,
               ms, static_cast<long long>(bound.count()));
        fflush(stdout);
        // The descriptor came with the fork: the same lock, let go here.
        flock(holder, LOCK_UN);
        log.Write(cFileLog::Info, "f", 2, "%s", "once the lock is free");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the log waited for the lock: status " << status;
    const std::string text = FileText(Folder() + "/Cardcast.log");
    EXPECT_EQ(DroppedNote(text), kHeld) << text;
    EXPECT_EQ(text.find("held line"), std::string::npos) << text;
    EXPECT_NE(text.find("once the lock is free"), std::string::npos) << text;
}

// The clock of a log in a child: milliseconds the test moves on, and how
// often the log read it, in memory the two share.
struct SharedClock
{
    std::atomic<long long> ms{0};
    std::atomic<long long> reads{0};
};
SharedClock* gShared = nullptr;
cFileLog::Clock::time_point SharedNow()
{
    gShared->reads.fetch_add(1);
    return cFileLog::Clock::time_point(std::chrono::milliseconds(gShared->ms.load()));
}

// The test keeps the log's lock and writes line after line into the file,
// as writers that keep the lock busy look to a waiter that only tries it
// now and then (they hand it on without a pause it would find). A line in
// a child waits while the file grows, its longest wait at most: one that
// gets the lock in that time is written, one that does not is dropped and
// counted, and its next line is written once the lock is free. The child's
// clock is the test's, moved on 0.9 s after each line, less than the wait
// without growth (1 s): whatever the scheduling, every wait that runs out
// saw a line written, so the rows hold on any load.
TEST_F(FileLogTest, AWaitForTheLockLastsWhileTheFileGrows)
{
    using std::chrono::milliseconds;
    const struct
    {
        const char* what;
        int lines;            // the test's lines under the lock; 0: until the line gave up
        milliseconds longest; // the waiting line's longest wait
        bool written;         // the waiting line gets in
    } cases[] = {{"for a while", 3, milliseconds(8000), true},
                 {"past the longest wait", 0, milliseconds(2000), false}};
    void* shared = mmap(nullptr, sizeof(SharedClock), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    gShared = new (shared) SharedClock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gShared->ms = 0;
        gShared->reads = 0;
        const std::string folder = Folder() + "/" + std::to_string(&c - cases);
        ASSERT_EQ(MakeFolderPath(folder, 0755), 0);
        const std::string path = folder + "/Cardcast.log";
        const int lock = open((folder + "/.Cardcast.log.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        const int file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_GE(file, 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        int gaveUp[2], freed[2];
        ASSERT_EQ(pipe(gaveUp), 0);
        ASSERT_EQ(pipe(freed), 0);
        const pid_t waiter = fork();
        ASSERT_GE(waiter, 0);
        if (waiter == 0) {
            alarm(20);
            close(lock); // the fork's copy shares the test's lock
            cFileLog log(folder, "Cardcast.log");
            log.SetClock(&SharedNow);
            log.SetLockWaits(std::chrono::seconds(1), c.longest);
            log.Write(cFileLog::Info, "f", 1, "%s", "the waiting line");
            char byte = 'x';
            if (write(gaveUp[1], &byte, 1) != 1 || read(freed[0], &byte, 1) != 1)
                _exit(2);
            log.Write(cFileLog::Info, "f", 2, "%s", "the next line");
            _exit(0);
        }
        close(gaveUp[1]);
        close(freed[0]);
        // Once the line waits (it read the clock again after a try), the
        // file grows and the clock moves on, line by line, each time until
        // the line looked at the clock again or gave up.
        const auto gaveUpYet = [&] {
            pollfd done{gaveUp[0], POLLIN, 0};
            return poll(&done, 1, 0) == 1;
        };
        ASSERT_TRUE(testsupport::WaitUntil([] { return gShared->reads.load() >= 2; }, std::chrono::seconds(10)));
        for (int i = 0; (c.lines == 0 || i < c.lines) && !gaveUpYet(); ++i) {
            ASSERT_LT(i, 100) << "the line waits on";
            ASSERT_EQ(write(file, "the test's line\n", 16), 16);
            gShared->ms += 900;
            const long long reads = gShared->reads.load();
            ASSERT_TRUE(testsupport::WaitUntil([&] { return gShared->reads.load() > reads || gaveUpYet(); },
                                               std::chrono::seconds(10)));
        }
        flock(lock, LOCK_UN);
        close(lock);
        close(file);
        ASSERT_EQ(write(freed[1], "x", 1), 1);
        close(freed[1]);
        int status = 0;
        ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
        close(gaveUp[0]);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the log waited for the lock: status " << status;
        const std::string text = FileText(path);
        EXPECT_EQ(text.find("the waiting line") != std::string::npos, c.written) << text;
        EXPECT_EQ(DroppedNote(text), c.written ? -1 : 1) << text;
        EXPECT_NE(text.find("the next line"), std::string::npos) << text;
    }
    munmap(shared, sizeof(SharedClock));
}

// flock needs no more than a descriptor open for reading: a lock file
// others may read is one they may hold. The log makes it private, and
// narrows one an older run left readable by everyone.
TEST_F(FileLogTest, TheLockFileIsPrivateToItsUser)
{
    const struct
    {
        const char* what;
        bool leftWide;
    } cases[] = {{"made by the log", false}, {"left readable by everyone", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Folder() + "/" + std::to_string(&c - cases);
        ASSERT_EQ(MakeFolderPath(folder, 0755), 0);
        const std::string lockPath = folder + "/.Cardcast.log.lock";
        if (c.leftWide) {
            const int fd = open(lockPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(fchmod(fd, 0644), 0); // whatever the umask
            close(fd);
        }
        cFileLog log(folder, "Cardcast.log");
        log.Write(cFileLog::Info, "f", 1, "%s", "a line");
        struct stat st;
        ASSERT_EQ(lstat(lockPath.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "mode " << std::oct << (st.st_mode & 0777);
        EXPECT_NE(FileText(folder + "/Cardcast.log").find("a line"), std::string::npos);
    }
}

// A full disc, or the file size limit (here, with SIGXFSZ ignored as a
// program that must not die of its log would have it): every line that
// does not fit is counted, and the count is written once a line fits again.
TEST_F(FileLogTest, LinesThatDoNotFitAreCountedAndTheCountWrittenWhenTheyFitAgain)
{
    constexpr rlim_t kLimit = 1000;
    constexpr int kLines = 50;
    ASSERT_EQ(MakeFolderPath(Folder(), 0755), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t old = limit.rlim_cur;
        limit.rlim_cur = kLimit;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        {
            cFileLog log(Folder(), "Cardcast.log");
            for (int i = 0; i < kLines; ++i)
                log.Write(cFileLog::Info, "f", 1, "line %02d %s", i, std::string(60, 'x').c_str());
            limit.rlim_cur = old;
            setrlimit(RLIMIT_FSIZE, &limit);
            log.Write(cFileLog::Info, "f", 2, "%s", "room again");
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string text = FileText(Folder() + "/Cardcast.log");
    // Whole lines up to the limit; a line cut at the limit counts as dropped.
    int whole = 0;
    std::istringstream lines(text.substr(0, kLimit));
    for (std::string each; std::getline(lines, each);)
        whole += !lines.eof() && each.find(std::string(60, 'x')) != std::string::npos;
    EXPECT_GT(whole, 0);
    EXPECT_EQ(DroppedNote(text), kLines - whole) << text;
    EXPECT_NE(text.find("room again", kLimit), std::string::npos) << text;
}

TEST_F(FileLogTest, SeveralProcessesShareOneFileLineByLine)
{
    constexpr int kWriters = 4;
    constexpr int kLines = 300;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            cFileLog log(Folder(), "Cardcast.log");
            log.SetRotateSize(20000);
            log.SetMinRotationInterval(cFileLog::Clock::duration::zero()); // every line kept
            // Waits no stall of a writer on loaded cores comes near: what is
            // held here is whole lines and rotations among the sharers; the
            // waits' bounds are held above and below.
            log.SetLockWaits(std::chrono::seconds(30), std::chrono::seconds(60));
            for (int i = 0; i < kLines; ++i)
                log.Write(cFileLog::Info, "w", w, "writer %d line %d %s", w, i, std::string(40, 'a' + w).c_str());
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every line whole, none lost, over the current and the rotated files.
    int whole = 0;
    std::vector<std::string> files{Folder() + "/Cardcast.log"};
    for (int n = 1; n <= 20; ++n)
        files.push_back(Folder() + "/Cardcast.log." + std::to_string(n));
    int rotated = 0;
    for (const std::string& file : files) {
        if (!Exists(file))
            continue;
        rotated += file.find(".log.") != std::string::npos;
        std::istringstream lines(FileText(file));
        std::string each;
        while (std::getline(lines, each)) {
            ASSERT_TRUE(WriterLine(each)) << each;
            ++whole;
        }
    }
    EXPECT_GT(rotated, 0) << "the writers should have rotated the file";
    EXPECT_LE(rotated, cFileLog::kKeepRotated);
    // With at most ten rotated files kept some lines may be gone, but only
    // whole files of them: what is there adds up to whole lines.
    EXPECT_GT(whole, 0);
    if (rotated < cFileLog::kKeepRotated) {
        EXPECT_EQ(whole, kWriters * kLines);
    }
}

TEST(SignalLogTest, NamesFollowTheLinuxNumbering)
{
    struct Case
    {
        int n;
        const char* name;
    } cases[] = {{2, "SIGINT"},   {3, "SIGQUIT"},  {4, "SIGILL"},   {5, "SIGTRAP"},  {6, "SIGABRT"},
                 {7, "SIGBUS"},   {8, "SIGFPE"},   {9, "SIGKILL"},  {10, "SIGUSR1"}, {11, "SIGSEGV"},
                 {12, "SIGUSR2"}, {13, "SIGPIPE"}, {14, "SIGALRM"}, {15, "SIGTERM"}, {16, "UNKNOWN"},
                 {17, "SIGCHLD"}, {18, "SIGCONT"}, {19, "SIGSTOP"}, {20, "SIGTSTP"}, {21, "UNKNOWN"},
                 {64, "UNKNOWN"}, {0, "UNKNOWN"},  {-1, "UNKNOWN"}};
    for (const Case& c : cases)
        EXPECT_STREQ(SignalName(c.n), c.name) << c.n;
}

class SignalFileTest : public cRunRootTest
{
protected:
    std::string Path() const { return mRunRoot.Path() + "/CardcastSignal.log"; }

    std::string Decimal(long value)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        WriteDecimal(fds[1], value);
        close(fds[1]);
        char buffer[64] = {};
        const ssize_t n = read(fds[0], buffer, sizeof(buffer) - 1);
        close(fds[0]);
        return std::string(buffer, n > 0 ? n : 0);
    }
};

TEST_F(SignalFileTest, WriteDecimalWritesSignedNumbers)
{
    EXPECT_EQ(Decimal(0), "0");
    EXPECT_EQ(Decimal(7), "7");
    EXPECT_EQ(Decimal(-15), "-15");
    EXPECT_EQ(Decimal(2147483647), "2147483647");
    EXPECT_EQ(Decimal(-9223372036854775807L - 1), "-9223372036854775808");
}

TEST_F(SignalFileTest, AFullLogIsEmptiedBeforeTheNextLine)
{
    WriteSignalLog(Path().c_str(), 11, "first\n");
    EXPECT_EQ(FileText(Path()), "[SIGNAL 11 (SIGSEGV)] first\n");
    {
        std::ofstream file(Path(), std::ios::trunc);
        file << std::string(kSignalLogLimit - 1, 'x');
    }
    WriteSignalLog(Path().c_str(), 6, "kept\n");
    EXPECT_EQ(FileText(Path()).size(), static_cast<size_t>(kSignalLogLimit - 1) + 26);
    {
        std::ofstream file(Path(), std::ios::trunc);
        file << std::string(kSignalLogLimit, 'x');
    }
    WriteSignalLog(Path().c_str(), 6, "fresh\n");
    EXPECT_EQ(FileText(Path()), "[SIGNAL 6 (SIGABRT)] fresh\n");
}

struct ChildResult
{
    bool exited = false;
    int code = -1;
    int signal = 0;
    int interrupts = -1; // written by a child that survived
};

// Forks a child that installs the handler, raises n, and reports.
ChildResult RaiseInChild(const std::string& logPath, int n, publishersignals::HeaderStyle style)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int signals[] = {SIGTSTP, SIGINT, SIGSEGV, SIGTERM, SIGILL, SIGABRT, SIGFPE, SIGBUS, SIGQUIT, SIGTRAP};
        publishersignals::Install(logPath.c_str(), style, signals, sizeof(signals) / sizeof(signals[0]));
        raise(n);
        // A request to end: the program goes on to end by itself.
        const bool woken = publishersignals::WaitInterrupted(5000);
        const int count = woken ? publishersignals::InterruptCount() : -1;
        if (write(fds[1], &count, sizeof(count)) != sizeof(count))
            _exit(3);
        _exit(0);
    }
    close(fds[1]);
    ChildResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.exited = WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    int count = -1;
    if (read(fds[0], &count, sizeof(count)) == sizeof(count))
        r.interrupts = count;
    close(fds[0]);
    return r;
}

TEST_F(SignalFileTest, CrashSignalsAreLoggedAndEndTheProcessByTheSignal)
{
    struct Case
    {
        int n;
        const char* header;
        const char* description;
    } cases[] = {
        {SIGSEGV, "\n -------signal_handler---- \n", "Segmentation fault detected\n"},
        {SIGILL, "Signal received\n", "Illegal instruction detected\n"},
        {SIGABRT, "Signal received\n", "Abort signal detected\n"},
        {SIGFPE, "Signal received\n", "Floating point exception detected\n"},
        {SIGBUS, "Signal received\n", "Bus error detected\n"},
        {SIGQUIT, "Signal received\n", "Quit signal detected (can generate core dump)\n"},
        {SIGTRAP, "Signal received\n", "Trace trap detected\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SignalName(c.n));
        unlink(Path().c_str());
        const ChildResult r = RaiseInChild(Path(), c.n, publishersignals::HeaderStyle::Cardcast);
        EXPECT_FALSE(r.exited) << "a crash never ends with an exit status";
        EXPECT_EQ(r.signal, c.n);
        const std::string prefix = std::string("[SIGNAL ") + std::to_string(c.n) + " (" + SignalName(c.n) + ")] ";
        EXPECT_EQ(FileText(Path()), prefix + c.header + prefix + c.description + prefix + "Exiting due to signal\n");
    }
    unlink(Path().c_str());
    const ChildResult r = RaiseInChild(Path(), SIGILL, publishersignals::HeaderStyle::Audiocast);
    EXPECT_EQ(r.signal, SIGILL);
    EXPECT_EQ(FileText(Path()).rfind("[SIGNAL 4 (SIGILL)] \n -------signal_handler---- \n", 0), 0u) << FileText(Path());
}

TEST_F(SignalFileTest, EndRequestsWakeTheProgramWithoutEndingIt)
{
    for (int n : {SIGINT, SIGTERM, SIGTSTP}) {
        SCOPED_TRACE(SignalName(n));
        unlink(Path().c_str());
        const ChildResult r = RaiseInChild(Path(), n, publishersignals::HeaderStyle::Cardcast);
        EXPECT_TRUE(r.exited && r.code == 0);
        EXPECT_EQ(r.interrupts, 1);
        EXPECT_FALSE(Exists(Path())) << "an end request is not a fault to log";
    }
}

} // namespace
