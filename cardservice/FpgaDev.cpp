/*
 * Opens the memory device, maps one page of logic registers and turns register requests into
 * 32-bit accesses to it. Open has to succeed first: without a window Load and Store refuse each
 * access, and ReadRegs tests the window itself. The two verify methods read back what they stored,
 * so they also report a write that went through but did not take. Between calls miFd and mpWindow
 * are either both set or both empty.
 */
#include "cardservice/FpgaDev.h"

#include "MemWindow.h"
#include "Plat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace cardd {

FpgaDev::FpgaDev(uint64_t physBase) : mPhysBase(physBase)
{
    mpLogger = Logger::GetInstance();
}

FpgaDev::~FpgaDev()
{
    // A failed Open leaves miFd at -1 with nothing mapped, so there is nothing to release.
    if (miFd == -1)
        return;
    if (mpWindow != nullptr && plat::UnmapWindow(mpWindow) != 0) {
        miErrno = errno;
        SITE_ERROR("FpgaDev failed munmap to %s.  Reason: %s", msDevice, std::strerror(miErrno));
    }
    mpWindow = nullptr;
    plat::Close(miFd);
    miFd = -1;
}

bool FpgaDev::Open()
{
    // A repeated call keeps the existing mapping and reports success. After a failure miFd is -1
    // again, so a later call makes a fresh attempt.
    if (miFd != -1)
        return mpWindow == nullptr;
    miFd = plat::Open(msDevice, O_RDWR | O_SYNC);
    if (miFd == -1) {
        miErrno = errno;
        SITE_ERROR("FpgaDev failed open to %s.  Reason: %s", msDevice, std::strerror(miErrno));
        return true;
    }
    mpWindow = plat::MapWindow(miFd, mPhysBase, kMapSize);
    // errno is saved at once because the printing below may change it before the error is logged.
    if (mpWindow == nullptr)
        miErrno = errno;
    std::printf("Memory mapped at address %p.\n",
                mpWindow != nullptr ? static_cast<const volatile void*>(mpWindow->Base()) : nullptr);
    std::fflush(stdout);
    if (mpWindow == nullptr) {
        SITE_ERROR("FpgaDev failed mmap to %s.  Reason: %s", msDevice, std::strerror(miErrno));
        plat::Close(miFd);
        miFd = -1;
        return true;
    }
    return false;
}

bool FpgaDev::Load(uint32_t offset, uint32_t* word)
{
    // Masking keeps the access inside the page and lets a caller pass a full address: 0x80030123
    // reaches offset 0x123.
    return mpWindow != nullptr && mpWindow->Read32(offset & kOffsetMask, word);
}

bool FpgaDev::Store(uint32_t offset, uint32_t word)
{
    return mpWindow != nullptr && mpWindow->Write32(offset & kOffsetMask, word);
}

bool FpgaDev::ReadReg(RwFpgaRegister_t* reg)
{
    uint32_t word = 0;
    // On failure the caller's reg->value stays as it was.
    if (reg == nullptr || !Load(reg->offset, &word))
        return true;
    reg->value = reg->mask != 0 ? (word & reg->mask) : word;
    SITE_DEBUG("Read 0x%x from 0x%x", static_cast<unsigned>(reg->value), reg->offset & kOffsetMask);
    return false;
}

bool FpgaDev::Write(RwFpgaRegister_t* reg)
{
    // Bits outside the mask are stored as 0, not preserved; WriteVerifyReg is the method that
    // keeps them.
    if (reg == nullptr || !Store(reg->offset, static_cast<uint32_t>(reg->value & reg->mask)))
        return true;
    SITE_DEBUG("Wrote 0x%x to 0x%x", static_cast<unsigned>(reg->value & reg->mask), reg->offset & kOffsetMask);
    return false;
}

bool FpgaDev::ReadRegs(uint32_t offset, uint8_t* buffer, uint32_t count)
{
    if (count > kMapSize) {
        SITE_ERROR("Too big read requested MAP_SIZE = %d NumBytesToRead = %d ", static_cast<int>(kMapSize),
                   static_cast<int>(count));
        return true;
    }
    if (count == 0)
        return false;
    const uint32_t start = offset & kOffsetMask;
    // Comparing with the room left avoids the overflow that start + count could have. A start of
    // 0xFF0 leaves 16 bytes, so a count of 17 is refused.
    if (buffer == nullptr || mpWindow == nullptr || count > kMapSize - start) {
        SITE_ERROR("Read of %u bytes at 0x%x refused: it leaves the %u-byte window", count, start,
                   static_cast<unsigned>(kMapSize));
        return true;
    }
    return !mpWindow->ReadBytes(start, buffer, count);
}

bool FpgaDev::WriteVerifyReg(RwFpgaRegister_t* reg)
{
    if (reg == nullptr)
        return true;
    if (reg->mask == 0)
        return false;
    const uint32_t mask = static_cast<uint32_t>(reg->mask);
    const uint32_t bits = static_cast<uint32_t>(reg->value & reg->mask);
    uint32_t word = bits;
    // A partial mask needs the current word to keep the other bits: current 0xABCD, mask 0xFF and
    // value 0x12 give 0xAB12. A full mask replaces everything, so the extra read is skipped.
    if (mask != 0xFFFFFFFFu) {
        uint32_t current = 0;
        if (!Load(reg->offset, &current))
            return true;
        word = (current & ~mask) | bits;
    }
    if (!Store(reg->offset, word))
        return true;
    uint32_t back = 0;
    if (!Load(reg->offset, &back))
        return true;
    // Only the masked bits are compared, so a change in the register's other bits is no mismatch.
    if ((back & mask) != bits) {
        SITE_ERROR("Write/read mismatch in %s. (WVR1)", msDevice);
        SITE_ERROR("Map: 0x%x,  Written: 0x%lx, Readback: 0x%lx", reg->offset, static_cast<unsigned long>(bits),
                   static_cast<unsigned long>(back & mask));
        return true;
    }
    return false;
}

bool FpgaDev::WriteVerify(uint32_t offset, uint64_t value)
{
    if (!Store(offset, static_cast<uint32_t>(value)))
        return true;
    SITE_DEBUG("Wrote 0x%x to 0x%x", static_cast<unsigned>(value), offset & kOffsetMask);
    uint32_t back = 0;
    if (!Load(offset, &back))
        return true;
    if (back != value) {
        SITE_ERROR("Write/read mismatch in %s. (WVR2)", msDevice);
        SITE_ERROR("Map: 0x%x, Written: 0x%lx, Readback: 0x%lx", offset, static_cast<unsigned long>(value),
                   static_cast<unsigned long>(back));
        return true;
    }
    return false;
}

} // namespace cardd
