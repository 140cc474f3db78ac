/*
 * Reads the status words of one SDI input, has the parser base decode them and formats the result
 * as JSON. Update reports whether either raw word differs from the previous tick, and its caller
 * uses that to decide on Publish. Publish shows what the last Update stored, so Update comes
 * first.
 */
#include "cardservice/SdiStatus.h"

#include "cardservice/FpgaSdi.h"
#include "cardservice/PubHandler.h"
#include "MqCardStatus.h"
#include "MqNames.h"

#include <cstdio>

namespace cardd {

cSdiStatus::cSdiStatus(int input, int slot, int cage, SysIOConnectorType_e connector, bool supports12G)
    : cSdiStatusParser(supports12G), mpFpgaSdi(cFpgaSdi::GetInstance()), miInput(input), miSlot(slot), miCage(cage),
      mConnector(connector)
{
}

bool cSdiStatus::Update()
{
    cFpgaSdi* sdi = mpFpgaSdi;
    uint64_t word = 0;
    if (sdi != nullptr && sdi->IsSdiLocked(miInput))
        (void)sdi->ReadSdiStatus(miInput, word); // a failed read leaves 0: unlocked
    bool changed = word != mllLastWord;
    mllLastWord = word;
    SetStatusWord(Encode());
    DecodeStatus();
    uint64_t second = 0;
    // IsLocked and GetRxMode depend on the DecodeStatus call above, so this read must follow it.
    // In other modes second stays 0, which replaces the word of an earlier 12G signal and counts
    // as a change.
    if (sdi != nullptr && IsLocked() && GetRxMode() == RX_12G)
        (void)sdi->ReadSdiWord2(miInput, second);
    SetSmpte352Word(second);
    DecodeSmpte352Status();
    if (second != mllLastWord2) {
        mllLastWord2 = second;
        changed = true;
    }
    if (changed)
        Print(true);
    return changed;
}

// Only the low 32 bits of the status word are sent: 0x100000005 appears as 5.
bool cSdiStatus::FormatMessage(char (&text)[kMessageSize]) const
{
    using namespace mqcardstatus;
    // The space before the last colon is the form readers know.
    const int n = std::snprintf(text, sizeof text,
                                "{\"%s\":%u,\"%s\":%u,\"%s\":%u,\"%s\":%u,\"%s\":%u,"
                                "\"%s\" :\"%s\"}",
                                kStatus, static_cast<unsigned>(mllLastWord & 0xFFFFFFFFu), kSlot,
                                static_cast<unsigned>(miSlot), kCage, static_cast<unsigned>(miCage), kIndex,
                                static_cast<unsigned>(miInput), kConnType, static_cast<unsigned>(mConnector),
                                kStatusStr, GetStatusString().c_str());
    // snprintf returns the full length needed, so a result equal to the buffer size already means
    // cut text, which would be broken JSON.
    return n > 0 && static_cast<size_t>(n) < sizeof text;
}

bool cSdiStatus::Publish()
{
    cPubHandler* pub = cPubHandler::Existing();
    char text[kMessageSize];
    if (pub == nullptr || !FormatMessage(text))
        return false;
    return pub->SendState(mqnames::kTopicMXOptSDIStatus, text);
}

} // namespace cardd
