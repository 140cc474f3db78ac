#include "JsonParseSysStatus.h"

#include "JsonHelpers.h"
#include "LogSite.h"

#include <cstdio>
#include <cstring>
#include <exception>

using namespace jsonhelpers;

Logger* cJsonParseSysStatus::mpLogger = nullptr;
LogLevel_e cJsonParseSysStatus::mLogLevel = MsgLevel_Warn;
bool cJsonParseSysStatus::mbSysStatus = false;
bool cJsonParseSysStatus::mbDolbyDecoderDetected = false;

namespace {

bool BeginsWith(const rapidjson::Value& text, const char* prefix)
{
    size_t n = strlen(prefix);
    return text.GetStringLength() >= n && memcmp(text.GetString(), prefix, n) == 0;
}

} // namespace

void cJsonParseSysStatus::ResetStatusFlags()
{
    mbSysStatus = false;
    mbDolbyDecoderDetected = false;
}

bool cJsonParseSysStatus::ParseSysStatus(const char* text, bool detectDolby, bool defaultStatus)
{
    bool ok = false;
    try {
        ok = ParseDocument(text, detectDolby);
    } catch (const std::exception& e) {
        fprintf(stderr, "Exception %s\n", e.what());
    }
    if (ok)
        return true;
    SITE_ERROR("Failed to parse message setting default to %lu", static_cast<unsigned long>(defaultStatus));
    mbSysStatus = defaultStatus;
    return false;
}

bool cJsonParseSysStatus::ParseDocument(const char* text, bool detectDolby)
{
    if (text == nullptr)
        return false;
    rapidjson::Document doc;
    if (!Parse(doc, text)) {
        SITE_ERROR("Not a valid json string %s.", text);
        return false;
    }
    const rapidjson::Value* status = Member(doc, "SystemStatus");
    if (status == nullptr)
        return false;
    if (!status->IsString())
        return true;
    bool okay = BeginsWith(*status, "Okay");
    mbSysStatus = okay;
    SITE_WARN("Got System status %s %d.", status->GetString(), okay ? 1 : 0);
    if (okay && detectDolby && !mbDolbyDecoderDetected)
        DetectDolbyDecoder(doc);
    return true;
}

// Only a "DolbyDecoder" object with a text "State" changes the flag.
void cJsonParseSysStatus::DetectDolbyDecoder(const rapidjson::Value& root)
{
    const rapidjson::Value* decoder = ObjectMember(root, "DolbyDecoder");
    const rapidjson::Value* state = decoder != nullptr ? Member(*decoder, "State") : nullptr;
    if (state == nullptr || !state->IsString())
        return;
    mbDolbyDecoderDetected = BeginsWith(*state, "Processing");
    if (mbDolbyDecoderDetected)
        SITE_WARN("Dolby decoder detected.");
}
