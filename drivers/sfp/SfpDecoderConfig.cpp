/*
 * Decodes the decoder-output page into one record: sixteen output channels, then the offset,
 * status and delay values. A null image or wrong page id is refused before the first store, so the
 * earlier record stays whole. Clear zeroes it, leaving all channels disabled.
 */
#include "SfpDecoderConfig.h"

#include "SfpCageInfo.h"
#include "SfpLog.h"
#include "SfpPageLayout.h"
#include "SfpStates.h"

Logger* cSfpDecoderConfig::mpLogger = nullptr;
LogLevel_e cSfpDecoderConfig::mLogLevel = MsgLevel_Warn;

using namespace sfppage;

cSfpDecoderConfig::cSfpDecoderConfig()
{
    mpLogger = Logger::GetInstance();
    SfpZero(mRecord);
}

void cSfpDecoderConfig::Clear() { SfpZero(mRecord); }

int cSfpDecoderConfig::ParseDecoderConfigPage(const uint8_t* page)
{
    if (page == nullptr) {
        SFP_ERROR("Invalid Argument pFullPageData in ParseDecoderConfigPage.");
        return 1;
    }
    if (page[kSfpRegPageId] != SFP_PAGE_DECOUTPUT) {
        SFP_ERROR("Wrong page indicated in ParseDecOutputPageParser(): 0x%02x.", page[kSfpRegPageId]);
        return 1;
    }
    SfpDecoderConfigRec_s& r = mRecord;
    for (int i = 0; i < kSfpDecoderChannels; ++i) {
        // Each output channel takes three bytes: flow, channel, enable. Output 5 starts at
        // kDecChannels + 15, and the last byte used is kDecChannels + 47.
        const uint8_t* e = page + kDecChannels + 3 * i;
        r.channels[i].flow = e[0];
        r.channels[i].channel = e[1];
        r.channels[i].enabled = e[2] != 0 ? 1 : 0;
    }
    r.offsetMode = page[kDecOffsetMode];
    r.microseconds = Be32(page + kDecMicroseconds);
    r.videoLines = Be16(page + kDecVideoLines);
    r.videoPixels = Be16(page + kDecVideoPixels);
    r.status = page[kDecStatus] != 0 ? 1 : 0;
    r.audioDelay = Be32(page + kDecAudioDelay);
    return 0;
}
