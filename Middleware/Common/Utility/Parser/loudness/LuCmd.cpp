#include "LuCmd.h"

#include "MqLoudnessDocuments.h"
#include "WordTable.h"

#include <cstdio>

using namespace mqloudness;

namespace {

constexpr const char* kCmdTexts[] = {kCommandNone, kCommandStop, kCommandPause, kCommandStart,
                                     kCommandPlay, kCommandReset, kCommandPrint};

} // namespace

void cLuCmd::Reset()
{
    mLuCmd = LU_CMD_NONE;
    msLuCmd = kCommandNone;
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
        {kCommandStop, LU_CMD_STOP},
        {kCommandPause, LU_CMD_PAUSE},
        {kCommandStart, LU_CMD_START},
        {kCommandPlay, LU_CMD_PLAY},
        {kCommandReset, LU_CMD_RESET},
        {kCommandPrint, LU_CMD_PRINT},
    };
    return FindFirstWord(text, kWords, LU_CMD_NONE);
}

const char* cLuCmd::ConvertToLuCmdStrFromEnum(LuCmd_e cmd)
{
    if (cmd < LU_CMD_NONE || cmd > LU_CMD_PRINT)
        return kCommandNone;
    return kCmdTexts[cmd];
}
