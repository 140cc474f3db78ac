#pragma once
// One 4 KiB window of the analysis card's logic, mapped from /dev/mem
// (through plat: the kernel mapping on the card, the card's board image on
// a simulated card). Every register access is one 32-bit load or store at
// the offset's low 12 bits; there is no lock: the reactor thread alone
// touches the windows.
//
// Results: false is success, true is failure (this class alone; the other
// classes of the card return true on success). A window that could not be
// opened or mapped fails every access without touching memory.

#include "LogSite.h"

#include <cstddef>
#include <cstdint>

class cMemWindow;

namespace cardd {

// One register access: offset (its low 12 bits address the word), value
// written or read, mask of the bits that take part.
struct RwFpgaRegister_t {
    uint32_t offset;
    uint64_t value;
    uint64_t mask;
};

class FpgaDev : public cLogSite<FpgaDev>
{
public:
    static constexpr size_t kMapSize = 4096;
    static constexpr uint32_t kOffsetMask = 0xFFF;

    explicit FpgaDev(uint64_t physBase);
    // Unmaps and closes.
    ~FpgaDev();
    FpgaDev(const FpgaDev&) = delete;
    FpgaDev& operator=(const FpgaDev&) = delete;

    // Opens /dev/mem (read-write, synchronous) and maps the window at the
    // base rounded down to a page; prints "Memory mapped at address %p."
    // either way. false when mapped.
    [[nodiscard]] bool Open();
    bool IsOpen() const { return mpWindow != nullptr; }
    // The error number of the last failed open, map or unmap (0 if none).
    int LastError() const { return miErrno; }
    uint64_t PhysBase() const { return mPhysBase; }

    // value = the word, ANDed with mask unless mask is 0.
    [[nodiscard]] bool ReadReg(RwFpgaRegister_t* reg);
    // Stores value AND mask (a mask of 0 stores 0).
    [[nodiscard]] bool WriteReg(RwFpgaRegister_t* reg) { return Write(reg); }
    [[nodiscard]] bool Write(RwFpgaRegister_t* reg);
    // Copies count bytes from the byte at the offset's low 12 bits on;
    // refused when count is above 4096 or the range leaves the window. A
    // count of 0 succeeds.
    [[nodiscard]] bool ReadRegs(uint32_t offset, uint8_t* buffer, uint32_t count);
    // Read-modify-write of the mask's bits with a read-back check under the
    // mask; a mask of 0 succeeds without writing.
    [[nodiscard]] bool WriteVerifyReg(RwFpgaRegister_t* reg);
    // Writes the low 32 bits of value and checks the read-back against it.
    [[nodiscard]] bool WriteVerify(uint32_t offset, uint64_t value);

private:
    bool Load(uint32_t offset, uint32_t* word);
    bool Store(uint32_t offset, uint32_t word);

    int miFd = -1;
    int miErrno = 0;
    char msDevice[16] = "/dev/mem";
    cMemWindow* mpWindow = nullptr;
    uint64_t mPhysBase;
};

} // namespace cardd
