/*
 * Keeps the SFP flow records and finds the one for a slot and cage. ParseEmsetConf clears the old
 * signals and fills the records by array position, and GetEmsetInfoForSFP finds nothing until such
 * a parse has read an entry. The module switch is read from a separate text and does not affect
 * the lookup.
 */
#include "EmsetConfParser.h"

#include "JsonHelpers.h"
#include "MqSfp.h"
#include "Singleton.h"

using namespace jsonhelpers;

cEmsetConfParser* cEmsetConfParser::GetInstance() { return cSingleton<cEmsetConfParser>::Get(); }

cEmsetConfParser* cEmsetConfParser::Existing() { return cSingleton<cEmsetConfParser>::Existing(); }

void cEmsetConfParser::DeleteInstance() { cSingleton<cEmsetConfParser>::Delete(); }

void cEmsetConfParser::ResetEmsetConfParser()
{
    mbIsValidConf = false;
    for (cEmsetInfo& info : mEmsets)
        info.ResetEmsetSignals();
}

bool cEmsetConfParser::ParseEmsetConf(const rapidjson::Value& value)
{
    ResetEmsetConfParser();
    if (!value.IsArray())
        return false;
    // A bad entry does not stop the ones after it, and one entry that reads is enough to open the
    // lookup.
    for (rapidjson::SizeType i = 0; i < value.Size() && i < mEmsets.size(); ++i)
        if (mEmsets[i].ParseEmsetInfo(value[i]))
            mbIsValidConf = true;
    return true;
}

bool cEmsetConfParser::ParseSfpModuleStatus(const char* text)
{
    rapidjson::Document doc;
    if (!ParseObject(doc, text))
        return false;
    mbIsSfpModuleEnabled = false;
    ReadBool(doc, mqsfp::kEnable, mbIsSfpModuleEnabled);
    return true;
}

const cEmsetInfo* cEmsetConfParser::GetEmsetInfoForSFP(uint32_t slot, uint32_t cage) const
{
    if (!mbIsValidConf)
        return nullptr;
    for (const cEmsetInfo& info : mEmsets)
        if (info.IsValidConf() && info.GetSlot() == slot && info.GetCage() == cage)
            return &info;
    return nullptr;
}
