#include "VideoState.h"

#include "Console.h"

#include <rapidjson/document.h>

namespace cardcast {

namespace {

int IntMember(const rapidjson::Value& o, const char* name, int fallback)
{
    const auto it = o.FindMember(name);
    return it != o.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

std::string TextMember(const rapidjson::Value& o, const char* name)
{
    const auto it = o.FindMember(name);
    return it != o.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : std::string();
}

// The text as an object, or false with the console line of the card's form.
bool ParseObject(const std::string& text, const char* function, rapidjson::Document* doc)
{
    try {
        doc->Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    } catch (const std::exception&) {
        doc->SetNull();
    }
    if (doc->HasParseError() || doc->IsNull()) {
        CONSOLE("[[%s]] :::: %s() -> Failed to parse JSON string: %s", "", function, text.c_str());
        return false;
    }
    if (!doc->IsObject()) {
        CONSOLE("[[%s]] :::: %s() -> Invalid JSON format: Root is not an object", "", function);
        return false;
    }
    return true;
}

} // namespace

bool ConcreteVideoSignal(const std::string& text)
{
    return !text.empty() && text != "Signal Unlocked" && text != "Signal Locked";
}

void cVideoState::SetInitialOutput(int bitrate, int width, int height)
{
    mStatus.bitrate = bitrate;
    mStatus.width = width;
    mStatus.height = height;
}

bool cVideoState::VideoReady() const
{
    return miVideoEnabled.load() == 1 && mbBitrateKnown && mbWidthKnown && mbHeightKnown;
}

records::SignalStatus cVideoState::Status() const
{
    return mStatus;
}

bool cVideoState::HandleStreamingStatus(const std::string& text, bool* endRun)
{
    *endRun = false;
    rapidjson::Document doc;
    if (!ParseObject(text, "HandleStreamingStatus", &doc))
        return false;
    const int enabled = IntMember(doc, "IsVideoEnabled", -1);
    if (!mbSetupDone) {
        miVideoEnabled.store(enabled);
        mbSetupDone = true;
    } else if (enabled != miVideoEnabled.load()) {
        CONSOLE(" Recived video toggle from IOMatrix. Exiting App");
        *endRun = true;
    }
    const std::string signal = TextMember(doc, "VidSignalStatusStr");
    mStatus.clockSignalStatus = IntMember(doc, "ClockSignalStatus", -1);
    mStatus.signalStatus = TextMember(doc, "SignalStatusStr");
    mStatus.hdr = IntMember(doc, "VidHdrStatus", 0);
    if (miVideoEnabled.load() != 0 && miVideoEnabled.load() != -1) {
        if (ConcreteVideoSignal(signal))
            mbVideoIdentified.store(true);
    } else if (mStatus.clockSignalStatus == 1) {
        mbVideoIdentified.store(true);
    }
    return true;
}

bool cVideoState::HandleProbeSdiStatus(const std::string& text, bool* endRun)
{
    *endRun = false;
    rapidjson::Document doc;
    if (!ParseObject(text, "ParseHwmProbeSDIStatus", &doc))
        return false;
    const int enabled = IntMember(doc, "IsVideoEnabled", -1);
    if (mbSetupDone && enabled != miVideoEnabled.load()) {
        CONSOLE("[[%s]] :::: %s() -> Recived video status update :: Exiting......", "", "ParseHwmProbeSDIStatus");
        *endRun = true;
    }
    mbVideoIdentified.store(ConcreteVideoSignal(TextMember(doc, "VidSignalStatusStr")));
    return true;
}

} // namespace cardcast
