#include "DriverFixture.h"

#include "I2cDevice.h"
#include "Plat.h"
#include "SimProfile.h"
#include "Singleton.h"

#include <cstdio>
#include <cstring>

void PrintTo(const RegAccess_t& a, std::ostream* os)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c %u 0x%08x", a.op, a.map, a.value);
    *os << buf;
}

void DeleteChipSingletons()
{
    SingletonRegistry::ResetAll();
    (void)cI2cDevice::InitDeviceManager(cI2cDevice::kBusCount);
}

void DeleteDriverSingletons() { SingletonRegistry::ResetAll(); }

void cDriverFixture::SetUp()
{
    testsupport::cRunRootTest::SetUp();
    if (HasFatalFailure())
        return;
    mpPreviousClock = plat::InstallClock(&mClock);
    cSimProfile profile;
    ASSERT_TRUE(cSimProfile::Default("main", &profile));
    std::string error;
    Install(cBoardImage::Create(mRunRoot.Under("/main.board"), profile, true, &error));
    ASSERT_NE(mpSim, nullptr) << error;
}

void cDriverFixture::Install(std::unique_ptr<cBoardImage> image)
{
    DeleteDriverSingletons();
    if (!image) {
        mpSim = nullptr;
        return;
    }
    auto sim = std::make_unique<cSimBackend>(std::move(image));
    mpSim = sim.get();
    plat::InstallBackend(std::move(sim));
    miFpgaSlot = mpSim->Image().FindSlot("/dev/zynq_fpga");
    Mark();
}

void cDriverFixture::UseProfile(const std::string& json)
{
    cSimProfile profile;
    std::string error;
    ASSERT_TRUE(profile.Parse(json, &error)) << error;
    Install(cBoardImage::Create(mRunRoot.Under("/main.board"), profile, true, &error));
    ASSERT_NE(mpSim, nullptr) << error;
}

void cDriverFixture::TearDown()
{
    DeleteDriverSingletons();
    plat::InstallBackend(nullptr);
    plat::InstallClock(mpPreviousClock);
}

SimFpgaMainState_t& cDriverFixture::Logic()
{
    return *static_cast<SimFpgaMainState_t*>(mpSim->Image().State(miFpgaSlot));
}

void cDriverFixture::Input(const std::vector<std::string>& args)
{
    std::string message;
    ASSERT_EQ(mpSim->SetInput(miFpgaSlot, args, &message), 0) << message;
}

void cDriverFixture::SetReg(uint32_t map, uint32_t value) { Input({"reg", std::to_string(map), std::to_string(value)}); }

void cDriverFixture::Fault(int64_t map, uint8_t ops, int count, int err)
{
    ASSERT_GE(mpSim->Image().AddFault(miFpgaSlot, map, ops, count, err), 0);
}

void cDriverFixture::Mark() { muMark = mpSim->Image().NextSeq(); }

std::vector<RegAccess_t> cDriverFixture::Accesses()
{
    std::vector<RegAccess_t> out;
    for (const SimLogEntry_t& e : mpSim->Image().LogSince(muMark)) {
        if (e.slot != miFpgaSlot || (e.op != SimOp_Read && e.op != SimOp_Write) || e.result != 0)
            continue;
        uint32_t v = 0;
        std::memcpy(&v, e.data, 4);
        out.push_back(RegAccess_t{e.op == SimOp_Read ? 'R' : 'W', e.address, v});
    }
    return out;
}

std::vector<RegAccess_t> cDriverFixture::Writes()
{
    std::vector<RegAccess_t> out;
    for (const RegAccess_t& a : Accesses())
        if (a.op == 'W')
            out.push_back(a);
    return out;
}
