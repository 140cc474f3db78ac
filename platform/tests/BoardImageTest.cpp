// The board image, profiles, the fault table, the access log, commands and
// the fake clock.
#include "BoardImage.h"
#include "FakeClock.h"
#include "MemWindow.h"
#include "Plat.h"
#include "PlatBackend.h"
#include "ScopedFakeClock.h"
#include "SimBackend.h"
#include "SimProfile.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks a simulated board from two sides: directly on a cBoardImage, and through the plat calls
// once a cSimBackend owning the image is installed. The usual path is a profile, parsed or taken
// from Default, then Create at the fixture's path, then faults, accesses or commands on the
// result. The state belongs to the board at that path, so a second Attach, even from another
// process, works on the same slots, sequence numbers and lock. Accesses are appended and faults
// taken under cLock. The last two tests need no board: one runs real commands, the other moves a
// fake clock.
class BoardImageTest : public testsupport::cRunRootTest
{
protected:
    // The back end is process-wide, so one left installed would carry this test's board into the
    // next test.
    void TearDown() override { plat::InstallBackend(nullptr); }
    const std::string msPath = mRunRoot.Under("/main.board");
};

TEST_F(BoardImageTest, ProfilesAreCheckedBeforeABoardIsBuilt)
{
    // Each refused row breaks one rule. The address 0x100000054 is 2^32 + 0x54: cut to 32 bits it
    // would pass as a plausible 0x54, so the range must be checked before narrowing.
    const struct {
        const char* json;
        bool ok;
    } cases[] = {
        {R"({"board":"main","devices":[]})", true},
        {R"({"board":"main","devices":[{"node":"/dev/zynq_fpga","model":"zynq-main","address":"0x10"}]})", true},
        {R"([])", false},
        {R"({"board":"main"})", false},
        {R"({"board":5,"devices":[]})", false},
        {R"({"board":"main","devices":[{"node":"/dev/x","model":"no-such-chip"}]})", false},
        {R"({"board":"main","devices":[{"node":"/dev/x","model":"command","address":"zz"}]})", false},
        {R"({"board":"main","devices":[{"node":"/dev/x","model":"command","address":"0x100000054"}]})", false},
        {R"({"board":"main","devices":[{"node":"/dev/x","model":"command","address":-2}]})", false},
        {R"({"board":"main","devices":[{"node":"/a","model":"command"},{"node":"/a","model":"command"}]})", false},
        {R"({"board":"main","devices":[{"node":"/a","model":"command","absent":1}]})", false},
        {R"({"board":"main","devices":[{"node":"/a","model":"command"}]}trailing)", false},
    };
    for (const auto& c : cases) {
        cSimProfile p;
        std::string error;
        EXPECT_EQ(p.Parse(c.json, &error), c.ok) << c.json << " " << error;
    }
    cSimProfile p;
    std::string error;
    // Parse accepts the device's config as it stands; its contents are judged in Create, which
    // must fail and name the offending key in the error.
    ASSERT_TRUE(p.Parse(R"({"board":"main","devices":[{"node":"/dev/zynq_fpga","model":"zynq-main",
        "config":{"hwRevision":7}}]})", &error));
    EXPECT_EQ(cBoardImage::Create(msPath, p, true, &error), nullptr);
    EXPECT_NE(error.find("hwRevision"), std::string::npos);
}

TEST_F(BoardImageTest, CreateKeepsAnExistingBoardUnlessReplaced)
{
    cSimProfile p;
    ASSERT_TRUE(cSimProfile::Default("main", &p));
    std::string error;
    auto first = cBoardImage::Create(msPath, p, false, &error);
    ASSERT_NE(first, nullptr) << error;
    // With the third argument false an existing file is refused, even though it came from the same
    // profile, and errno tells this case from other failures.
    EXPECT_EQ(cBoardImage::Create(msPath, p, false, &error), nullptr);
    EXPECT_EQ(errno, EEXIST);
    auto attached = cBoardImage::Attach(msPath, &error);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->Board(), "main");
    // Slot numbers are part of the board, so both handles must agree on them; a number found
    // through one is valid in the other.
    EXPECT_EQ(attached->FindSlot("/dev/zynq_fpga"), first->FindSlot("/dev/zynq_fpga"));
    EXPECT_EQ(cBoardImage::Attach(mRunRoot.Under("/none.board"), &error), nullptr);
}

TEST_F(BoardImageTest, FaultsCountDownAndMatchAddressAndOperation)
{
    cSimProfile p;
    ASSERT_TRUE(cSimProfile::Default("main", &p));
    std::string error;
    auto image = cBoardImage::Create(msPath, p, true, &error);
    const int slot = image->FindSlot("/dev/zynq_fpga");
    EXPECT_EQ(image->AddFault(slot, 7, SimFault_Read, 0, EIO), -1); // nothing to fail
    EXPECT_EQ(image->AddFault(slot, 7, SimFault_Read, -2, EIO), -1);
    // Arguments are slot, address, operation, count and error: the next two writes to address 7
    // fail with EIO.
    image->AddFault(slot, 7, SimFault_Write, 2, EIO);
    cBoardImage::cLock lock(*image);
    // A read at 7 and a write at 8 do not match and must not use up the count; the two matching
    // writes take it from 2 to 0, and the third succeeds.
    EXPECT_EQ(image->TakeFault(slot, 7, SimFault_Read), 0);
    EXPECT_EQ(image->TakeFault(slot, 8, SimFault_Write), 0);
    EXPECT_EQ(image->TakeFault(slot, 7, SimFault_Write), EIO);
    EXPECT_EQ(image->TakeFault(slot, 7, SimFault_Write), EIO);
    EXPECT_EQ(image->TakeFault(slot, 7, SimFault_Write), 0);
}

// Runs fn in a child process; its exit status (128 + n when signal n ended
// it), or -1 when it had not ended within the deadline (then it is killed).
int InChild(const std::function<int()>& fn)
{
    pid_t child = fork();
    // _exit skips exit handlers and stdio flushing, which would otherwise repeat the parent's test
    // output and cleanup in the child. Only the low 8 bits of fn's result reach the parent.
    if (child == 0)
        _exit(fn());
    if (child < 0)
        return -1;
    int status = 0;
    // WNOHANG makes each waitpid a poll, so a child stuck on the board lock cannot hang the test
    // run.
    const bool ended = testsupport::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; },
                                              testsupport::Millis(20000));
    if (!ended) {
        // SIGKILL cannot be ignored, so the blocking waitpid that follows does end, and it reaps
        // the child.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

TEST_F(BoardImageTest, AProcessThatDiesHoldingTheLockDoesNotBlockTheBoard)
{
    cSimProfile p;
    ASSERT_TRUE(cSimProfile::Default("main", &p));
    std::string error;
    auto image = cBoardImage::Create(msPath, p, true, &error);
    ASSERT_NE(image, nullptr) << error;
    const uint64_t before = image->NextSeq();
    // The holder is killed in the middle of an access, holding the lock.
    ASSERT_EQ(InChild([&] {
                  std::string e;
                  // release() here and the bare new for the lock leave no destructor that could
                  // unlock on the way out, so the lock is still held when the process dies.
                  cBoardImage* mine = cBoardImage::Attach(msPath, &e).release();
                  if (mine == nullptr)
                      return 2;
                  new cBoardImage::cLock(*mine);
                  mine->Append(0, SimOp_Write, 1, nullptr, 0, 0);
                  raise(SIGKILL);
                  // Reached only if raise came back; 3 cannot be mistaken for the expected 128 + 9
                  // = 137.
                  return 3;
              }),
              128 + SIGKILL);
    // Another process then gets the board, twice (the lock is usable again
    // after its first owner's death was noticed), and so does this one.
    EXPECT_EQ(InChild([&] {
                  std::string e;
                  auto mine = cBoardImage::Attach(msPath, &e);
                  if (!mine)
                      return 2;
                  for (int i = 0; i < 2; ++i) {
                      cBoardImage::cLock lock(*mine);
                      mine->Append(0, SimOp_Write, 2, nullptr, 0, 0);
                  }
                  return 0;
              }),
              0);
    // One access from the killed child plus two from the second: the entry appended before the
    // death still counts.
    EXPECT_EQ(image->NextSeq(), before + 3);
    // A whole lock again, not one left "not recoverable".
    pthread_mutex_t* mutex = &image->Raw().header.mutex;
    // trylock returns at once, so a lock still held shows up as an error code instead of a hang.
    ASSERT_EQ(pthread_mutex_trylock(mutex), 0);
    pthread_mutex_unlock(mutex);
}

TEST_F(BoardImageTest, AccessLogKeepsOrderAndTheNewestEntries)
{
    cSimProfile p;
    ASSERT_TRUE(cSimProfile::Default("main", &p));
    std::string error;
    auto image = cBoardImage::Create(msPath, p, true, &error);
    const uint64_t mark = image->NextSeq();
    {
        cBoardImage::cLock lock(*image);
        // Addresses run from 0 to kSimLogRing + 9. The last ten appends push out addresses 0 to 9,
        // so the log since mark starts at 10.
        for (uint32_t i = 0; i < kSimLogRing + 10; ++i)
            image->Append(0, SimOp_Write, i, &i, 4, 0);
    }
    std::vector<SimLogEntry_t> log = image->LogSince(mark);
    ASSERT_EQ(log.size(), kSimLogRing);
    EXPECT_EQ(log.front().address, 10u);
    EXPECT_EQ(log.back().address, kSimLogRing + 9);
    // Sequence numbers without a gap show that the entries come back in order across the wrap of
    // the ring.
    EXPECT_EQ(log.back().seq, log.front().seq + kSimLogRing - 1);
}

TEST_F(BoardImageTest, AccessLogSwitchedOffNumbersAccessesWithoutEntries)
{
    cSimProfile p;
    ASSERT_TRUE(cSimProfile::Default("main", &p));
    std::string error;
    auto image = cBoardImage::Create(msPath, p, true, &error);
    ASSERT_NE(image, nullptr) << error;
    EXPECT_TRUE(image->AccessLog()) << "a new board logs its accesses";
    const uint64_t mark = image->NextSeq();
    // Takes the lock once for the whole batch and releases it on return, before the test reads the
    // log.
    auto append = [&](uint32_t from, uint32_t count) {
        cBoardImage::cLock lock(*image);
        for (uint32_t i = from; i < from + count; ++i)
            image->Append(0, SimOp_Read, i, &i, 4, 0);
    };
    // A full ring of logged accesses, then accesses with the log off: their
    // lines still hold the older accesses, which must not pass for them.
    append(0, kSimLogRing);
    image->SetAccessLog(false);
    EXPECT_FALSE(image->AccessLog());
    const uint64_t offMark = image->NextSeq();
    append(kSimLogRing, 10);
    EXPECT_EQ(image->NextSeq(), offMark + 10) << "unlogged accesses still take their numbers";
    EXPECT_TRUE(image->LogSince(offMark).empty());
    const std::vector<SimLogEntry_t> kept = image->LogSince(mark);
    // The ten unlogged accesses have moved the ring's window on by ten, so the oldest ten logged
    // ones drop out although nothing overwrote them: mark + 10 to offMark - 1 remain.
    ASSERT_EQ(kept.size(), kSimLogRing - 10);
    EXPECT_EQ(kept.back().seq, offMark - 1);

    // Commands keep their ring and numbers with the log off.
    cBoardImage* img = image.get();
    // The back end takes ownership of the image; img stays usable only while that back end is
    // installed.
    plat::InstallBackend(std::make_unique<cSimBackend>(std::move(image)));
    const uint64_t commandSeq = img->NextSeq();
    EXPECT_EQ(plat::RunCommand({"ip", "link"}), 0);
    const std::vector<SimCommand_t> cmds = img->Commands();
    ASSERT_EQ(cmds.size(), 1u);
    // Commands draw their numbers from the same counter as accesses, so the two can be put in one
    // order.
    EXPECT_EQ(cmds[0].seq, commandSeq);

    img->SetAccessLog(true);
    const uint64_t onMark = img->NextSeq();
    {
        cBoardImage::cLock lock(*img);
        const uint32_t value = 0xA5A5A5A5;
        img->Append(0, SimOp_Write, 77, &value, 4, 0);
    }
    // The range from offMark also spans the ten unlogged accesses and the command, yet only the
    // one logged write may come back.
    const std::vector<SimLogEntry_t> after = img->LogSince(offMark);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].seq, onMark);
    EXPECT_EQ(after[0].address, 77u);
    EXPECT_EQ(after[0].op, SimOp_Write);
}

TEST_F(BoardImageTest, CommandsAreRecordedAndFailOnAFault)
{
    cSimProfile p;
    ASSERT_TRUE(cSimProfile::Default("main", &p));
    std::string error;
    auto image = cBoardImage::Create(msPath, p, true, &error);
    cBoardImage* img = image.get();
    plat::InstallBackend(std::make_unique<cSimBackend>(std::move(image)));
    EXPECT_EQ(plat::RunCommand({"ip", "link", "set", "eth0", "address", "00:11:22:33:44:55"}), 0);
    // Address -1 and SimFault_Any leave the fault open to whatever the ip command does; the count
    // is 1 and the error 2, which becomes the command's status.
    img->AddFault(img->FindSlot("cmd:ip"), -1, SimFault_Any, 1, 2);
    EXPECT_EQ(plat::RunCommand({"ip", "link"}), 2);
    const std::vector<SimCommand_t> cmds = img->Commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_STREQ(cmds[0].text, "ip link set eth0 address 00:11:22:33:44:55");
    // A command failed by a fault is still recorded, with the status its caller saw.
    EXPECT_EQ(cmds[1].status, 2);
    EXPECT_EQ(plat::RunCommand({}), -1);
}

TEST_F(BoardImageTest, UnknownNodesAndWindowsAreRefused)
{
    cSimProfile p;
    ASSERT_TRUE(cSimProfile::Default("main", &p));
    std::string error;
    plat::InstallBackend(std::make_unique<cSimBackend>(cBoardImage::Create(msPath, p, true, &error)));
    EXPECT_EQ(plat::Open("/dev/i2c-9", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    int fd = plat::Open("/dev/zynq_fpga", O_RDWR);
    ASSERT_GE(fd, 0);
    // The node opens, but a window at this address is refused with nullptr, so callers must check
    // the pointer before using it.
    EXPECT_EQ(plat::MapWindow(fd, 0x80000000ull, 4096), nullptr);
    int arg = 0;
    EXPECT_EQ(plat::Ioctl(fd, 0x703ul, &arg), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(plat::Ioctl(fd, 0ul, nullptr), -1);
    // The record starts with the register number; 5000 is refused with EINVAL, while the unknown
    // request above gives ENOTTY.
    int32_t rec[2] = {5000, 0};
    EXPECT_EQ(plat::Ioctl(fd, 0ul, rec), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(plat::Close(fd), 0);
}

TEST(KernelBackend, RunsCommandsWithoutAShell)
{
    // A simulated back end records commands instead of running them, so the output and exit codes
    // below would not come from real programs.
    if (plat::IsSimulated())
        GTEST_SKIP() << "UNIT_SIM is set for this run";
    std::string out;
    // A shell would split at the semicolon and expand $HOME; getting both back unchanged shows
    // that the arguments reach the program as given.
    EXPECT_EQ(plat::RunCommand({"echo", "a;b", "$HOME"}, &out), 0);
    EXPECT_EQ(out, "a;b $HOME\n");
    EXPECT_EQ(plat::RunCommand({"false"}), 1);
    // -1 means the program could not be started, which keeps it apart from an exit status such as
    // the 1 of false.
    EXPECT_EQ(plat::RunCommand({"/nonexistent/program"}), -1);
}

TEST(FakeClock, SleepsAdvanceTimeAndRunScheduledActions)
{
    cScopedFakeClock clock(1000);
    bool fired = false;
    // At takes an absolute time in nanoseconds, hence the start value 1000 is added to the 30 s.
    clock->At(1000 + 30000000000ull, [&] { fired = true; });
    const uint64_t before = plat::MonotonicNs();
    plat::SleepMs(29999);
    EXPECT_FALSE(fired);
    // 29999 ms leaves the clock 1 ms short. This sleep lands exactly on the due time, which must
    // already fire the action.
    plat::SleepMs(1);
    EXPECT_TRUE(fired);
    EXPECT_EQ(plat::MonotonicNs() - before, 30000000000ull);
    struct timespec ts;
    EXPECT_EQ(plat::ClockGetTime(CLOCK_MONOTONIC, &ts), 0);
    // The clock stands at 30,000,001,000 ns, which is 30 whole seconds and 1000 ns.
    EXPECT_EQ(ts.tv_sec, 30);
}

} // namespace
