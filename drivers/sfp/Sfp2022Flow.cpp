/*
 * Decodes the flow page of a 2022-6 personality into one record that its owner reads directly. The
 * page image is checked before anything is stored, so a refused page leaves the last values
 * standing. Clear zeroes the record, which then reads as a disabled flow.
 */
#include "Sfp2022Flow.h"

#include "SdiDictionary.h"
#include "SfpCageInfo.h"
#include "SfpLog.h"
#include "SfpPageLayout.h"
#include "SfpStates.h"

#include <cstring>

Logger* cSfp2022Flow::mpLogger = nullptr;
LogLevel_e cSfp2022Flow::mLogLevel = MsgLevel_Warn;

using namespace sfppage;

cSfp2022Flow::cSfp2022Flow()
{
    mpLogger = Logger::GetInstance();
    SfpZero(mRecord);
}

void cSfp2022Flow::Clear() { SfpZero(mRecord); }

int cSfp2022Flow::ParsePage(const uint8_t* page)
{
    if (page == nullptr) {
        SFP_ERROR("Invalid Argument pFullPageData in ParseVidFlowPage \\n");
        return 1;
    }
    if (page[kSfpRegPageId] != SFP_PAGE_VIDFLOW) {
        SFP_ERROR("Wrong page indicated in ParseVidFlowPage(): 0x%02x.\\n", page[kSfpRegPageId]);
        return 1;
    }
    Sfp2022FlowRec_s& r = mRecord;
    r.enabled = page[kSenderType] & 0x01;
    // A disabled flow counts as parsed, but the other fields keep their earlier values.
    if (r.enabled == 0)
        return 0;
    ReadFlowNet(page, &r.net);
    r.sdiA = page[kSdiA];
    r.sdiB = page[kSdiB];
    r.sdiC = page[kSdiC];
    std::memcpy(&r.word, page + k2022Word, sizeof r.word);
    r.alive = page[k2022Alive] & 0x01;
    // The rate is the upper 20 bits of the three bytes: 0x123456 becomes 0x12345.
    r.datagramRate = Be24(page + k2022DatagramRate) >> 4;
    r.flowFilter = page[kFlowFilter];
    return 0;
}

std::string cSfp2022Flow::VideoFormatText() const { return VideoFormatText2022(mRecord.sdiA, mRecord.sdiB); }
