// Several processes share one simulated board: a program writes through the
// plat seam, simboard (another process) reads, and the other way round. What
// a person does at the front panel: simboard's panel commands on their own
// mapping of the board, read by the program.
#include "BoardImage.h"
#include "Plat.h"
#include "PlatBackend.h"
#include "SimBackend.h"
#include "SimFpgaMain.h"
#include "SimGpioSysfs.h"
#include "SimProfile.h"
#include "SimboardInProcess.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct SharedRecord_t {
    int32_t map;
    uint32_t value;
    uint32_t mask;
};

class SharedBoardTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        testsupport::cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        // Made in this process: only the accesses below need another one.
        ASSERT_EQ(SimboardHere("create"), "" + cBoardImage::DefaultPath("main") + "\n");
        std::string error;
        auto sim = cSimBackend::ForBoard("main", &error);
        ASSERT_NE(sim, nullptr) << error;
        plat::InstallBackend(std::move(sim));
        miFd = plat::Open("/dev/zynq_fpga", O_RDWR);
        ASSERT_GE(miFd, 0);
    }
    void TearDown() override
    {
        plat::Close(miFd);
        plat::InstallBackend(nullptr);
    }
    // What simboard prints for these arguments (words split on blanks),
    // standard output then standard error.
    static std::string Simboard(const std::string& args)
    {
        std::vector<std::string> argv{SIMBOARD_EXE};
        const std::vector<std::string> words = Words(args);
        argv.insert(argv.end(), words.begin(), words.end());
        return testsupport::OutputOf(argv);
    }
    // The same, with simboard's commands run in this process on a mapping
    // of the board of their own.
    static std::string SimboardHere(const std::string& args)
    {
        const SimboardResult run = SimboardInProcess(Words(args));
        return run.out + run.err;
    }
    static std::vector<std::string> Words(const std::string& args)
    {
        std::vector<std::string> words;
        std::istringstream in(args);
        for (std::string word; in >> word;)
            words.push_back(word);
        return words;
    }
    uint32_t Read(int map)
    {
        SharedRecord_t r{map, 0, 0xFFFFFFFF};
        EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), 0);
        return r.value;
    }
    void Write(int map, uint32_t value)
    {
        SharedRecord_t r{map, value, 0xFFFFFFFF};
        EXPECT_EQ(plat::Ioctl(miFd, 1ul, &r), 0);
    }

    int miFd = -1;
};

TEST_F(SharedBoardTest, ProgramWritesSimboardReads)
{
    Write(200, 0xCAFEF00D);
    Write(90, 0x83FF0000); // volume request strobe: the logic takes the request
    EXPECT_EQ(Simboard("read fpga 200"), "0xcafef00d\n");
    EXPECT_EQ(Simboard("read fpga 90"), "0x83ff03ff\n");
}

TEST_F(SharedBoardTest, SimboardWritesAndSetsInputsProgramReads)
{
    EXPECT_EQ(Simboard("write fpga 201 0x12345678"), "");
    EXPECT_EQ(Read(201), 0x12345678u);
    EXPECT_EQ(Simboard("set fpga lock-sdi 1 1"), "");
    EXPECT_EQ(Read(11), 0x200u);
    EXPECT_EQ(Simboard("set fpga meter 7 32767 16384"), "");
    Write(54, 7);
    EXPECT_EQ(Read(55), 32767u);
    EXPECT_EQ(Read(56), 16384u);
    // A meter beyond the logic's: refused before any access.
    EXPECT_NE(SimboardHere("set fpga meter 80 1 1").find("malformed"), std::string::npos);
}

TEST_F(SharedBoardTest, ForkedProcessesShareTheBoardUnderOneLock)
{
    // Two child processes write their own registers at the same time. Each
    // access is atomic under the board lock: no write is lost, the log holds
    // every access once, and its sequence numbers have no gap.
    const int kPerProcess = 300;
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            plat::InstallBackend(cSimBackend::ForBoard("main", &error));
            int fd = plat::Open("/dev/zynq_fpga", O_RDWR);
            for (int i = 1; i <= kPerProcess; ++i) {
                SharedRecord_t r{300 + c, uint32_t(i), 0};
                plat::Ioctl(fd, 1ul, &r);
            }
            _exit(fd >= 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Read(300), uint32_t(kPerProcess));
    EXPECT_EQ(Read(301), uint32_t(kPerProcess));
    const std::string log = Simboard("log");
    int writes[2] = {0, 0};
    unsigned long long previous = 0;
    bool contiguous = true;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find('\n', pos);
        const std::string line = log.substr(pos, end - pos);
        pos = end + 1;
        unsigned long long seq = std::strtoull(line.c_str(), nullptr, 10);
        contiguous = contiguous && (previous == 0 || seq == previous + 1);
        previous = seq;
        for (int c = 0; c < 2; ++c)
            if (line.find(" W 0x" + std::string(c == 0 ? "12c" : "12d") + " ") != std::string::npos)
                ++writes[c];
    }
    EXPECT_TRUE(contiguous);
    EXPECT_EQ(writes[0], kPerProcess);
    EXPECT_EQ(writes[1], kPerProcess);
}

TEST_F(SharedBoardTest, FaultsSetBySimboardReachTheProgram)
{
    EXPECT_EQ(Simboard("fault fpga --at 200 --count 1 --ops r --errno 5"), "");
    SharedRecord_t r{200, 0, 0};
    EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), 0);
    EXPECT_NE(Simboard("log").find("R 0xc8 0x00000000 FAILED"), std::string::npos);
    // Counts that never run out: refused by the command line before any access.
    for (const char* count : {"0", "-2", "4294967297"})
        EXPECT_NE(SimboardHere(std::string("fault fpga --at 200 --count ") + count).find("usage"), std::string::npos)
            << count;
    EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), 0);
    EXPECT_EQ(Simboard("absent fpga 1"), "");
    EXPECT_EQ(plat::Open("/dev/zynq_fpga", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
}


// Every access in the log carries the pid of the process that made it; a
// process that forks after its own accesses does not lend its pid to the
// child, nor the child to its own child.
int32_t PidOfWrite(int fd, int map)
{
    cBoardImage& image = static_cast<cSimBackend&>(plat::Backend()).Image();
    const uint64_t seq = image.NextSeq();
    SharedRecord_t r{map, 1, 0xFFFFFFFF};
    if (plat::Ioctl(fd, 1ul, &r) != 0)
        return -1;
    const std::vector<SimLogEntry_t> log = image.LogSince(seq);
    return log.size() == 1 ? log[0].pid : -1;
}

TEST_F(SharedBoardTest, EachProcessLogsItsOwnPidAcrossFork)
{
    ASSERT_EQ(PidOfWrite(miFd, 200), int32_t(getpid()));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = PidOfWrite(miFd, 201) == int32_t(getpid());
        const pid_t grandchild = fork();
        if (grandchild == 0)
            _exit(PidOfWrite(miFd, 202) == int32_t(getpid()) ? 0 : 1);
        int status = 0;
        ok = ok && grandchild > 0 && waitpid(grandchild, &status, 0) == grandchild && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
        ok = ok && PidOfWrite(miFd, 203) == int32_t(getpid());
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a forked process logged another pid";
    EXPECT_EQ(PidOfWrite(miFd, 204), int32_t(getpid()));
}

constexpr int kMapGpioIrq = 81;
constexpr int kMapPosition = 82; // + encoder
constexpr int kMapCounts = 86;   // + encoder
constexpr int kMapVolume = 90;
constexpr int kMapBalance = 91;

// What a person does at the front panel, done with simboard's commands (in
// this process: the tests above cover the board across processes) and read by
// a program of the board: the encoders' position and switch counters, the
// volume and balance knobs that the logic turns into levels, the headphone
// jack (detect pin and GPIO interrupt count) and the GPI contacts.
class SimPanelInputsTest : public SharedBoardTest
{
protected:
    int Position(int encoder) { return int(int16_t(uint16_t(Read(kMapPosition + encoder)))); }
    uint32_t Presses(int encoder) { return Read(kMapCounts + encoder) & 0xFFFFu; }
    uint32_t Releases(int encoder) { return Read(kMapCounts + encoder) >> 16; }
    uint32_t Level(int map) { return Read(map) & 0x3FFu; }

    // Input port 0 of the expander at 0x21 on bus 1, as the kernel's I2C
    // request reads it.
    int ExpanderPort0()
    {
        const int fd = plat::Open("/dev/i2c-1", O_RDWR);
        EXPECT_GE(fd, 0);
        uint8_t reg = 0, value = 0;
        i2c_msg msgs[2] = {{0x21, 0, 1, &reg}, {0x21, I2C_M_RD, 1, &value}};
        i2c_rdwr_ioctl_data request{msgs, 2};
        const int rc = plat::Ioctl(fd, I2C_RDWR, &request);
        plat::Close(fd);
        return rc < 0 ? -1 : value;
    }

    // The level of a GPIO input as a program reads it through sysfs.
    int LineLevel(int line)
    {
        const std::string number = std::to_string(line);
        const int exportFd = plat::Open("/sys/class/gpio/export", O_WRONLY);
        EXPECT_GE(exportFd, 0);
        (void)plat::Write(exportFd, number.data(), number.size()); // already exported: EBUSY
        plat::Close(exportFd);
        const int fd = plat::Open("/sys/class/gpio/gpio" + number + "/value", O_RDONLY);
        EXPECT_GE(fd, 0);
        char text[4] = {};
        const ssize_t n = plat::Read(fd, text, 2);
        plat::Close(fd);
        return n >= 1 ? text[0] - '0' : -1;
    }

    int miFd = -1;
};

TEST_F(SimPanelInputsTest, EncoderTurnsMoveThePositionCounterWithSixteenBitWrap)
{
    EXPECT_EQ(SimboardHere("encoder right-bottom turn 5"), "");
    EXPECT_EQ(Position(1), 5);
    EXPECT_EQ(SimboardHere("encoder 1 turn -7"), "");
    EXPECT_EQ(Position(1), -2);
    EXPECT_EQ(SimboardHere("encoder left-bottom turn 32767"), "");
    EXPECT_EQ(SimboardHere("encoder left-bottom turn 1"), "");
    EXPECT_EQ(Position(3), -32768);
    EXPECT_EQ(Position(0), 0); // the others did not move
    EXPECT_EQ(Position(2), 0);
}

TEST_F(SimPanelInputsTest, SwitchCountsPressesAndReleasesApart)
{
    EXPECT_EQ(SimboardHere("encoder right-top press"), "");
    EXPECT_EQ(Presses(0), 1u);
    EXPECT_EQ(Releases(0), 0u);
    EXPECT_EQ(SimboardHere("encoder right-top release"), "");
    EXPECT_EQ(SimboardHere("encoder right-top click"), "");
    EXPECT_EQ(Presses(0), 2u);
    EXPECT_EQ(Releases(0), 2u);
    // Each counter wraps at 16 bits without touching the other.
    Write(kMapCounts + 0, 0xFFFFFFFFu); // read-only from the program's side
    EXPECT_EQ(Read(kMapCounts + 0), 0x00020002u);
    EXPECT_EQ(SimboardHere("set fpga encoder 0 0 0xFFFFFFFF"), "");
    EXPECT_EQ(SimboardHere("encoder 0 press"), "");
    EXPECT_EQ(Read(kMapCounts + 0), 0xFFFF0000u);
    EXPECT_EQ(SimboardHere("encoder 0 release"), "");
    EXPECT_EQ(Read(kMapCounts + 0), 0x00000000u);
}

TEST_F(SimPanelInputsTest, VolumeAndBalanceKnobsMoveTheirLevelsInTheLogic)
{
    // Detents move the level by the logic's knob step, held within 0..1023.
    EXPECT_EQ(SimboardHere("encoder left-top turn 3"), "");
    EXPECT_EQ(Level(kMapVolume), 3u * cSimFpgaMain::kKnobStep);
    EXPECT_EQ(Position(2), 3);
    EXPECT_EQ(SimboardHere("encoder left-top turn -10"), "");
    EXPECT_EQ(Level(kMapVolume), 0u);
    EXPECT_EQ(SimboardHere("knob volume 700"), "");
    EXPECT_EQ(Level(kMapVolume), 700u);
    EXPECT_EQ(Position(2), -7 + 700 / cSimFpgaMain::kKnobStep);
    EXPECT_EQ(SimboardHere("knob volume 701"), ""); // less than a step still turns one detent
    EXPECT_EQ(Position(2), -7 + 700 / cSimFpgaMain::kKnobStep + 1);
    EXPECT_EQ(SimboardHere("knob volume 701"), ""); // already there: no turn
    EXPECT_EQ(Position(2), -7 + 700 / cSimFpgaMain::kKnobStep + 1);
    // The requested field and the control bit stay; only the current level moves.
    Write(kMapVolume, 0x40000000u | (512u << 16));
    EXPECT_EQ(SimboardHere("knob volume 100"), "");
    EXPECT_EQ(Read(kMapVolume), 0x40000000u | (512u << 16) | 100u);

    EXPECT_EQ(SimboardHere("encoder right-top turn 200"), "");
    EXPECT_EQ(Level(kMapBalance), 1023u);
    EXPECT_EQ(SimboardHere("knob balance 511"), "");
    EXPECT_EQ(Level(kMapBalance), 511u);
    // The other encoders move no level.
    EXPECT_EQ(SimboardHere("encoder right-bottom turn 4"), "");
    EXPECT_EQ(Level(kMapBalance), 511u);
    EXPECT_EQ(Level(kMapVolume), 100u);
}

TEST_F(SimPanelInputsTest, HeadphoneJackSetsTheDetectPinThenRaisesAGpioInterrupt)
{
    const uint32_t before = Read(kMapGpioIrq) & 0x1FFu;
    EXPECT_EQ(SimboardHere("headphone unplug"), "");
    EXPECT_EQ(ExpanderPort0() & 0x40, 0);
    EXPECT_EQ(Read(kMapGpioIrq) & 0x1FFu, before + 1);
    EXPECT_EQ(SimboardHere("headphone plug"), "");
    EXPECT_EQ(ExpanderPort0() & 0x40, 0x40);
    EXPECT_EQ(Read(kMapGpioIrq) & 0x1FFu, before + 2);
    // The count wraps within its nine bits.
    EXPECT_EQ(SimboardHere("set fpga reg 81 0x000011FF"), "");
    EXPECT_EQ(SimboardHere("set fpga gpio-irq"), "");
    EXPECT_EQ(Read(kMapGpioIrq), 0x00001000u);
}

TEST_F(SimPanelInputsTest, GpiContactsAreInputLines)
{
    EXPECT_EQ(LineLevel(cSimGpioSysfs::kGpiFirstLine + 1), 0);
    EXPECT_EQ(SimboardHere("gpi 2 1"), "");
    EXPECT_EQ(LineLevel(cSimGpioSysfs::kGpiFirstLine + 1), 1);
    EXPECT_EQ(LineLevel(cSimGpioSysfs::kGpiFirstLine), 0);
    EXPECT_EQ(SimboardHere("gpi 2 0"), "");
    EXPECT_EQ(LineLevel(cSimGpioSysfs::kGpiFirstLine + 1), 0);
}

TEST_F(SimPanelInputsTest, MalformedPanelCommandsChangeNothing)
{
    const char* const bad[] = {"encoder middle turn 1", "encoder 4 press",      "encoder 0 turn 40000",
                               "encoder 0 spin",        "knob volume 1024",     "knob treble 3",
                               "headphone wiggle",      "gpi 0 1",              "gpi 5 1",
                               "gpi 1 2"};
    for (const char* args : bad)
        EXPECT_NE(SimboardHere(args), "") << args; // usage or a refusal on standard error
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(Read(kMapPosition + n), 0u);
        EXPECT_EQ(Read(kMapCounts + n), 0u);
    }
    EXPECT_EQ(Level(kMapVolume), 0u);
}

} // namespace
