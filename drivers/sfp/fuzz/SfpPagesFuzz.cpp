// Page images from a module are outside input: every parser, the format
// texts and the approval check take any 256 bytes.

#include "Sfp2022Flow.h"
#include "SfpApprovalTables.h"
#include "Sfp.h"
#include "SfpAudioFlow.h"
#include "SfpDecoderConfig.h"
#include "SfpPageParser.h"
#include "SfpRefClkConfig.h"
#include "SfpVideoFlow.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies up to 256 input bytes into one page image and passes it through the page parsers in turn,
// with one shared info record that CheckApprovals reads last. Return values are dropped, because
// only a crash or a sanitizer report counts as a failure here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t page[256] = {};
    // Short input leaves the rest of the page zero, and bytes past 256 are ignored.
    std::memcpy(page, data, size < sizeof page ? size : sizeof page);
    SfpCageInfo_s info;
    SfpZero(info);
    SfpHwVitals_s monitor;
    SfpZero(monitor);
    (void)ParseControllerPage(&info, page, kSfpCageTable[0]);
    (void)ParseProgramPage(&info, page, kSfpCageTable[0]);
    ParseVitals(&info, &monitor, page);
    cSfpVideoFlow video;
    (void)video.ParseVidFlowPage(page);
    (void)video.VideoFormatText();
    cSfpAudioFlow audio;
    (void)audio.ParseAudFlowPage(page, page[0] & 0x07);
    cSfpDecoderConfig decoder;
    (void)decoder.ParseDecoderConfigPage(page);
    cSfpRefClkConfig refclk;
    (void)refclk.ParseRefClkFlowPage(page);
    cSfp2022Flow flow2022;
    (void)flow2022.ParsePage(page);
    (void)flow2022.VideoFormatText();
    // The mask keeps the table index in 0..3, one for each cage.
    cSfp::CheckApprovals(&info, kSfpCageTable[page[1] & 0x03]);
    return 0;
}
