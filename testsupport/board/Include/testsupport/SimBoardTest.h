#pragma once
// GoogleTest fixture: a fresh run root for each test with a simulated board
// made in it on request, where the board's programs find a main board under
// the root. Once installed the board is this process's plat back end, and on
// request a fake clock its clock, until the test ends. The helpers reach the
// board's devices by slot and speak the kernel's own I2C structures.

#include "FakeClock.h"
#include "PlatClock.h"
#include "SimBackend.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/SimBoard.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class cSimBoardTest : public cRunRootTest
{
protected:
    // Gives this process's plat calls back to the default back end and
    // clock.
    void TearDown() override;
    // Makes (or remakes) the board from a profile text; a fatal failure when
    // it is refused.
    void MakeBoard(const std::string& profile);
    // Makes the board the plat back end of this process.
    void InstallBoard();
    // Both: a board from the profile, installed.
    void UseBoard(const std::string& profile);
    // Makes mClock this process's plat clock: time moves when the test
    // advances it.
    void UseFakeClock();

    int Slot(const std::string& node, int64_t address = -1) const { return mBoard.Slot(node, address); }
    template <class T> T& State(int slot) { return mBoard.State<T>(slot); }
    // An outside change on the device's side; a fatal failure when refused.
    void ChipInput(int slot, const std::vector<std::string>& args);
    // Fails the next count accesses (ops SimFault_*) of the device at `at`
    // of it (-1: any); a fatal failure when refused.
    void ChipFault(int slot, int64_t at, uint8_t ops, int count = 1, int err = EIO);

    // One I2C message of an I2C_RDWR request.
    struct Msg {
        uint16_t address;
        bool read;
        std::vector<uint8_t> data; // bytes to write, or room for the bytes read
    };
    // One I2C_RDWR request on fd: the ioctl's result (messages done, or -1)
    // and errno in *err.
    static int Xfer(int fd, std::vector<Msg>& msgs, int* err = nullptr);
    // Write of bytes to address; 0 or the errno.
    static int Send(int fd, uint16_t address, std::vector<uint8_t> bytes);
    // Write of the register/address bytes, then a read of n bytes in one
    // transfer; *err gets 0 or the errno.
    static std::vector<uint8_t> Fetch(int fd, uint16_t address, std::vector<uint8_t> pointer, size_t n,
                                      int* err = nullptr);

    cSimBoard mBoard;
    cSimBackend* mpSim = nullptr; // the installed back end
    cFakeClock mClock;            // the plat clock after UseFakeClock

private:
    bool mbFakeClock = false;
    cPlatClock* mpPreviousClock = nullptr;
};

} // namespace testsupport
