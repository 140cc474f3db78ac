/*
 * Gives each test a new simulated board and a view of its logic chip that bypasses the driver.
 * SetUp installs the fake clock before the default profile. UseProfile can replace the board
 * later; it finds the logic's slot again and sets a new mark, from which the access lists count.
 */
#include "DriverFixture.h"

#include "I2cDevice.h"
#include "SimProfile.h"
#include "Singleton.h"

void DeleteChipSingletons()
{
    SingletonRegistry::ResetAll();
    (void)cI2cDevice::InitDeviceManager(cI2cDevice::kBusCount);
}

void DeleteDriverSingletons() { SingletonRegistry::ResetAll(); }

void cDriverFixture::SetUp()
{
    testsupport::cSimBoardTest::SetUp();
    // A failed ASSERT in the base class leaves just that function, so it has to be checked here.
    if (HasFatalFailure())
        return;
    UseFakeClock();
    UseProfile(cSimProfile::DefaultText("main"));
}

void cDriverFixture::UseProfile(const std::string& json)
{
    DeleteDriverSingletons();
    UseBoard(json);
    if (HasFatalFailure())
        return;
    miFpgaSlot = mBoard.Slot("/dev/zynq_fpga");
    Mark();
}

void cDriverFixture::TearDown()
{
    // The singletons go first, while the board they use still exists.
    DeleteDriverSingletons();
    testsupport::cSimBoardTest::TearDown();
}

SimFpgaMainState_t& cDriverFixture::Logic() { return mBoard.State<SimFpgaMainState_t>(miFpgaSlot); }

void cDriverFixture::Input(const std::vector<std::string>& args) { ChipInput(miFpgaSlot, args); }

void cDriverFixture::SetReg(uint32_t map, uint32_t value) { Input({"reg", std::to_string(map), std::to_string(value)}); }

void cDriverFixture::Fault(int64_t map, uint8_t ops, int count, int err) { ChipFault(miFpgaSlot, map, ops, count, err); }

void cDriverFixture::Mark() { muMark = mBoard.Mark(); }

std::vector<SimAccess_t> cDriverFixture::Accesses()
{
    std::vector<SimAccess_t> out;
    for (const SimAccess_t& a : mBoard.Accesses(miFpgaSlot, muMark))
        if (a.result == 0)
            out.push_back(a);
    return out;
}

std::vector<SimAccess_t> cDriverFixture::Writes()
{
    std::vector<SimAccess_t> out;
    for (const SimAccess_t& a : Accesses())
        if (a.op == 'W')
            out.push_back(a);
    return out;
}
