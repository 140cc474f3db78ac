/*
 * Decodes audio flow pages, one page per call, into one of four records that the owner reads
 * directly. Image, flow number and page id are checked in that order before a record is touched. A
 * disabled flow refreshes only its type, payload type and enable byte, and still returns 0.
 */
#include "SfpAudioFlow.h"

#include "SfpCageInfo.h"
#include "SfpLog.h"
#include "SfpPageLayout.h"
#include "SfpStates.h"

#include <cstring>

Logger* cSfpAudioFlow::mpLogger = nullptr;
LogLevel_e cSfpAudioFlow::mLogLevel = MsgLevel_Warn;

using namespace sfppage;

cSfpAudioFlow::cSfpAudioFlow()
{
    mpLogger = Logger::GetInstance();
    SfpZero(mRecords);
}

// The fill makes flowType -1 and flowEnable 255, so a cleared record differs from one parsed as
// disabled, where flowEnable is 0.
void cSfpAudioFlow::Clear() { std::memset(static_cast<void*>(mRecords), 0xFF, sizeof mRecords); }

int cSfpAudioFlow::ParseAudFlowPage(const uint8_t* page, int flow)
{
    if (page == nullptr) {
        SFP_ERROR("Invalid Argument pFullPageData in ParseAudFlowPage ");
        return 1;
    }
    if (flow < 0 || flow >= kSfpAudioFlows) {
        SFP_ERROR("Wrong Flow No.");
        return 1;
    }
    if (page[kSfpRegPageId] != SFP_PAGE_AUDFLOW0 + flow) {
        SFP_ERROR("Wrong page indicated in ParseAudFlowPage(): 0x%02x.\\n", page[kSfpRegPageId]);
        return 1;
    }
    SfpAudioFlowRec_s& r = mRecords[flow];
    r.flowType = page[kFlowType];
    r.rtpPayloadType = page[kRtpPayloadType];
    r.flowEnable = page[kFlowEnable];
    if (r.flowEnable == 0)
        return 0;
    ReadFlowNet(page, &r.net);
    r.samplingRate = Be16(page + kSamplingRate);
    r.numChannels = page[kNumChannels];
    r.packetTime = page[kPacketTime];
    r.audioFormat = page[kAudioFormat];
    r.flowFilter = page[kFlowFilter];
    return 0;
}
