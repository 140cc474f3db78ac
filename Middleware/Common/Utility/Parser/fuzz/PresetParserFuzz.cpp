// Preset documents and their sections from outside: the preset model with
// routing and SFP flow configuration, the display slots, the decoder
// settings, the clock document and the SFP requests.

#include "EmsetConfParser.h"
#include "EmsetSfpFirmwareLoadOptions.h"
#include "EmsetSfpIpSettings.h"
#include "JsonParseMetersInfo.h"
#include "PresetParser.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The parsers print diagnostics on standard output; libFuzzer reports on
    // standard error.
    if (freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    static cPresetParser preset(16);
    static cEmsetConfParser emset;
    bool ok = preset.ParsePreset(text.c_str(), size % 2 == 0, false, 0, &emset);
    if (!ok && (preset.GetSysClockType() != SCT_NONE || preset.GetValidClustersCount() != 0))
        __builtin_trap(); // a refused preset leaves the model reset
    for (int m = 0; m < 16; ++m)
        if (preset.GetClusterId(m) < -1 || preset.GetClusterId(m) >= 16)
            __builtin_trap();

    DisplaySlotConfig_t slots[16];
    memset(slots, 0, sizeof(slots));
    cJsonParseMetersInfo info;
    info.ParseWebCluster(text.c_str(), slots);
    for (const auto& s : slots)
        if (memchr(s.ClusterName, 0, sizeof(s.ClusterName)) == nullptr ||
            memchr(s.ChanRoute, 0, sizeof(s.ChanRoute)) == nullptr || s.DisplayNumber > 16)
            __builtin_trap();

    cDolbyDecoderSettingsParser decoder;
    decoder.ParseDolbyDecoderSettings(text.c_str());
    cSystemClockSource clock;
    clock.ParseSysClock(text.c_str());
    cEmsetSfpIpSettings ip;
    if (ip.ParseSfpIpSettings(text.c_str()) &&
        strncmp(ip.GetIpSetInfo().IpAddress, ip.GetIP(), 15) != 0)
        __builtin_trap();
    cEmsetSfpFirmwareLoadOptions firmware;
    firmware.ParseSfpFirmwareLoadOptions(text.c_str());
    emset.ParseSfpModuleStatus(text.c_str());
    return 0;
}
