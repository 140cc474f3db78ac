/*
 * Wraps the descriptor of the register device. Read and WriteReg each issue one ioctl through
 * Request, and WriteVerify and WriteVerifyWord are built from those two. A descriptor of -1 marks
 * the device as closed: reads and writes then fail before reaching the ioctl, and Close does
 * nothing.
 */
#include "FpgaDev.h"

#include "Plat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

Logger* cFpgaDev::mpLogger = nullptr;
LogLevel_e cFpgaDev::mLogLevel = MsgLevel_Warn;

cFpgaDev::cFpgaDev()
{
    mpLogger = Logger::GetInstance();
    // Copies at most 15 characters; the zero-filled array supplies the terminator.
    std::strncpy(mcLabel, "MbFpgaDev", sizeof(mcLabel) - 1);
    miFd = plat::Open("/dev/zynq_fpga", O_RDWR);
    if (miFd < 0) {
        miLastError = errno;
        SITE_ERROR("FpgaDev failed open to %s.  Reason: %s\\n", mcLabel, std::strerror(miLastError));
    }
}

cFpgaDev::~cFpgaDev() { Close(); }

void cFpgaDev::Close()
{
    if (miFd != -1) {
        plat::Close(miFd);
        miFd = -1;
    }
}

int cFpgaDev::Request(unsigned long request, FpgaRegister* reg)
{
    if (plat::Ioctl(miFd, request, reg) >= 0)
        return 0;
    // Saved at once, before a later call such as logging can change errno. EINTR is returned as a
    // failure but not kept as the last error.
    int err = errno;
    if (err != EINTR)
        miLastError = err;
    return err;
}

int cFpgaDev::Read(FpgaRegister* reg)
{
    if (reg == nullptr || miFd == -1)
        return 1;
    int err = Request(kFpgaRequestRead, reg);
    if (err != 0) {
        SITE_ERROR("FpgaDev Read to %s FAILED.  Reason: %s\\n", mcLabel, std::strerror(err));
        return 1;
    }
    if (reg->mask != 0)
        reg->value &= reg->mask;
    return 0;
}

int cFpgaDev::WriteReg(const FpgaRegister* reg)
{
    if (reg == nullptr || miFd == -1)
        return 1;
    // Bits outside the mask go out as 0, so a partial mask clears the rest of the register.
    // WriteVerify is the call that keeps them.
    FpgaRegister out{reg->map, reg->value & reg->mask, reg->mask};
    int err = Request(kFpgaRequestWrite, &out);
    if (err != 0) {
        SITE_ERROR("FpgaDev Write to %s FAILED.  Reason: %s\\n", mcLabel, std::strerror(err));
        return 1;
    }
    return 0;
}

int cFpgaDev::WriteVerify(const FpgaRegister* reg)
{
    if (reg == nullptr || reg->mask == 0)
        return 0;
    const uint32_t bits = reg->value & reg->mask;
    uint32_t keep = 0;
    if (reg->mask != 0xFFFFFFFFu) {
        FpgaRegister current{reg->map, 0, 0xFFFFFFFFu};
        if (Read(&current) != 0)
            return 1;
        // With register 0xAB, mask 0x0F and value 0x05, keep is 0xA0 and the word written is 0xA5.
        keep = current.value & ~reg->mask;
    }
    FpgaRegister word{reg->map, bits | keep, 0xFFFFFFFFu};
    if (WriteReg(&word) != 0)
        return 1;
    FpgaRegister back{reg->map, 0, 0xFFFFFFFFu};
    if (Read(&back) != 0)
        return 1;
    // Compares only the masked bits, so a change elsewhere in the register between the write and
    // the read-back is no mismatch.
    if ((back.value & reg->mask) == bits)
        return 0;
    SITE_ERROR("Write/read mismatch in %s. (WVR1)\\n", mcLabel);
    SITE_ERROR("Map: 0x%x,  Written: 0x%lx, Readback: 0x%lx\\n", unsigned(reg->map), static_cast<unsigned long>(bits),
               static_cast<unsigned long>(back.value & reg->mask));
    return 1;
}

int cFpgaDev::WriteVerifyWord(int map, uint32_t value)
{
    FpgaRegister word{map, value, 0xFFFFFFFFu};
    if (WriteReg(&word) != 0)
        return 1;
    FpgaRegister back{map, 0, 0xFFFFFFFFu};
    if (Read(&back) != 0)
        return 1;
    // All 32 bits must match, so this call suits only registers that read back exactly what was
    // written.
    if (back.value == value)
        return 0;
    SITE_ERROR("Write/read mismatch in %s. (WVR2)\\n", mcLabel);
    SITE_ERROR("Map: 0x%x, Written: 0x%lx, Readback: 0x%lx\\n", unsigned(map), static_cast<unsigned long>(value),
               static_cast<unsigned long>(back.value));
    return 1;
}
