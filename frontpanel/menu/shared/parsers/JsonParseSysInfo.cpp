#include "JsonParseSysInfo.h"

#include "FpConsole.h"
#include "FpText.h"
#include "JsonHelpers.h"

#include <algorithm>
#include <exception>

namespace {

template <size_t N>
void CopyString(const rapidjson::Value* obj, const char* key, char (&dest)[N])
{
    std::string text;
    if (obj != nullptr && jsonhelpers::ReadString(*obj, key, text))
        CopyUtf8Prefix(dest, text);
}

uint8_t TrueFlag(const rapidjson::Value& obj, const char* key)
{
    const rapidjson::Value* value = jsonhelpers::Member(obj, key);
    return value != nullptr && value->IsTrue() ? 1 : 0;
}

void ReadCard(const rapidjson::Value& card, CardInfo_s* info, CardHwInfo_s* hw)
{
    if (!card.IsObject())
        return;
    const rapidjson::Value* qpn = jsonhelpers::ObjectMember(card, "QpnInfo");
    CopyString(qpn, "CardType", info->CardType);
    CopyString(qpn, "Qpn", info->Qpn);
    CopyString(qpn, "AssyRev", info->AssyRev);
    CopyString(qpn, "ArtRev", info->ArtRev);
    const rapidjson::Value* hwInfo = jsonhelpers::ObjectMember(card, "HwInfo");
    CopyString(hwInfo, "Qpn", hw->Qpn);
    CopyString(hwInfo, "AssyRev", hw->AssyRev);
    CopyString(hwInfo, "ArtRev", hw->ArtRev);
    info->PcieSlavePresent = TrueFlag(card, "PcieSlavePresent");
    info->ValidState = TrueFlag(card, "ValidState");
    CopyString(&card, "Version", info->Version);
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
        jsonhelpers::ReadString(doc, "SystemVersion", msSystemVersion);
        if (const rapidjson::Value* valid = jsonhelpers::Member(doc, "ValidState"))
            mbValidState = valid->IsTrue();
        CopyUtf8Prefix(record->SystemVersion, msSystemVersion);
        record->ValidState = mbValidState ? 1 : 0;
        if (const rapidjson::Value* cards = jsonhelpers::ArrayMember(doc, "Cards")) {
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
