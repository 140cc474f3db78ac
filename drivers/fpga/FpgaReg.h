#pragma once
// Base of every register class: all of them share the process's one core
// device (cFpgaCore), made by the first register object. The helpers fail
// (1) while no core exists. Results: 0 on success, 1 on failure.

#include "FpgaRegister.h"

class cFpgaReg
{
public:
    cFpgaReg();
    virtual ~cFpgaReg() = default;

protected:
    [[nodiscard]] static int RegRead(FpgaRegister* reg);
    [[nodiscard]] static int RegWrite(const FpgaRegister* reg);
    [[nodiscard]] static int RegWriteVerify(const FpgaRegister* reg);
    // Whole-word read of map; 1 on failure (value then 0).
    [[nodiscard]] static int ReadWord(int map, uint32_t* value);
};
