/*
 * Keeps two process-wide flags up to date from heartbeat messages. ParseSysStatus wraps
 * ParseDocument, which writes the system flag and passes the root on to DetectDolbyDecoder while
 * the unit is okay and no decoder has been seen. When ParseDocument returns false or throws a
 * standard exception, the caller's default goes into the system flag instead. Each flag is atomic
 * by itself, so a reader may see one already changed and the other not yet.
 */
#include "JsonParseSysStatus.h"

#include "JsonHelpers.h"
#include "LogSite.h"
#include "LogText.h"
#include "MqHeartbeat.h"
#include "Singleton.h"

#include <atomic>

#include <cstdio>
#include <cstring>
#include <exception>

using namespace jsonhelpers;

Logger* cJsonParseSysStatus::mpLogger = nullptr;
LogLevel_e cJsonParseSysStatus::mLogLevel = MsgLevel_Warn;
namespace {

// The process's flags, on the singleton idiom (both false again after
// SingletonRegistry::ResetAll). Atomic: the programs' other threads read them.
struct StatusFlags_t {
    std::atomic<bool> system{false};
    std::atomic<bool> dolbyDecoder{false};
};

StatusFlags_t& Flags() { return *cStaticState<StatusFlags_t>::Get(); }

bool BeginsWith(const rapidjson::Value& text, const char* prefix)
{
    // The length test comes first so that memcmp does not read past a shorter text: "Oka" has
    // three characters and fails against "Okay" without a comparison.
    size_t n = strlen(prefix);
    return text.GetStringLength() >= n && memcmp(text.GetString(), prefix, n) == 0;
}

} // namespace

bool cJsonParseSysStatus::GetSysStatus() { return Flags().system; }
void cJsonParseSysStatus::SetSysStatusTo(bool up) { Flags().system = up; }
bool cJsonParseSysStatus::IsDolbyDecoderDetected() { return Flags().dolbyDecoder; }
void cJsonParseSysStatus::SetDolbyDecoderDetected(bool detected) { Flags().dolbyDecoder = detected; }

void cJsonParseSysStatus::ResetStatusFlags()
{
    Flags().system = false;
    Flags().dolbyDecoder = false;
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
    // The cast matches %lu, since a bool passed to a variadic function arrives as an int.
    SITE_ERROR_LIMITED("Failed to parse message setting default to %lu", static_cast<unsigned long>(defaultStatus));
    Flags().system = defaultStatus;
    return false;
}

bool cJsonParseSysStatus::ParseDocument(const char* text, bool detectDolby)
{
    if (text == nullptr)
        return false;
    rapidjson::Document doc;
    if (!Parse(doc, text)) {
        SITE_ERROR_LIMITED("Not a valid json string %s.", LogShownText(text).c_str());
        return false;
    }
    const rapidjson::Value* status = Member(doc, mqheartbeat::kSystemStatus);
    if (status == nullptr)
        return false;
    // A status of another type still counts as a handled message: the result is true, so the
    // caller's default is not applied and both flags stay as they were.
    if (!status->IsString())
        return true;
    bool okay = BeginsWith(*status, mqheartbeat::kSystemOkay);
    Flags().system = okay;
    SITE_WARN_LIMITED("Got System status %s %d.", LogShownText(status->GetString()).c_str(), okay ? 1 : 0);
    // The test of the flag makes a detection last. DetectDolbyDecoder assigns the flag either way,
    // so running it again on a later "Idle" would clear it.
    if (okay && detectDolby && !Flags().dolbyDecoder)
        DetectDolbyDecoder(doc);
    return true;
}

// Only a "DolbyDecoder" object with a text "State" changes the flag.
void cJsonParseSysStatus::DetectDolbyDecoder(const rapidjson::Value& root)
{
    const rapidjson::Value* decoder = ObjectMember(root, mqheartbeat::kDolbyDecoder);
    const rapidjson::Value* state = decoder != nullptr ? Member(*decoder, mqheartbeat::kState) : nullptr;
    if (state == nullptr || !state->IsString())
        return;
    Flags().dolbyDecoder = BeginsWith(*state, mqheartbeat::kDecoderProcessing);
    if (Flags().dolbyDecoder)
        SITE_WARN("Dolby decoder detected.");
}
