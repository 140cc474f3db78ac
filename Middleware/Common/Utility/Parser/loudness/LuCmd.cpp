#include "LuCmd.h"

#include "WordTable.h"

#include <cstdio>

namespace {

constexpr const char* kCmdTexts[] = {"None", "Stop", "Pause", "Start", "Play", "Reset", "Print"};

} // namespace

void cLuCmd::Reset()
{
    mLuCmd = LU_CMD_NONE;
    msLuCmd = "None";
}

void cLuCmd::PrintLuCmd() const
{
    printf("\n\tLoudness command \n\t\tLuCmd: %s : %d\n\t\tLuUID: %u , CmdTS%u\n", msLuCmd.c_str(),
           static_cast<int>(mLuCmd), mlUserId, mlCmdTS);
    fflush(stdout);
}

LuCmd_e cLuCmd::ConvertToLuCmdFromString(const char* text)
{
    static constexpr WordValue_t<LuCmd_e> kWords[] = {
        {"Stop", LU_CMD_STOP},
        {"Pause", LU_CMD_PAUSE},
        {"Start", LU_CMD_START},
        {"Play", LU_CMD_PLAY},
        {"Reset", LU_CMD_RESET},
        {"Print", LU_CMD_PRINT},
    };
    return FindFirstWord(text, kWords, LU_CMD_NONE);
}

const char* cLuCmd::ConvertToLuCmdStrFromEnum(LuCmd_e cmd)
{
    if (cmd < LU_CMD_NONE || cmd > LU_CMD_PRINT)
        return "None";
    return kCmdTexts[cmd];
}
