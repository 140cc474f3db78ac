/*
 * Turns a software information document into a fixed-size record, with two values held in the
 * object from one call to the next. Parse first updates the kept version and validity from the
 * document and then fills the record from the kept values, so a message without these keys repeats
 * the earlier ones. Cards are not kept: they come from the current document alone, and without a
 * card array CardCount stays as the caller set it.
 */
#include "JsonParseSysInfo.h"

#include "FpConsole.h"
#include "FpText.h"
#include "JsonHelpers.h"
#include "MqSystemServices.h"

#include <algorithm>
#include <exception>

namespace {

// N is deduced from the destination array, so the bound cannot differ from the field. A null obj
// copies nothing, which lets ReadCard pass on the result of a lookup without testing it.
template <size_t N>
void CopyString(const rapidjson::Value* obj, const char* key, char (&dest)[N])
{
    std::string text;
    if (obj != nullptr && jsonhelpers::ReadString(*obj, key, text))
        CopyUtf8Prefix(dest, text);
}

// Only JSON true gives 1; an absent key, the number 1 or the string "true" gives 0.
uint8_t TrueFlag(const rapidjson::Value& obj, const char* key)
{
    const rapidjson::Value* value = jsonhelpers::Member(obj, key);
    return value != nullptr && value->IsTrue() ? 1 : 0;
}

// An entry that is not an object leaves its slot untouched but still uses up its index: for [card,
// 5, card] the caller sets CardCount to 3 and slot 1 stays as it was.
void ReadCard(const rapidjson::Value& card, CardInfo_s* info, CardHwInfo_s* hw)
{
    if (!card.IsObject())
        return;
    const rapidjson::Value* qpn = jsonhelpers::ObjectMember(card, mqsysinfo::kQpnInfo);
    CopyString(qpn, mqsysinfo::kCardType, info->CardType);
    CopyString(qpn, mqsysinfo::kQpn, info->Qpn);
    CopyString(qpn, mqsysinfo::kAssyRev, info->AssyRev);
    CopyString(qpn, mqsysinfo::kArtRev, info->ArtRev);
    const rapidjson::Value* hwInfo = jsonhelpers::ObjectMember(card, mqsysinfo::kHwInfo);
    CopyString(hwInfo, mqsysinfo::kQpn, hw->Qpn);
    CopyString(hwInfo, mqsysinfo::kAssyRev, hw->AssyRev);
    CopyString(hwInfo, mqsysinfo::kArtRev, hw->ArtRev);
    info->PcieSlavePresent = TrueFlag(card, mqsysinfo::kPcieSlavePresent);
    info->ValidState = TrueFlag(card, mqsysinfo::kValidState);
    CopyString(&card, mqsysinfo::kCardVersion, info->Version);
}

} // namespace

int cJsonParseSysInfo::Parse(const char* text, SystemInfo_s* record)
{
    if (record == nullptr)
        return -1;
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text)) {
            FP_CONSOLE_LIMITED(FpZuzError, "Software Information does not contain Anything.");
            return -1;
        }
        jsonhelpers::ReadString(doc, mqsysinfo::kSystemVersion, msSystemVersion);
        // Any present value replaces the kept flag, so a number makes it false; only an absent key
        // keeps the earlier state.
        if (const rapidjson::Value* valid = jsonhelpers::Member(doc, mqsysinfo::kValidState))
            mbValidState = valid->IsTrue();
        CopyUtf8Prefix(record->SystemVersion, msSystemVersion);
        record->ValidState = mbValidState ? 1 : 0;
        if (const rapidjson::Value* cards = jsonhelpers::ArrayMember(doc, mqsysinfo::kCards)) {
            // The limit is applied in the unsigned size type before the cast to int, so the count
            // can neither turn negative nor index past the record's arrays.
            const int count = static_cast<int>(std::min<rapidjson::SizeType>(cards->Size(), kSystemInfoMaxCards));
            for (int i = 0; i < count; ++i)
                ReadCard((*cards)[static_cast<rapidjson::SizeType>(i)], &record->Cards[i],
                         &record->CardHwInfo[i]);
            record->CardCount = count;
        }
        return 0;
    } catch (const std::exception&) {
        FP_CONSOLE_LIMITED(FpZuzError, "Software Information does not contain Anything.");
        return -1;
    }
}
