/*
 * Converts loudness commands between enumeration and word, and resets and prints the stored
 * command. Reading searches a word table, writing indexes a text array, and what neither knows
 * becomes "None".
 */
#include "LuCmd.h"

#include "MqLoudnessDocuments.h"
#include "WordTable.h"

#include <cstdio>

namespace {

// Indexed by the LuCmd_e value, from LU_CMD_NONE (0) to LU_CMD_PRINT (6), so the order must follow
// the enumeration.
constexpr const char* kCmdTexts[] = {mqloudness::kCommandNone, mqloudness::kCommandStop,
                                     mqloudness::kCommandPause, mqloudness::kCommandStart,
                                     mqloudness::kCommandPlay, mqloudness::kCommandReset,
                                     mqloudness::kCommandPrint};

} // namespace

void cLuCmd::Reset()
{
    mLuCmd = LU_CMD_NONE;
    msLuCmd = mqloudness::kCommandNone;
}

void cLuCmd::PrintLuCmd() const
{
    // The text is printed as stored and may disagree with the number, for example "start please"
    // beside 0.
    printf("\n\tLoudness command \n\t\tLuCmd: %s : %d\n\t\tLuUID: %u , CmdTS%u\n", msLuCmd.c_str(),
           static_cast<int>(mLuCmd), mlUserId, mlCmdTS);
    fflush(stdout);
}

LuCmd_e cLuCmd::ConvertToLuCmdFromString(const char* text)
{
    static constexpr WordValue_t<LuCmd_e> kWords[] = {
        {mqloudness::kCommandStop, LU_CMD_STOP},
        {mqloudness::kCommandPause, LU_CMD_PAUSE},
        {mqloudness::kCommandStart, LU_CMD_START},
        {mqloudness::kCommandPlay, LU_CMD_PLAY},
        {mqloudness::kCommandReset, LU_CMD_RESET},
        {mqloudness::kCommandPrint, LU_CMD_PRINT},
    };
    return FindFirstWord(text, kWords, LU_CMD_NONE);
}

const char* cLuCmd::ConvertToLuCmdStrFromEnum(LuCmd_e cmd)
{
    // Keeps the index inside the seven texts: 7 to 10 and negative values end here.
    if (cmd < LU_CMD_NONE || cmd > LU_CMD_PRINT)
        return mqloudness::kCommandNone;
    return kCmdTexts[cmd];
}
