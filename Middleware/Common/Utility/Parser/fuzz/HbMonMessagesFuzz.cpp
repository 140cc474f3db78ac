// The heartbeat monitor's "HbSysStatusEvent" and "HbAppCmd" from outside.

#include "JsonParseHbMonMessages.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    cJsonParseSysStatus::ResetStatusFlags();
    bool ok = cJsonParseSysStatus::ParseSysStatus(text.c_str(), true, false);
    // Only an accepted "Okay" status may report a decoder.
    if (cJsonParseSysStatus::IsDolbyDecoderDetected() && !(ok && cJsonParseSysStatus::GetSysStatus()))
        __builtin_trap();
    cJsonParseHbMonCommand command;
    if (!command.ParseSysStatus(text.c_str()) && command.GetHbMonCommand() != -1)
        __builtin_trap();
    return 0;
}
