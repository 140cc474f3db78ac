#include "boardservice/HwmJsonMessageCreater.h"

#include "Singleton.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <exception>

namespace rackd {

Logger* HwmJsonMessageCreater::mpLogger = nullptr;
LogLevel_e HwmJsonMessageCreater::mLogLevel = MsgLevel_Info;

namespace {

constexpr size_t kMaxStatusText = 63;
constexpr int kMeters = 16;

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void Text(Writer& w, const char* key, const std::string& text, size_t max = std::string::npos)
{
    w.Key(key);
    const size_t n = text.size() < max ? text.size() : max;
    w.String(text.c_str(), rapidjson::SizeType(n));
}

} // namespace

HwmJsonMessageCreater::HwmJsonMessageCreater(bool probe) : mbProbe(probe)
{
    mpLogger = Logger::GetInstance();
    msMessage.reserve(256);
    msChannels.reserve(256);
    msZoom.reserve(256);
}

HwmJsonMessageCreater* HwmJsonMessageCreater::GetInstance() { return cSingleton<HwmJsonMessageCreater>::Get(); }
void HwmJsonMessageCreater::DeleteInstance() { cSingleton<HwmJsonMessageCreater>::Delete(); }

HwmIOMXJsonMessageCreater* HwmIOMXJsonMessageCreater::GetInstance()
{
    return cSingleton<HwmIOMXJsonMessageCreater>::Get();
}
void HwmIOMXJsonMessageCreater::DeleteInstance() { cSingleton<HwmIOMXJsonMessageCreater>::Delete(); }

const char* HwmJsonMessageCreater::CreateHwmMessage()
{
    try {
        const HwmMessage_t& m = mMessage;
        rapidjson::StringBuffer sb;
        Writer w(sb);
        w.StartObject();
        w.Key("PresetCount");
        w.Int(m.presetCount);
        w.Key("Slot");
        w.Int(m.slot);
        w.Key("Type");
        w.Int(m.type);
        w.Key("Status");
        w.Int(m.status);
        w.Key("EncodedStatus");
        w.Uint(m.encodedStatus);
        w.Key("VidEncodedStatus");
        w.Uint(m.vidEncodedStatus);
        w.Key("ClkSrcLockStatus");
        w.Uint(m.clkSrcLockStatus);
        w.Key("PresetInputLockStatus");
        w.Uint(m.presetInputLockStatus);
        w.Key("PaStatus");
        w.Uint(m.paStatus);
        w.Key("DolbyChannels");
        w.Uint(m.dolbyChannels);
        w.Key("ZoomableDolbyChannels");
        w.Uint(m.zoomableDolbyChannels);
        w.Key("IsVideoEnabled");
        w.Bool(m.isVideoEnabled);
        w.Key("DolbyAutoMute");
        w.Bool(m.dolbyAutoMute);
        w.Key("Request");
        w.Int(m.request);
        w.Key("HdrStatus");
        w.Int(m.hdrStatus);
        if (mbProbe) {
            w.Key("VidHdrStatus");
            w.Int(m.vidHdrStatus);
        }
        if (m.sdiMeterNo != 0) {
            w.Key("SDIMeterNo");
            w.Uint(m.sdiMeterNo);
        }
        w.Key("StreamIndices3210");
        w.Uint(m.streamIndices3210);
        w.Key("StreamIndices7654");
        w.Uint(m.streamIndices7654);
        Text(w, "SignalStatusStr", m.signalStatusStr, kMaxStatusText);
        Text(w, "VidSignalStatusStr", m.vidSignalStatusStr, kMaxStatusText);
        if (!mbProbe) {
            Text(w, "OutStreamBitRate", m.outStreamBitRate);
            Text(w, "OutStreamResolution", m.outStreamResolution);
        }
        w.EndObject();
        msMessage.assign(sb.GetString(), sb.GetSize());
        return msMessage.c_str();
    } catch (const std::exception& e) {
        SITE_ERROR("Exception %s", e.what());
        return nullptr;
    }
}

const char* HwmJsonMessageCreater::CreateDolbyChannelArray()
{
    try {
        rapidjson::StringBuffer sb;
        Writer w(sb);
        w.StartArray();
        for (int meter = 0; meter < kMeters; ++meter) {
            const uint32_t bit = 1u << meter;
            if ((mMessage.dolbyChannels & bit) == 0)
                w.String("PCM");
            else if ((mMessage.zoomableDolbyChannels & bit) != 0)
                w.String("Zoomable");
            else
                w.String("Dolby");
        }
        w.EndArray();
        msChannels.assign(sb.GetString(), sb.GetSize());
        return msChannels.c_str();
    } catch (const std::exception& e) {
        SITE_ERROR("Exception %s", e.what());
        return nullptr;
    }
}

const char* HwmJsonMessageCreater::CreateDolbyZoomMessage(uint32_t pair, uint32_t inputSrcIndex, uint32_t sourcePair,
                                                          uint32_t preambleStats, uint32_t connectorType,
                                                          uint32_t inputType, bool clockLocked)
{
    try {
        rapidjson::StringBuffer sb;
        Writer w(sb);
        w.StartObject();
        w.Key("Slot");
        w.Int(mMessage.slot);
        w.Key("Pair");
        w.Uint(pair);
        w.Key("InputSrcIndex");
        w.Uint(inputSrcIndex);
        w.Key("SourcePair");
        w.Uint(sourcePair);
        w.Key("PreambleStats");
        w.Uint(preambleStats);
        w.Key("ConnectorType");
        w.Uint(connectorType);
        w.Key("InputType");
        w.Uint(inputType);
        w.Key("IsClckSrcLocked");
        w.Bool(clockLocked);
        w.EndObject();
        msZoom.assign(sb.GetString(), sb.GetSize());
        return msZoom.c_str();
    } catch (const std::exception& e) {
        SITE_ERROR("Exception %s", e.what());
        return nullptr;
    }
}

} // namespace rackd
