// The card's register window (FpgaDev) as one contract run on both back ends
// behind the plat seam: the kernel's mapping of /dev/mem (here a sparse file
// of 2 GiB + under the run root, so the window lands at its physical offset)
// and the simulated card's logic. Then what only a window that misbehaves
// shows: ReadRegs refusals and a /dev/mem that cannot be opened.

#include "CardBoard.h"

#include "cardservice/FpgaDev.h"
#include "KernelBackend.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/LogCapture.h"

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace cardd;

namespace {

// Selects what stands behind the plat seam for one run. Only MappedFile needs work in SetUp;
// SimulatedCard keeps the back end the base fixture leaves in place.
enum class BackEnd { MappedFile, SimulatedCard };

constexpr uint64_t kStreamBase = 0x80020000ull;

class FpgaDevContractTest : public cCardBoard, public ::testing::WithParamInterface<BackEnd>
{
protected:
    // The back end must be chosen before the two windows are opened, and the base fixture must be
    // set up first because the run root's paths come from it.
    void SetUp() override
    {
        cCardBoard::SetUp();
        if (GetParam() == BackEnd::MappedFile) {
            // /dev/mem of this run root: a sparse file that reaches past the
            // card's windows.
            ASSERT_EQ(mkdir(mRunRoot.Under("/dev").c_str(), 0755), 0);
            const int fd = open(mRunRoot.Under("/dev/mem").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            // The length ends one page past the measure base, so that whole window has file behind
            // it. Touching a mapped page beyond the end of a file raises SIGBUS instead of failing
            // a test.
            ASSERT_EQ(ftruncate(fd, off_t(cCardBoard::kMeasure) + 4096), 0);
            close(fd);
            plat::InstallBackend(std::make_unique<cKernelBackend>());
        }
        mMeasure = std::make_unique<FpgaDev>(kMeasure);
        mStream = std::make_unique<FpgaDev>(kStreamBase);
        // FpgaDev's calls return true on failure, so ASSERT_FALSE and EXPECT_FALSE mean success
        // throughout these tests.
        ASSERT_FALSE(mMeasure->Open());
        ASSERT_FALSE(mStream->Open());
    }
    void TearDown() override
    {
        // Both windows go before the base TearDown; left to the member destructors, they would
        // outlive it.
        mMeasure.reset();
        mStream.reset();
        cCardBoard::TearDown();
    }

    // The value is preset to a marker, so a ReadReg that succeeds without storing anything shows
    // up as 0xADBADBAD, the marker's low 32 bits, rather than as a plausible 0.
    uint32_t Read(FpgaDev& dev, uint32_t offset, uint64_t mask = 0xFFFFFFFFu)
    {
        RwFpgaRegister_t reg{offset, 0xBADBADBADull, mask};
        EXPECT_FALSE(dev.ReadReg(&reg)) << std::hex << offset;
        return static_cast<uint32_t>(reg.value);
    }
    // Checks only that the write is accepted. WriteReg is not expected to read back, so tests
    // follow it with Read.
    void Write(FpgaDev& dev, uint32_t offset, uint64_t value, uint64_t mask = 0xFFFFFFFFu)
    {
        RwFpgaRegister_t reg{offset, value, mask};
        EXPECT_FALSE(dev.WriteReg(&reg)) << std::hex << offset;
    }

    std::unique_ptr<FpgaDev> mMeasure;
    std::unique_ptr<FpgaDev> mStream;
};

TEST_P(FpgaDevContractTest, WordsReadBackAndOffsetsUseTheirLow12Bits)
{
    Write(*mMeasure, 0x10, 0x03020100);
    Write(*mMeasure, 0x1014, 0x07060504); // 0x1014 addresses 0x014
    Write(*mStream, 0x20, 4);
    EXPECT_EQ(Read(*mMeasure, 0x10), 0x03020100u);
    EXPECT_EQ(Read(*mMeasure, 0x14), 0x07060504u);
    // 0xF010 & 0xFFF is 0x010, so this reads the word written first.
    EXPECT_EQ(Read(*mMeasure, 0xF010), 0x03020100u);
    EXPECT_EQ(Read(*mStream, 0x20), 4u);
    EXPECT_EQ(Read(*mMeasure, 0x14, 0), 0x07060504u) << "mask 0 reads the whole word";
    // The masked bits stay in place and are not shifted down: 0x07060504 & 0x00FF0000 gives
    // 0x00060000.
    EXPECT_EQ(Read(*mMeasure, 0x14, 0x00FF0000u), 0x00060000u);
    EXPECT_EQ(Read(*mMeasure, 0x14, 0xFFFFFFFF00000000ull), 0u) << "only the 32 bits of the register";
}

TEST_P(FpgaDevContractTest, WriteStoresValueUnderTheMaskAndMaskZeroStoresZero)
{
    Write(*mMeasure, 0x10, 0x12345678, 0xFFFF0000u);
    EXPECT_EQ(Read(*mMeasure, 0x10), 0x12340000u);
    // The register holds 0x12340000 here, so reading 0 afterwards shows that WriteReg replaces the
    // whole word with value & mask. Bits outside the mask are cleared, not kept; changing part of
    // a word takes WriteVerifyReg.
    Write(*mMeasure, 0x10, 0x12345678, 0);
    EXPECT_EQ(Read(*mMeasure, 0x10), 0u);
}

TEST_P(FpgaDevContractTest, WriteVerifyRegChangesOnlyTheMaskedByte)
{
    Write(*mMeasure, 0x14, 0x11223344);
    // The other bytes survive: 0x11223344 without its 0xFF00 bits is 0x11220044, and adding 0xAB00
    // gives 0x1122AB44.
    RwFpgaRegister_t reg{0x14, 0xAB00, 0xFF00};
    EXPECT_FALSE(mMeasure->WriteVerifyReg(&reg));
    EXPECT_EQ(Read(*mMeasure, 0x14), 0x1122AB44u);
    reg = RwFpgaRegister_t{0x14, 0x5555, 0};
    EXPECT_FALSE(mMeasure->WriteVerifyReg(&reg)) << "mask 0 succeeds at once";
    EXPECT_EQ(Read(*mMeasure, 0x14), 0x1122AB44u) << "and writes nothing";
    EXPECT_FALSE(mMeasure->WriteVerify(0x10, 0xCAFEF00D));
    EXPECT_EQ(Read(*mMeasure, 0x10), 0xCAFEF00Du);
}

TEST_P(FpgaDevContractTest, ReadRegsCopiesTheWindowsBytesInOrder)
{
    Write(*mMeasure, 0x10, 0x03020100);
    Write(*mMeasure, 0x14, 0x07060504);
    uint8_t bytes[8] = {};
    EXPECT_FALSE(mMeasure->ReadRegs(0x10, bytes, sizeof bytes));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], i) << "little-endian words, byte " << i;
    uint8_t middle[3] = {};
    // Byte copies may start off a word boundary, unlike ReadReg and WriteReg. Offset 0x11 is the
    // second byte of the word at 0x10, so the bytes are 1, 2, 3.
    EXPECT_FALSE(mMeasure->ReadRegs(0x11, middle, 3));
    EXPECT_EQ(middle[0], 1);
    EXPECT_EQ(middle[2], 3);
    EXPECT_FALSE(mMeasure->ReadRegs(0x10, nullptr, 0)) << "nothing to copy succeeds";
}

TEST_P(FpgaDevContractTest, MisalignedWordsAreRefused)
{
    // 0x12 is not a multiple of 4, so it names no whole 32-bit register.
    RwFpgaRegister_t reg{0x12, 0, 0xFFFFFFFFu};
    EXPECT_TRUE(mMeasure->ReadReg(&reg));
    EXPECT_TRUE(mMeasure->WriteReg(&reg));
    EXPECT_TRUE(mMeasure->ReadReg(nullptr));
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, FpgaDevContractTest,
                         ::testing::Values(BackEnd::MappedFile, BackEnd::SimulatedCard),
                         [](const auto& row) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes, and they must be unique.
                             return std::string(row.param == BackEnd::MappedFile ? "MappedFile" : "SimulatedCard");
                         });

// ---------------------------------------------------------------------------

class FpgaDevTest : public cCardBoard
{
};

TEST_F(FpgaDevTest, TheMappedWindowSitsAtItsPhysicalOffsetOfDevMem)
{
    ASSERT_EQ(mkdir(mRunRoot.Under("/dev").c_str(), 0755), 0);
    const std::string path = mRunRoot.Under("/dev/mem");
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(kMeasure) + 4096), 0);
    plat::InstallBackend(std::make_unique<cKernelBackend>());
    {
        // The register offset counts from the start of the page, not from the given base: offset
        // 0x14 lands at kMeasure + 0x14, not at + 0x24.
        FpgaDev dev(kMeasure + 0x10); // a base inside the page maps the page
        ASSERT_FALSE(dev.Open());
        RwFpgaRegister_t reg{0x14, 0xA1B2C3D4, 0xFFFFFFFFu};
        ASSERT_FALSE(dev.WriteReg(&reg));
    }
    uint32_t word = 0;
    // Reading through the file's own descriptor proves the store reached the file; a private
    // mapping would have left the word 0.
    ASSERT_EQ(pread(fd, &word, 4, off_t(kMeasure) + 0x14), 4);
    EXPECT_EQ(word, 0xA1B2C3D4u);
    close(fd);
}

struct RangeCase {
    uint32_t offset;
    uint32_t count;
    bool refused;
};

TEST_F(FpgaDevTest, ReadRegsStaysInsideThe4096ByteWindow)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    FpgaDev dev(kMeasure);
    ASSERT_FALSE(dev.Open());
    static std::vector<uint8_t> buffer(8192);
    // The offset is cut to 12 bits first, then offset plus count may reach 4096 but not pass it:
    // 0xFFC + 4 is 4096 and accepted, 0x800 + 2049 is 4097 and refused. In the last case a 32-bit
    // sum would wrap, 0x10 + 0xFFFFFFFF giving 0xF, and look small enough.
    const RangeCase cases[] = {
        {0x0, 4096, false},   {0xFFC, 4, false},  {0x1FFC, 4, false}, // 0x1FFC is 0xFFC
        {0x0, 4097, true},    {0xFFC, 8, true},   {0x800, 2049, true},
        {0xFFF, 1, false},    {0x1000, 4096, false}, {0x10, 0xFFFFFFFFu, true},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.offset << " " << c.count);
        EXPECT_EQ(dev.ReadRegs(c.offset, buffer.data(), c.count), c.refused);
    }
    EXPECT_EQ(log.Count("Too big read requested MAP_SIZE = 4096 NumBytesToRead = 4097 "), 1u);
}

TEST_F(FpgaDevTest, UnopenableDevMemFailsEveryAccessWithoutTouchingTheLogic)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    mpSim->Image().SetAbsent(mCard, true);
    FpgaDev dev(kMeasure);
    // Marked before Open, so the count of zero below covers the failed open as well as the five
    // accesses.
    const uint64_t mark = Mark();
    EXPECT_TRUE(dev.Open());
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_EQ(dev.LastError(), ENOENT);
    RwFpgaRegister_t reg{0x10, 1, 0xFFFFFFFFu};
    EXPECT_TRUE(dev.ReadReg(&reg));
    EXPECT_TRUE(dev.WriteReg(&reg));
    EXPECT_TRUE(dev.WriteVerifyReg(&reg));
    EXPECT_TRUE(dev.WriteVerify(0x10, 1));
    uint8_t bytes[4];
    EXPECT_TRUE(dev.ReadRegs(0x10, bytes, 4));
    EXPECT_EQ(AccessesSince(mark), 0u);
    EXPECT_EQ(log.Count("FpgaDev failed open to /dev/mem.  Reason: No such file or directory"), 1u);

    // The kernel's back end without a /dev/mem under the run root.
    plat::InstallBackend(std::make_unique<cKernelBackend>());
    // This run root was given no /dev/mem file, so the real open fails with the same ENOENT as the
    // simulated one.
    FpgaDev kernel(kMeasure);
    EXPECT_TRUE(kernel.Open());
    EXPECT_EQ(kernel.LastError(), ENOENT);
}

TEST_F(FpgaDevTest, AMapThatFailsIsReportedAndTheWindowStaysUnusable)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    // Opening the device works here and only the mapping fails, which gives EINVAL and a different
    // log line from the ENOENT case.
    FpgaDev elsewhere(0x80010000ull); // no window of the card's logic
    std::string out = testsupport::StdoutOf([&] { EXPECT_TRUE(elsewhere.Open()); });
    EXPECT_NE(out.find("Memory mapped at address"), std::string::npos) << "printed after a failed map too";
    EXPECT_EQ(elsewhere.LastError(), EINVAL);
    EXPECT_EQ(log.Count("FpgaDev failed mmap to /dev/mem.  Reason: Invalid argument"), 1u);
    RwFpgaRegister_t reg{0x10, 1, 0xFFFFFFFFu};
    EXPECT_TRUE(elsewhere.ReadReg(&reg));
}

TEST_F(FpgaDevTest, AReadBackThatDiffersFailsTheVerifiedWrites)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    FpgaDev dev(kMeasure);
    ASSERT_FALSE(dev.Open());
    // The loudness write pointer (0x4) is read-only in the logic.
    Card({"lu-wp", "0x30"});
    // The logic drops the write, so the read back gives 0x30 instead of 0x55. WriteVerify logs
    // this as WVR2, WriteVerifyReg as WVR1.
    EXPECT_TRUE(dev.WriteVerify(0x4, 0x55));
    // Only the masked bits are compared: 0x30 & 0xFF00 is 0 against the wanted 0x500, hence the
    // logged readback of 0x0 and not 0x30.
    RwFpgaRegister_t reg{0x4, 0x0500, 0xFF00};
    EXPECT_TRUE(dev.WriteVerifyReg(&reg));
    EXPECT_EQ(log.Count("Write/read mismatch in /dev/mem. (WVR2)"), 1u);
    EXPECT_EQ(log.Count("Map: 0x4, Written: 0x55, Readback: 0x30"), 1u);
    EXPECT_EQ(log.Count("Write/read mismatch in /dev/mem. (WVR1)"), 1u);
    EXPECT_EQ(log.Count("Map: 0x4,  Written: 0x500, Readback: 0x0"), 1u);
}

} // namespace
