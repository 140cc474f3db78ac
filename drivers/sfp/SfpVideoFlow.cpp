/*
 * Decodes the video flow register page into mRecord and names the video format from the stored SDI
 * bytes.
 */
#include "SfpVideoFlow.h"

#include "SdiDictionary.h"
#include "SfpCageInfo.h"
#include "SfpLog.h"
#include "SfpPageLayout.h"
#include "SfpStates.h"

#include <cstring>

Logger* cSfpVideoFlow::mpLogger = nullptr;
LogLevel_e cSfpVideoFlow::mLogLevel = MsgLevel_Warn;

using namespace sfppage;

cSfpVideoFlow::cSfpVideoFlow()
{
    mpLogger = Logger::GetInstance();
    SfpZero(mRecord);
}

void cSfpVideoFlow::Clear() { std::memset(static_cast<void*>(&mRecord), 0xFF, sizeof mRecord); }

int cSfpVideoFlow::ParseVidFlowPage(const uint8_t* page)
{
    if (page == nullptr) {
        SFP_ERROR("Invalid Argument pFullPageData in ParseVidFlowPage \\n");
        return 1;
    }
    if (page[kSfpRegPageId] != SFP_PAGE_VIDFLOW) {
        SFP_ERROR("Wrong page indicated in ParseVidFlowPage(): 0x%02x.\\n", page[kSfpRegPageId]);
        return 1;
    }
    // The record is not zeroed first, unlike in the reference-clock parser, so fields that are not
    // assigned below keep their earlier values.
    SfpVideoFlowRec_s& r = mRecord;
    r.flowType = page[kFlowType];
    r.rtpPayloadType = page[kRtpPayloadType];
    r.senderType = page[kSenderType];
    r.flowEnable = page[kFlowEnable];
    // The enable byte is already stored at this point, so the flow is published as disabled
    // although its network data may be old.
    if (r.flowEnable == 0)
        return 0; // a disabled flow keeps the rest as it was
    ReadFlowNet(page, &r.net);
    r.sdiA = page[kSdiA];
    r.sdiB = page[kSdiB];
    r.sdiC = page[kSdiC];
    r.sequenceErrors = Be16(page + kSequenceErrors);
    r.flowFilter = page[kFlowFilter];
    return 0;
}

std::string cSfpVideoFlow::VideoFormatText() const
{
    // The three bytes are refreshed by enabled pages alone, so the text describes the current
    // stream only while flowEnable is set; VideoObject checks that before asking.
    return VideoFormatText2110(mRecord.sdiA, mRecord.sdiB, mRecord.sdiC);
}
