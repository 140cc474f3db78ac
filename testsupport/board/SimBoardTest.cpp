/*
 * Connects a test to a simulated board by replacing the process-wide plat back end and clock, and
 * puts both back in TearDown. MakeBoard has to succeed before InstallBoard, which UseBoard sees
 * to. For I2C traffic, Send and Fetch build message lists and pass them to Xfer, which issues one
 * I2C_RDWR request through the plat layer and so reaches whichever back end is installed.
 */
#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "PlatBackend.h"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

namespace testsupport {

void cSimBoardTest::TearDown()
{
    if (mpSim != nullptr)
        plat::InstallBackend(nullptr);
    mpSim = nullptr;
    if (mbFakeClock)
        plat::InstallClock(mpPreviousClock);
    mbFakeClock = false;
}

void cSimBoardTest::MakeBoard(const std::string& profile)
{
    std::string error;
    ASSERT_TRUE(mBoard.Create(cSimBoard::MainBoardPath(mRunRoot.Path()), profile, &error)) << error;
}

void cSimBoardTest::InstallBoard()
{
    mpSim = mBoard.Install();
    ASSERT_NE(mpSim, nullptr) << "the board could not be mapped again";
}

void cSimBoardTest::UseBoard(const std::string& profile)
{
    MakeBoard(profile);
    // A failed ASSERT returns from MakeBoard alone, so without this test InstallBoard would run
    // without a board.
    if (!HasFatalFailure())
        InstallBoard();
}

void cSimBoardTest::UseFakeClock()
{
    // A second call must not store the result of InstallClock again: it would be mClock itself,
    // and TearDown would then restore the fake clock.
    if (!mbFakeClock)
        mpPreviousClock = plat::InstallClock(&mClock);
    mbFakeClock = true;
}

void cSimBoardTest::ChipInput(int slot, const std::vector<std::string>& args)
{
    std::string message;
    ASSERT_EQ(mBoard.Input(slot, args, &message), 0) << message;
}

void cSimBoardTest::ChipFault(int slot, int64_t at, uint8_t ops, int count, int err)
{
    ASSERT_TRUE(mBoard.Fault(slot, at, ops, count, err)) << "slot " << slot << " at " << at;
}

int cSimBoardTest::Xfer(int fd, std::vector<Msg>& msgs, int* err)
{
    std::vector<struct i2c_msg> raw;
    // The kernel structures point into each message's own buffer, so msgs must not change until
    // the ioctl is done; bytes read land straight in data. Lengths are 16 bits wide, at most
    // 65535.
    for (Msg& m : msgs)
        raw.push_back({m.address, uint16_t(m.read ? I2C_M_RD : 0), uint16_t(m.data.size()), m.data.data()});
    struct i2c_rdwr_ioctl_data request = {raw.data(), uint32_t(raw.size())};
    errno = 0;
    const int rc = plat::Ioctl(fd, I2C_RDWR, &request);
    if (err != nullptr)
        *err = rc < 0 ? errno : 0;
    return rc;
}

int cSimBoardTest::Send(int fd, uint16_t address, std::vector<uint8_t> bytes)
{
    std::vector<Msg> m{{address, false, std::move(bytes)}};
    int err = 0;
    Xfer(fd, m, &err);
    return err;
}

std::vector<uint8_t> cSimBoardTest::Fetch(int fd, uint16_t address, std::vector<uint8_t> pointer, size_t n,
                                          int* err)
{
    std::vector<Msg> m;
    // Without pointer bytes the request is a plain read. With two of them and n = 4 it is a write
    // of 2 bytes followed by a read of 4.
    if (!pointer.empty())
        m.push_back({address, false, std::move(pointer)});
    // The result has n bytes even when the transfer fails; bytes that nothing filled in still read
    // 0xA5, so check *err first.
    m.push_back({address, true, std::vector<uint8_t>(n, 0xA5)});
    int e = 0;
    Xfer(fd, m, &e);
    if (err != nullptr)
        *err = e;
    return m.back().data;
}

} // namespace testsupport
