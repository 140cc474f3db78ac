// The Video4Linux helpers through the platform seam: requests repeated while
// interrupted, the module listing run as an argument vector and printed line
// by line, the character-device check, open flags, capability query and
// capture format as the kernel's videodev2 records carry them; and on the
// simulated board, which has no capture device.

#include "V4l2Device.h"

#include "DriverFixture.h"
#include "MemWindow.h"
#include "Plat.h"
#include "PlatBackend.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A back end standing in for the kernel: one node, scripted results.
class cFakeBackend : public cPlatBackend
{
public:
    // The node is recorded before the scripted failure, so a refused open still counts as an
    // attempt. On success the descriptor is 42, the one Ioctl insists on.
    int Open(const char* node, int flags, mode_t) override
    {
        opened.push_back(node);
        openFlags = flags;
        if (openErrno != 0) {
            errno = openErrno;
            return -1;
        }
        return 42;
    }
    int Close(int fd) override
    {
        closed.push_back(fd);
        return 0;
    }
    ssize_t Read(int, void*, size_t) override { return -1; }
    ssize_t Write(int, const void*, size_t) override { return -1; }
    ssize_t Pread(int, void*, size_t, off_t) override { return -1; }
    off_t Lseek(int, off_t, int) override { return -1; }
    // Records every attempt, then answers in a fixed order: pending interruptions first, then the
    // scripted error, then success. A test can thus count the repeats by the size of requests.
    int Ioctl(int fd, unsigned long request, void* arg) override
    {
        requests.push_back(request);
        EXPECT_EQ(fd, 42);
        if (interrupts > 0) {
            --interrupts;
            errno = EINTR;
            return -1;
        }
        if (ioctlErrno != 0) {
            errno = ioctlErrno;
            return -1;
        }
        if (request == VIDIOC_QUERYCAP) {
            v4l2_capability* c = static_cast<v4l2_capability*>(arg);
            std::strcpy(reinterpret_cast<char*>(c->driver), "fake");
            c->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        }
        // The structure belongs to the caller, so a copy is kept for the test to look at after the
        // call.
        if (request == VIDIOC_S_FMT)
            std::memcpy(&format, arg, sizeof format);
        return 0;
    }
    int Poll(struct pollfd*, nfds_t, int) override { return 0; }
    int Stat(const char* node, struct stat* st) override
    {
        statted.push_back(node);
        if (statErrno != 0) {
            errno = statErrno;
            return -1;
        }
        // Only the mode is filled in, since its file type bits are what tells a character device
        // from a file or directory.
        std::memset(st, 0, sizeof *st);
        st->st_mode = mode;
        return 0;
    }
    cMemWindow* MapWindow(int, uint64_t, size_t) override { return nullptr; }
    int UnmapWindow(cMemWindow*) override { return -1; }
    bool WindowRead32(int, uint32_t, uint32_t*) override { return false; }
    bool WindowWrite32(int, uint32_t, uint32_t) override { return false; }
    // No process is started. The argument vector is stored as given, so a test can see that the
    // command was not wrapped in a shell.
    int RunCommand(const std::vector<std::string>& argv, std::string* output) override
    {
        commands.push_back(argv);
        if (output != nullptr)
            *output = commandOutput;
        return 0;
    }
    bool IsSimulated() const override { return true; }

    std::vector<std::string> opened, statted;
    std::vector<int> closed;
    std::vector<unsigned long> requests;
    std::vector<std::vector<std::string>> commands;
    std::string commandOutput = "Module                  Size  Used by\nuvcvideo 114688 0\n";
    // An errno of 0 means that the call succeeds. These values stay set until a test changes them,
    // except interrupts, which counts down with each refused request.
    int openFlags = 0, openErrno = 0, statErrno = 0, ioctlErrno = 0, interrupts = 0;
    mode_t mode = S_IFCHR | 0660;
    v4l2_format format{};
};

class V4l2DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<cFakeBackend>();
        // The raw pointer is taken before ownership moves to the platform layer, so that tests can
        // still script the fake and read its records. The back end returned by InstallBackend is
        // kept for TearDown.
        mpFake = fake.get();
        mpPrevious = plat::InstallBackend(std::move(fake));
    }
    // Puts the previous back end in place again, so that later tests do not run against this fake.
    // mpFake must not be used after this.
    void TearDown() override { plat::InstallBackend(std::move(mpPrevious)); }

    cFakeBackend* mpFake = nullptr;
    std::unique_ptr<cPlatBackend> mpPrevious;
};

TEST_F(V4l2DeviceTest, InterruptedRequestsAreRepeatedOtherFailuresAreNot)
{
    mpFake->interrupts = 3;
    v4l2_capability caps;
    EXPECT_EQ(cV4l2Device::Xioctl(42, VIDIOC_QUERYCAP, &caps), 0);
    // Three interrupted attempts and the one that succeeds make 4; the caller sees only the final
    // 0.
    EXPECT_EQ(mpFake->requests.size(), 4u);
    mpFake->requests.clear();
    mpFake->ioctlErrno = EIO;
    // Cleared so that the EIO checked below can only come from this call and not from an earlier
    // one.
    errno = 0;
    EXPECT_EQ(cV4l2Device::Xioctl(42, VIDIOC_QUERYCAP, &caps), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(mpFake->requests.size(), 1u);
}

TEST_F(V4l2DeviceTest, OpenListsModulesWithoutAShellAndOpensACharacterDevice)
{
    cV4l2Device dev;
    int rc = 1;
    const std::string out = testsupport::StdoutOf([&] { rc = dev.Open(); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(mpFake->commands, (std::vector<std::vector<std::string>>{{"lsmod"}}));
    EXPECT_EQ(out, "Module                  Size  Used by\nuvcvideo 114688 0\n");
    EXPECT_EQ(mpFake->statted, (std::vector<std::string>{"/dev/video0"}));
    EXPECT_EQ(mpFake->opened, (std::vector<std::string>{"/dev/video0"}));
    EXPECT_EQ(mpFake->openFlags, O_RDWR | O_NONBLOCK);
    EXPECT_EQ(dev.Fd(), 42);
    dev.Close();
    // The second call must do nothing: the descriptor is closed once, so a number the system may
    // have given out again is not closed by mistake.
    dev.Close();
    EXPECT_EQ(mpFake->closed, std::vector<int>{42});
}

TEST_F(V4l2DeviceTest, OpenRefusesWhatIsNoCharacterDevice)
{
    struct Case_t {
        const char* name;
        int statErrno;
        mode_t mode;
        int openErrno;
        const char* line;
    };
    // The first three fail at or after the stat, before any open; the last passes the check and
    // fails in the open itself. Each has its own message, with the errno as number and text where
    // there is one.
    const Case_t cases[] = {
        {"missing", ENOENT, 0, 0, "Cannot identify '/dev/video0': 2, No such file or directory\n"},
        {"regular file", 0, S_IFREG | 0644, 0, "/dev/video0 is no device\n"},
        {"directory", 0, S_IFDIR | 0755, 0, "/dev/video0 is no device\n"},
        {"busy", 0, S_IFCHR | 0660, EBUSY, "Cannot open '/dev/video0': 16, Device or resource busy\n"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // All three settings are written for every case, because the fake is shared by the whole
        // loop and would otherwise keep those of the case before.
        mpFake->statErrno = c.statErrno;
        mpFake->mode = c.mode;
        mpFake->openErrno = c.openErrno;
        mpFake->opened.clear();
        cV4l2Device dev;
        int rc = 0;
        const std::string err = testsupport::CaptureStdStreams([&] { rc = dev.Open(); }).err;
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(err, c.line);
        EXPECT_EQ(dev.Fd(), -1);
        // An open may be attempted only once the node has proved to be a character device, so just
        // the busy case records one.
        EXPECT_EQ(mpFake->opened.size(), c.openErrno != 0 ? 1u : 0u);
    }
    // Checked after the loop, when each device object has been destroyed, so it covers their
    // destruction as well as Open: a descriptor that was never obtained must not be closed.
    EXPECT_TRUE(mpFake->closed.empty());
}

TEST_F(V4l2DeviceTest, CapabilitiesAndCaptureFormat)
{
    cV4l2Device dev;
    testsupport::CaptureStdStreams([&] { ASSERT_EQ(dev.Open(), 0); });
    v4l2_capability caps;
    // One interruption shows that the capability query goes through the repeating call as well and
    // does not report EINTR.
    mpFake->interrupts = 1;
    ASSERT_EQ(dev.QueryCapabilities(&caps), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(caps.driver), "fake");
    EXPECT_NE(caps.capabilities & V4L2_CAP_VIDEO_CAPTURE, 0u);
    int rc = 1;
    const std::string out = testsupport::StdoutOf([&] { rc = dev.SetFormat(1920, 1080, true); });
    EXPECT_EQ(rc, 0);
    char line[80];
    // The expected line is built from the constant, because a request code contains the size of
    // its structure and can differ between platforms.
    std::snprintf(line, sizeof line, "SETTING THE FORMAT....using IOCTL VIDIOC_S_FMT %8x\n", unsigned(VIDIOC_S_FMT));
    EXPECT_EQ(out, line);
    EXPECT_EQ(mpFake->format.type, unsigned(V4L2_BUF_TYPE_VIDEO_CAPTURE));
    EXPECT_EQ(mpFake->format.fmt.pix.pixelformat, unsigned(V4L2_PIX_FMT_YUYV));
    EXPECT_EQ(mpFake->format.fmt.pix.width, 1920u);
    EXPECT_EQ(mpFake->format.fmt.pix.height, 1080u);
    EXPECT_EQ(mpFake->format.fmt.pix.field, unsigned(V4L2_FIELD_INTERLACED));
    testsupport::StdoutOf([&] { rc = dev.SetFormat(1280, 720, false); });
    // A progressive request leaves the field order open for the driver to choose, while the
    // interlaced one above names it.
    EXPECT_EQ(mpFake->format.fmt.pix.field, unsigned(V4L2_FIELD_ANY));
    struct Case_t {
        int err;
        const char* line;
    };
    // EINVAL is told apart from the rest: it means that the node does not know the request and so
    // is no V4L2 device. Other errors are printed with their number and text.
    const Case_t failures[] = {{EINVAL, "/dev/video0 is no V4L2 device\n"},
                               {EIO, "VIDIOC_QUERYCAP error 5, Input/output error\n"}};
    for (const Case_t& c : failures) {
        mpFake->ioctlErrno = c.err;
        const std::string err = testsupport::CaptureStdStreams([&] { rc = dev.QueryCapabilities(); }).err;
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(err, c.line);
    }
}

// The simulated board has no capture device: the listing is recorded as a
// command and the node cannot be identified.
class V4l2OnSimulatedBoardTest : public cDriverFixture
{
};

TEST_F(V4l2OnSimulatedBoardTest, NoCaptureDeviceOnTheBoard)
{
    cV4l2Device dev;
    int rc = 0;
    const std::string err = testsupport::CaptureStdStreams([&] { rc = dev.Open(); }).err;
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(err, "Cannot identify '/dev/video0': 2, No such file or directory\n");
    // The listing is recorded although Open failed, so it runs before the node is examined.
    const std::vector<SimCommand_t> commands = mpSim->Image().Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_STREQ(commands.back().text, "lsmod");
    // The I2C buses are character devices of the board.
    struct stat st;
    // A node that the board does have is identified, so the failure above concerns the video node
    // and not Stat on the simulated board as a whole.
    ASSERT_EQ(plat::Stat("/dev/i2c-0", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

} // namespace
