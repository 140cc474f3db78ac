// A simulated board image that is damaged (by a crash, a stray write or on
// purpose) is refused whole when it is mapped, with one error naming the file
// and the fault; a lock nobody releases is reported instead of waited on;
// new images are private to their owner; board names stay inside the board
// folder; simboard refuses fault operations it does not know.

#include "BoardImage.h"
#include "SimBackend.h"
#include "SimProfile.h"
#include "SimboardInProcess.h"

#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr Millis kTimeout(20000);

// simboard with these arguments, to its end.
SimboardResult Simboard(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{SIMBOARD_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    cProcess p;
    if (!p.Start(argv))
        return {-1, "", p.StartError()};
    const auto status = p.WaitExit(kTimeout);
    if (!status)
        return {-2, "", "still running: " + p.Describe()};
    return {status->exited ? status->code : 128 + status->signal, p.Stdout(), p.Stderr()};
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class BoardImageDamageTest : public cRunRootTest
{
protected:
    // A healthy main board, then `damage` done to its image.
    void CreateDamaged(const std::function<void(SimImage_t&)>& damage)
    {
        cSimProfile profile;
        ASSERT_TRUE(cSimProfile::Default("main", &profile));
        std::string error;
        auto image = cBoardImage::Create(mPath, profile, true, &error);
        ASSERT_NE(image, nullptr) << error;
        damage(image->Raw());
    }

    const std::string mPath = cBoardImage::DefaultPath("main");
};

struct DamageCase
{
    const char* name;
    std::function<void(SimImage_t&)> damage;
    const char* fault; // part of the error's text
};

// A log entry in its ring place, as the board writes them.
void LogEntry(SimImage_t& img, uint16_t slot, uint8_t dataLen)
{
    const uint64_t seq = img.header.nextSeq++;
    SimLogEntry_t& e = img.log[seq & (kSimLogRing - 1)];
    e.seq = seq;
    e.slot = slot;
    e.op = SimOp_Read;
    e.dataLen = dataLen;
}

const DamageCase kDamage[] = {
    {"state offset beyond the heap", [](SimImage_t& i) { i.slots[0].stateOffset = kSimHeapSize + 4096; },
     "slot 0: state at"},
    {"state reaching past the used heap",
     [](SimImage_t& i) {
         for (SimSlot_t& s : i.slots) {
             if (s.stateSize > 0) {
                 s.stateOffset = i.header.heapUsed;
                 break;
             }
         }
     },
     ": state at"},
    {"state size not the model's", [](SimImage_t& i) { i.slots[2].stateSize = 1; }, "slot 2: state size 1"},
    {"heap use beyond the heap", [](SimImage_t& i) { i.header.heapUsed = kSimHeapSize + 1; }, "state heap use"},
    {"node without its end", [](SimImage_t& i) { std::memset(i.slots[0].node, 'A', kSimNodeLen); },
     "slot 0: node or model name without an end"},
    {"unknown model", [](SimImage_t& i) { std::strcpy(i.slots[0].model, "nothing"); }, "unknown model nothing"},
    {"fault on a slot that does not exist",
     [](SimImage_t& i) {
         i.faults[3] = SimFault_t{200, -1, SimFault_Read, {}, -1, 5};
         i.header.activeFaults = 1;
     },
     "fault 3: slot 200 out of range"},
    {"fault for no known operation",
     [](SimImage_t& i) {
         i.faults[0] = SimFault_t{0, -1, 0x80, {}, -1, 5};
         i.header.activeFaults = 1;
     },
     "fault 0: unknown operations"},
    {"fault count off", [](SimImage_t& i) { i.header.activeFaults = 7; }, "fault count 7"},
    {"log entry of slot 0xFFFE", [](SimImage_t& i) { LogEntry(i, 0xFFFE, 0); }, "slot 65534 out of range"},
    {"log entry with 200 data bytes", [](SimImage_t& i) { LogEntry(i, 0, 200); }, "data length 200 over 24"},
    {"command text without its end", [](SimImage_t& i) { std::memset(i.commands[5].text, 'x', 240); },
     "command 5: text without an end"},
};

void ExpectRefusedInOneLine(const SimboardResult& run, const std::string& fault, const char* command)
{
    EXPECT_EQ(run.code, 1) << command << ": " << run.err;
    EXPECT_NE(run.err.find(fault), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(BoardImageDamageTest, DamagedImageIsRefusedNamingTheFileAndTheFault)
{
    for (const DamageCase& c : kDamage) {
        SCOPED_TRACE(c.name);
        CreateDamaged(c.damage);
        std::string error;
        errno = 0;
        EXPECT_EQ(cBoardImage::Attach(mPath, &error), nullptr);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_NE(error.find("damaged board image " + mPath), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;

        // The tool the same way: one line, a failure status, no crash. The
        // program itself for the first case only: the others differ in the
        // image, not in the program's way out.
        for (const char* command : {"show", "log"}) {
            ExpectRefusedInOneLine(SimboardInProcess({command}), c.fault, command);
            if (&c == &kDamage[0])
                ExpectRefusedInOneLine(Simboard({command}), c.fault, command);
        }
    }
}

TEST_F(BoardImageDamageTest, HealthyImageStillAttaches)
{
    CreateDamaged([](SimImage_t& i) { LogEntry(i, 0xFFFF, 24); });
    std::string error;
    EXPECT_NE(cBoardImage::Attach(mPath, &error), nullptr) << error;
    EXPECT_EQ(Simboard({"log"}).code, 0);
}

// The lock word names a thread that never existed: no process will ever
// release it.
void StaleLock(SimImage_t& i)
{
    i.header.mutex.__data.__lock = 0x3FFFFFF0;
    i.header.mutex.__data.__owner = 0x3FFFFFF0;
}

TEST_F(BoardImageDamageTest, LockNobodyReleasesIsReportedNotWaitedOnForEver)
{
    CreateDamaged(StaleLock);
    const SimboardResult run = Simboard({"show"});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("damaged board image " + mPath + ": lock not taken within 5 s"), std::string::npos)
        << run.err;
}

TEST_F(BoardImageDamageTest, AccessUnderALockNobodyReleasesEndsTheProcessWithTheReason)
{
    cSimProfile profile;
    ASSERT_TRUE(cSimProfile::Default("main", &profile));
    std::string error;
    auto image = cBoardImage::Create(mPath, profile, true, &error);
    ASSERT_NE(image, nullptr) << error;
    StaleLock(image->Raw());
    EXPECT_EXIT((void)image->NextSeq(), ::testing::ExitedWithCode(70), "lock not taken within 5 s");
}

TEST_F(BoardImageDamageTest, NewImageIsPrivateToItsOwnerWhateverTheUmask)
{
    const mode_t old = umask(0);
    cSimProfile profile;
    ASSERT_TRUE(cSimProfile::Default("main", &profile));
    std::string error;
    auto image = cBoardImage::Create(mPath, profile, true, &error);
    umask(old);
    ASSERT_NE(image, nullptr) << error;
    struct stat st;
    ASSERT_EQ(stat(mPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(BoardImageDamageTest, BoardNamesCannotLeaveTheBoardFolder)
{
    const std::string outside = mRunRoot.Path() + "/run/shm/escape.board";
    for (const std::string name : {"../escape", "..", "a/b", "/abs", "x..y", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cBoardImage::ValidBoardName(name));
        std::string error;
        EXPECT_EQ(cSimBackend::ForBoard(name, &error), nullptr);
        EXPECT_NE(error.find("invalid board name"), std::string::npos) << error;
        cSimProfile profile;
        EXPECT_FALSE(profile.Parse(R"({"board":")" + name + R"(","devices":[]})", &error));
        const SimboardResult run = SimboardInProcess({"--board", name, "create"});
        EXPECT_NE(run.code, 0) << run.err;
    }
    // The program the same way, for the name that would climb out.
    const SimboardResult run = Simboard({"--board", "../escape", "create"});
    EXPECT_NE(run.code, 0) << run.err;
    EXPECT_FALSE(Exists(outside));
    for (const std::string name : {"main", "card", "main-2"})
        EXPECT_TRUE(cBoardImage::ValidBoardName(name)) << name;
}

TEST_F(BoardImageDamageTest, FaultWithUnknownOperationsIsRefused)
{
    ASSERT_EQ(SimboardInProcess({"create"}).code, 0);
    for (const char* ops : {"x", "rx", "", "rwz"}) {
        const SimboardResult run = SimboardInProcess({"fault", "/dev/zynq_fpga", "--ops", ops});
        EXPECT_NE(run.code, 0) << ops;
    }
    // The program the same way, refusing one and taking one.
    EXPECT_NE(Simboard({"fault", "/dev/zynq_fpga", "--ops", "rx"}).code, 0);
    EXPECT_EQ(Simboard({"fault", "/dev/zynq_fpga", "--ops", "rwo", "--count", "-1"}).code, 0);
    std::string error;
    auto image = cBoardImage::Attach(mPath, &error);
    ASSERT_NE(image, nullptr) << error;
    EXPECT_EQ(image->Raw().header.activeFaults, 1u) << "only the fault with known operations holds an entry";
    EXPECT_EQ(image->AddFault(0, -1, 0x40, -1, 5), -1);
    EXPECT_EQ(image->AddFault(0, -1, 0, -1, 5), -1);
}

} // namespace
