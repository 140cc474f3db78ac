// The register classes and simboard, two processes on one simulated board:
// what the drivers write, simboard reads; what simboard sets on the logic's
// side, the drivers read.
#include "AesStatus.h"
#include "BoardImage.h"
#include "DriverFixture.h"
#include "FpgaCore.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMeters.h"
#include "FpgaMisc.h"
#include "FpgaSdi.h"
#include "FpgaVolume.h"
#include "Plat.h"
#include "PlatBackend.h"
#include "SettingsTypes.h"
#include "SimBackend.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"

#include <sstream>

namespace {

class FpgaSharedBoardTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        testsupport::cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        DeleteDriverSingletons();
        ASSERT_EQ(Simboard("create"), cBoardImage::DefaultPath("main") + "\n");
        std::string error;
        auto sim = cSimBackend::ForBoard("main", &error);
        ASSERT_NE(sim, nullptr) << error;
        plat::InstallBackend(std::move(sim));
    }
    void TearDown() override
    {
        DeleteDriverSingletons();
        plat::InstallBackend(nullptr);
    }
    // What simboard prints for these arguments (words split on blanks),
    // standard output then standard error.
    static std::string Simboard(const std::string& args)
    {
        std::vector<std::string> argv{SIMBOARD_EXE};
        std::istringstream words(args);
        for (std::string word; words >> word;)
            argv.push_back(word);
        return testsupport::OutputOf(argv);
    }
};

TEST_F(FpgaSharedBoardTest, DriversWriteSimboardReads)
{
    // A volume request: requested 700 in bits 16-25, and the logic has moved
    // its current value (bits 0-9) to it; the strobe is down again.
    ASSERT_EQ(cFpgaVolume::GetInstance()->SetVolume(700), 0);
    EXPECT_EQ(Simboard("read fpga 90"), "0x02bc02bc\n");
    // SDI input 2 as the audio clock: code 9 in bits 22-26, revision bits and
    // SDI clock ready of the default board untouched.
    ASSERT_EQ(cFpgaLcdControlReg::GetInstance()->WriteClockSelect(SCT_SDI, 2), 0);
    EXPECT_EQ(Simboard("read fpga 48"), "0x82401000\n");
}

TEST_F(FpgaSharedBoardTest, SimboardSetsTheLogicDriversRead)
{
    EXPECT_EQ(Simboard("set fpga meter 3 16384 32767"), "");
    cFpgaMeters* meters = cFpgaMeters::GetInstance();
    ASSERT_EQ(meters->ReadPeakRms80(), 0);
    EXPECT_EQ(meters->miPeak[3], -602); // half of full scale
    EXPECT_EQ(meters->miAverage[3], 0);

    EXPECT_EQ(Simboard("set fpga lock-sdi 2 1"), "");
    EXPECT_EQ(cFpgaSdi::GetInstance()->IsSdiLocked(2), 1);
    EXPECT_EQ(cFpgaSdi::GetInstance()->IsSdiLocked(1), 0);

    cAesStatus* aes = cAesStatus::GetInstance();
    EXPECT_EQ(Simboard("set fpga aes 0x20001"), "");
    EXPECT_EQ(aes->UpdateAesStatus(), 1);
    EXPECT_EQ(aes->miAesStatus, 0x20001);
    EXPECT_EQ(aes->UpdateAesStatus(), 0);

    int version = 0;
    EXPECT_EQ(Simboard("write fpga 1 7"), ""); // the version word is read only
    ASSERT_EQ(cFpgaMisc::GetInstance()->GetFpgaVersion(&version), 0);
    EXPECT_EQ(uint32_t(version), 0x24031500u);
}

} // namespace
