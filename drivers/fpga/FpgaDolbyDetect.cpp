/*
 * Gives access to two sets of Dolby detection and auto-mute registers, where set1 picks the
 * register 16 above its counterpart, such as 108 for 92. Reads go through ReadOne and mute writes
 * through WriteMutes.
 */
#include "FpgaDolbyDetect.h"

Logger* cFpgaDolbyDetect::mpLogger = nullptr;
LogLevel_e cFpgaDolbyDetect::mLogLevel = MsgLevel_Warn;

cFpgaDolbyDetect::cFpgaDolbyDetect() { mpLogger = Logger::GetInstance(); }

int cFpgaDolbyDetect::ReadOne(int map, int* out, const char* failure)
{
    uint32_t v = 0;
    int rc = ReadWord(map, &v);
    if (rc != 0 && failure != nullptr)
        SITE_CRITICAL("%s", failure);
    // Stored even after a failed read, so callers must check the result before using the value.
    if (out != nullptr)
        *out = int(v);
    return rc;
}

int cFpgaDolbyDetect::ReadDetectStatus(int* out, bool set1)
{
    return ReadOne(set1 ? 108 : 92, out, "Failed to read dolby detect status ");
}

int cFpgaDolbyDetect::ReadDlbAutoMutes(int* out, bool set1)
{
    return ReadOne(set1 ? 109 : 93, out, "Failed to read dlb amutes ");
}

int cFpgaDolbyDetect::ReadDetectWord(int* out, bool set1)
{
    return ReadOne(set1 ? 110 : 94, out, "Failed to read dolby detect word ");
}

// The null text means that a failed read is not logged here, only returned.
int cFpgaDolbyDetect::ReadNaAutoMutes(int* out, bool set1) { return ReadOne(set1 ? 111 : 95, out, nullptr); }

int cFpgaDolbyDetect::WriteMutes(int map, uint32_t mask, bool dolby)
{
    if (dolby)
        SITE_WARN_LIMITED("Write dlb amute bits 0x%x for 0x%x.\\n", mask, unsigned(map));
    else
        SITE_WARN_LIMITED("Write NA amute bits 0x%x for 0x%x.\\n", mask, unsigned(map));
    // Bits 21-23 are forced to 0 whatever the caller passes: 0xFFFFFFFF goes out as 0xFF1FFFFF.
    FpgaRegister reg{map, mask & 0xFF1FFFFFu, 0xFFFFFFFFu};
    if (RegWrite(&reg) != 0) {
        SITE_CRITICAL("Failed to write dlb amutes ");
        return 1;
    }
    uint32_t back = 0;
    // The value read back is logged, not compared. If this read fails the call returns 1 although
    // the write itself succeeded.
    if (ReadWord(map, &back) != 0) {
        SITE_CRITICAL("Failed to read dlb amutes ");
        return 1;
    }
    if (dolby)
        SITE_WARN_LIMITED("Dlb Auto Mutes 0x%x:: 0x%x", unsigned(map), back);
    else
        SITE_WARN_LIMITED("NA Auto Mutes 0x%x:: 0x%x", unsigned(map), back);
    return 0;
}

int cFpgaDolbyDetect::WriteDlbAutoMutes(uint32_t mask, bool set1) { return WriteMutes(set1 ? 109 : 93, mask, true); }
int cFpgaDolbyDetect::WriteNaAutoMutes(uint32_t mask, bool set1) { return WriteMutes(set1 ? 111 : 95, mask, false); }
