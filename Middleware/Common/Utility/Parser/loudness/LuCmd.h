#pragma once
// One loudness command (start, stop, pause, ...) with its time stamp and the
// user who gave it.

#include "LuTypes.h"

#include <cstdint>
#include <string>

class cLuCmd
{
public:
    cLuCmd() { Reset(); }

    LuCmd_e GetLuCmd() const { return mLuCmd; }
    void SetLuCmd(LuCmd_e cmd) { mLuCmd = cmd; }
    const char* GetLuCmdStr() const { return msLuCmd.c_str(); }
    void SetLuCmdStr(const std::string& text) { msLuCmd = text; }
    uint32_t GetCmdTS() const { return mlCmdTS; }
    void SetCmdTS(uint32_t ts) { mlCmdTS = ts; }
    uint32_t GetUserId() const { return mlUserId; }
    void SetUserId(uint32_t id) { mlUserId = id; }

    // Command "None"; time stamp and user id stay.
    void Reset();
    void PrintLuCmd() const;

    // Case-sensitive substring search; the first found decides, else NONE.
    static LuCmd_e ConvertToLuCmdFromString(const char* text);
    // "None" for NONE and for values without a text (7 and above).
    static const char* ConvertToLuCmdStrFromEnum(LuCmd_e cmd);

private:
    std::string msLuCmd;
    LuCmd_e mLuCmd;
    uint32_t mlCmdTS = 0;
    uint32_t mlUserId = 0;
};
