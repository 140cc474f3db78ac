// The sysfs GPIO tree as the kernel serves it.
#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "SimContext.h"
#include "SimGpioSysfs.h"

#include <atomic>
#include <fcntl.h>
#include <thread>

namespace {

class SimGpioSysfsTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        UseBoard(R"({"board": "main", "devices": [{"node": "/sys/class/gpio", "model": "gpio-sysfs",
                  "config": {"inputs": {"875": 1}}}]})");
        slot = Slot("/sys/class/gpio");
    }
    // Writes text (with len bytes) to a file of the tree: 0 or the errno.
    static int Put(const std::string& path, const char* text, size_t len)
    {
        const int fd = plat::Open(path, O_WRONLY);
        if (fd < 0)
            return errno;
        errno = 0;
        const ssize_t n = plat::Write(fd, text, len);
        const int err = n == ssize_t(len) ? 0 : errno;
        plat::Close(fd);
        return err;
    }
    static int Put(const std::string& path, const std::string& text) { return Put(path, text.data(), text.size()); }
    static std::string Get(const std::string& path)
    {
        const int fd = plat::Open(path, O_RDONLY);
        if (fd < 0)
            return "open failed";
        char buf[16] = {};
        const ssize_t n = plat::Read(fd, buf, sizeof buf);
        plat::Close(fd);
        return n < 0 ? "read failed" : std::string(buf, size_t(n));
    }
    static bool Exists(const std::string& dir)
    {
        const int fd = plat::Open(dir, O_RDONLY | O_DIRECTORY);
        if (fd >= 0)
            plat::Close(fd);
        return fd >= 0;
    }
    int Level(int line)
    {
        cSimContext ctx(mpSim->Image(), mpSim, slot);
        return cSimGpioSysfs::LineLevel(ctx, line);
    }
    int slot = -1;
};

TEST_F(SimGpioSysfsTest, ExportAndUnexportFollowTheKernel)
{
    const std::string root = "/sys/class/gpio";
    EXPECT_FALSE(Exists(root + "/gpio915"));
    const struct {
        const char* file;
        std::string text;
        int err;
    } steps[] = {
        {"/export", std::string("915\0", 4), 0}, // with its terminating zero byte
        {"/export", "915\n", EBUSY},
        {"/export", "873", EINVAL},              // below the first controller
        {"/export", "922", EINVAL},              // past the last
        {"/export", "gpio9", EINVAL},
        {"/unexport", "890", EINVAL},            // not exported
        {"/export", "0x37a", 0},                 // 890, numbers as the kernel parses them
        {"/unexport", "890", 0},
    };
    for (const auto& s : steps)
        EXPECT_EQ(Put(root + s.file, s.text), s.err) << s.file << " " << s.text;
    EXPECT_TRUE(Exists(root + "/gpio915"));
    EXPECT_FALSE(Exists(root + "/gpio890"));
    EXPECT_EQ(plat::Open(root + "/gpio890/value", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(SimGpioSysfsTest, DirectionAndValue)
{
    ASSERT_EQ(Put("/sys/class/gpio/export", "875"), 0);
    const std::string dir = "/sys/class/gpio/gpio875";
    EXPECT_EQ(Get(dir + "/direction"), "in\n");
    EXPECT_EQ(Get(dir + "/value"), "1\n"); // the outside level
    EXPECT_EQ(Put(dir + "/value", "0"), EPERM);
    const struct {
        std::string direction;
        int err;
        const char* reads;
        int level;
    } cases[] = {
        {std::string("out\0", 4), 0, "out\n", 0}, // "out" drives low
        {"high\n", 0, "out\n", 1},
        {"low", 0, "out\n", 0},
        {"in", 0, "in\n", 1},
        {"sideways", EINVAL, "in\n", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Put(dir + "/direction", c.direction), c.err) << c.direction;
        EXPECT_EQ(Get(dir + "/direction"), c.reads) << c.direction;
        EXPECT_EQ(Level(875), c.level) << c.direction;
    }
    ASSERT_EQ(Put(dir + "/direction", "out"), 0);
    EXPECT_EQ(Put(dir + "/value", std::string("1\0", 2)), 0);
    EXPECT_EQ(Get(dir + "/value"), "1\n");
    EXPECT_EQ(Put(dir + "/value", "x"), EINVAL);
    // Unexporting keeps the line driven.
    ASSERT_EQ(Put("/sys/class/gpio/unexport", "875"), 0);
    EXPECT_EQ(Level(875), 1);
    EXPECT_EQ(Level(800), -1);
}

TEST_F(SimGpioSysfsTest, ValueFileReadsFromItsPositionAndGoesWithTheUnexport)
{
    ASSERT_EQ(Put("/sys/class/gpio/export", "876"), 0);
    const int fd = plat::Open("/sys/class/gpio/gpio876/value", O_RDWR);
    ASSERT_GE(fd, 0);
    char c[4] = {};
    EXPECT_EQ(plat::Read(fd, c, 1), 1);
    EXPECT_EQ(c[0], '0');
    EXPECT_EQ(plat::Read(fd, c, 4), 1); // the newline
    EXPECT_EQ(plat::Read(fd, c, 4), 0); // end of file until the next seek
    ChipInput(slot, {"line", "876", "1"});
    ASSERT_EQ(plat::Lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(plat::Read(fd, c, 1), 1);
    EXPECT_EQ(c[0], '1');
    ASSERT_EQ(Put("/sys/class/gpio/unexport", "876"), 0);
    ASSERT_EQ(plat::Lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(plat::Read(fd, c, 1), -1);
    EXPECT_EQ(errno, ENODEV);
    plat::Close(fd);
}

// One descriptor used by two threads keeps one offset, as the kernel's
// does: a pread elsewhere neither moves it nor undoes a read's or a seek's
// move (each access once worked on a copy of the descriptor's record and
// wrote the copy back, the last writer's offset winning).
TEST_F(SimGpioSysfsTest, AnOffsetMovedByOneThreadIsNotUndoneByAnotherThreadsPread)
{
    ASSERT_EQ(Put("/sys/class/gpio/export", "878"), 0);
    const int fd = plat::Open("/sys/class/gpio/gpio878/value", O_RDONLY);
    ASSERT_GE(fd, 0);
    std::atomic<bool> done{false};
    std::atomic<int> preads{0};
    std::thread other([&] {
        char c[2];
        while (!done.load()) {
            if (plat::Pread(fd, c, 2, 0) == 2)
                preads.fetch_add(1);
        }
    });
    // As many rounds as the other thread's preads, however the threads are
    // scheduled (a cap only if it never runs).
    constexpr int kRounds = 3000;
    int wrong = 0;
    int rounds = 0;
    char c = 0;
    for (; rounds < 100 * kRounds && (rounds < kRounds || preads.load() < kRounds); ++rounds) {
        wrong += plat::Lseek(fd, 0, SEEK_SET) != 0;
        wrong += plat::Read(fd, &c, 1) != 1;
        wrong += plat::Lseek(fd, 0, SEEK_CUR) != 1;
        wrong += plat::Read(fd, &c, 1) != 1 || c != '\n';
        wrong += plat::Lseek(fd, 0, SEEK_CUR) != 2;
    }
    done = true;
    other.join();
    plat::Close(fd);
    EXPECT_EQ(wrong, 0) << "in " << rounds << " rounds beside " << preads.load() << " preads";
    EXPECT_GE(preads.load(), kRounds);
}

TEST_F(SimGpioSysfsTest, FaultsMatchTheLineNumber)
{
    ASSERT_EQ(Put("/sys/class/gpio/export", "877"), 0);
    ASSERT_GE(mpSim->Image().AddFault(slot, 877, SimFault_Read, 1, EIO), 0);
    EXPECT_EQ(Get("/sys/class/gpio/gpio877/value"), "read failed");
    EXPECT_EQ(Get("/sys/class/gpio/gpio877/value"), "0\n");
}

} // namespace
