#pragma once
// The open register device /dev/zynq_fpga of the main board's logic. Every
// operation returns 0 on success and 1 on failure; callers OR several results
// and test the outcome. Reactor thread only.

#include "LogSite.h"
#include "FpgaRegister.h"

class cFpgaDev
{
public:
    // Opens the device; a failure is logged and leaves the device closed, so
    // every later access fails.
    cFpgaDev();
    virtual ~cFpgaDev();
    cFpgaDev(const cFpgaDev&) = delete;
    cFpgaDev& operator=(const cFpgaDev&) = delete;

    // Reads the register into reg->value; a non-zero mask keeps only its bits.
    [[nodiscard]] int Read(FpgaRegister* reg);
    // Plain whole-word write of value AND mask (a mask of 0 writes 0).
    [[nodiscard]] int WriteReg(const FpgaRegister* reg);
    // Read-modify-write of the masked bits with read-back. A mask of 0 writes
    // nothing and succeeds. When the register cannot be read first, nothing
    // is written and the call fails (writing the whole word would clobber the
    // bits outside the mask).
    [[nodiscard]] int WriteVerify(const FpgaRegister* reg);
    // Whole-word write with read-back.
    [[nodiscard]] int WriteVerifyWord(int map, uint32_t value);
    void Close();

    int GetFd() const { return miFd; }
    int GetLastError() const { return miLastError; }
    const char* GetLabel() const { return mcLabel; }

    SITE_LOG_MEMBERS

protected:
    [[nodiscard]] int Request(unsigned long request, FpgaRegister* reg);

    int miFd = -1;
    int miLastError = 0;
    char mcLabel[16] = {};
};
