// Every access in the board's log carries the pid of the process that made
// it. A process that forks after its own accesses must not lend its pid to
// the child: the child's accesses are the child's.

#include "BoardImage.h"
#include "Plat.h"
#include "PlatBackend.h"
#include "SimBackend.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Record_t {
    int32_t map;
    uint32_t value;
    uint32_t mask;
};

class AccessLogPidTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        testsupport::cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string error;
        auto sim = cSimBackend::ForBoard("main", &error);
        ASSERT_NE(sim, nullptr) << error;
        mpSim = sim.get();
        plat::InstallBackend(std::move(sim));
        miFd = plat::Open("/dev/zynq_fpga", O_RDWR);
        ASSERT_GE(miFd, 0);
    }
    void TearDown() override
    {
        plat::Close(miFd);
        plat::InstallBackend(nullptr);
    }
    // One register write; its log entry's pid.
    int32_t WriteAndPid(int map)
    {
        const uint64_t seq = mpSim->Image().NextSeq();
        Record_t r{map, 1, 0xFFFFFFFF};
        if (plat::Ioctl(miFd, 1ul, &r) != 0)
            return -1;
        const std::vector<SimLogEntry_t> log = mpSim->Image().LogSince(seq);
        return log.size() == 1 ? log[0].pid : -1;
    }

    cSimBackend* mpSim = nullptr;
    int miFd = -1;
};

TEST_F(AccessLogPidTest, EachProcessRecordsItsOwnPidAcrossFork)
{
    ASSERT_EQ(WriteAndPid(200), int32_t(getpid()));
    // Two generations: the child's own pid, then its child's.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = WriteAndPid(201) == int32_t(getpid());
        const pid_t grandchild = fork();
        if (grandchild == 0)
            _exit(WriteAndPid(202) == int32_t(getpid()) ? 0 : 1);
        int status = 0;
        ok = ok && grandchild > 0 && waitpid(grandchild, &status, 0) == grandchild && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
        ok = ok && WriteAndPid(203) == int32_t(getpid());
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a forked process logged another pid";
    EXPECT_EQ(WriteAndPid(204), int32_t(getpid()));
}

} // namespace
