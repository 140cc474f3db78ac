/*
 * Reads two JSON documents into outputs the caller owns and answers 1 or 0. Most missing members
 * fall back to a default; an SDI status without its status word, or a message without a slot, is
 * refused.
 */
#include "boardservice/JsonParseHwmMessages.h"

#include "JsonHelpers.h"
#include "MqCardStatus.h"
#include "MqSignalStatus.h"

namespace rackd {

int cJsonParseHwmMessages::ParseOptSdiStatus(const char* text, uint32_t* status, int* slot, int* cage,
                                             int* connectorType)
{
    rapidjson::Document doc;
    if (status == nullptr || slot == nullptr || cage == nullptr || connectorType == nullptr ||
        !jsonhelpers::ParseObject(doc, text))
        return 0;
    int32_t value = 0;
    *slot = jsonhelpers::ReadInt(doc, mqcardstatus::kSlot, value) ? value : 0;
    value = 0;
    *cage = jsonhelpers::ReadInt(doc, mqcardstatus::kCage, value) ? value : 0;
    value = 0;
    *connectorType = jsonhelpers::ReadInt(doc, mqcardstatus::kConnType, value) ? value : 0;
    // The other three outputs are already written here, so a 0 does not mean they kept their old
    // values.
    return jsonhelpers::ReadUint(doc, mqcardstatus::kStatus, *status) ? 1 : 0;
}

int cJsonParseHwmMessages::ParseHwmMessage(const char* text, int slotFilter, HwmMessage_t* record)
{
    rapidjson::Document doc;
    // With filter -1 a document for slot 3 passes, while one that carries slot -1 is still
    // refused.
    int32_t slot = -1;
    if (record == nullptr || !jsonhelpers::ParseObject(doc, text) ||
        !jsonhelpers::ReadInt(doc, mqsignal::kSlot, slot) ||
        slot == -1 || (slotFilter != -1 && slot != slotFilter))
        return 0;
    *record = HwmMessage_t();
    record->slot = slot;
    (void)jsonhelpers::ReadInt(doc, mqsignal::kPresetCount, record->presetCount); // absent or of another type: kept
    // Folds an out-of-range number to 0: with a last value of 3, 3 stays 3, but 4, -1 and an
    // absent member give 0.
    const auto ranged = [&](const char* key, int32_t last) {
        int32_t v = 0;
        return jsonhelpers::ReadInt(doc, key, v) && v >= 1 && v <= last ? v : 0;
    };
    record->type = ranged(mqsignal::kType, 3);
    record->status = ranged(mqsignal::kStatus, 8);
    record->request = ranged(mqsignal::kRequest, 5);
    (void)jsonhelpers::ReadUint(doc, mqsignal::kEncodedStatus, record->encodedStatus);
    (void)jsonhelpers::ReadUint(doc, mqsignal::kClkSrcLockStatus, record->clkSrcLockStatus);
    (void)jsonhelpers::ReadUint(doc, mqsignal::kPresetInputLockStatus, record->presetInputLockStatus);
    (void)jsonhelpers::ReadUint(doc, mqsignal::kPaStatus, record->paStatus);
    (void)jsonhelpers::ReadUint(doc, mqsignal::kDolbyChannels, record->dolbyChannels);
    (void)jsonhelpers::ReadUint(doc, mqsignal::kZoomableDolbyChannels, record->zoomableDolbyChannels);
    (void)jsonhelpers::ReadBool(doc, mqsignal::kDolbyAutoMute, record->dolbyAutoMute);
    // A 0 can follow a filled record: status 9 with request 0 returns 0 although slot and masks
    // were stored.
    return record->status != 0 || record->request != 0 ? 1 : 0;
}

} // namespace rackd
