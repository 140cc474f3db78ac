/*
 * Decodes a reference-clock register page into mRecord, the record that the flow status message
 * publishes as PTP data.
 */
#include "SfpRefClkConfig.h"

#include "SfpCageInfo.h"
#include "SfpLog.h"
#include "SfpPageLayout.h"
#include "SfpStates.h"

#include <cstring>

// Shared by all instances, and null until the first constructor has run.
Logger* cSfpRefClkConfig::mpLogger = nullptr;
LogLevel_e cSfpRefClkConfig::mLogLevel = MsgLevel_Warn;

using namespace sfppage;

cSfpRefClkConfig::cSfpRefClkConfig()
{
    mpLogger = Logger::GetInstance();
    SfpZero(mRecord);
}

void cSfpRefClkConfig::Clear() { std::memset(static_cast<void*>(&mRecord), 0xFF, sizeof mRecord); }

int cSfpRefClkConfig::ParseRefClkFlowPage(const uint8_t* page, uint8_t firstPage)
{
    if (page == nullptr) {
        SFP_ERROR("Invalid Argument pFullPageData in ParseRefClkFlowPage");
        return 1;
    }
    if (page[kSfpRegPageId] != firstPage) {
        SFP_ERROR("Wrong page indicated in ParseRefClkFlowPage(): 0x%02x.", page[kSfpRegPageId]);
        return 1;
    }
    SfpRefClkConfigRec_s& r = mRecord;
    // Zeroing waits until both checks have passed, because a refused page must leave the record as
    // it was.
    SfpZero(r);
    r.status = page[kRefStatus];
    r.lock = page[kRefLock];
    r.presence = page[kRefPresence];
    r.control = page[kRefControl];
    r.domainNumber = page[kRefDomain];
    r.dscp = page[kRefDscp];
    // The page holds the identity in reverse: byte 0 comes from kRefGrandmasterLast, byte 7 from
    // seven registers below it.
    for (int i = 0; i < 8; ++i)
        r.grandmasterId[i] = page[kRefGrandmasterLast - i];
    r.vlanId = Be16(page + kRefVlanId);
    return 0;
}
