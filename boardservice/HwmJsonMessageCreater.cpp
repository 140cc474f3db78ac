/*
 * Writes the signal status held in mMessage, and the Dolby texts that go with it, as compact JSON.
 * The fields of mMessage must be set before a create call, since all three methods read from it.
 * Each method keeps its result in its own string and returns a pointer into it, so the pointer
 * holds until the same method is called again on that object, while the other two leave it alone.
 * An exception is logged and gives null, which the caller has to check.
 */
#include "boardservice/HwmJsonMessageCreater.h"

#include "MqDolbyDetection.h"
#include "MqDolbyZoom.h"
#include "MqSignalStatus.h"
#include "Singleton.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <exception>

namespace rackd {

Logger* HwmJsonMessageCreater::mpLogger = nullptr;
LogLevel_e HwmJsonMessageCreater::mLogLevel = MsgLevel_Info;

namespace {

constexpr size_t kMaxStatusText = 63;
constexpr int kMeters = mqdolbydetection::kMeters;

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes key and text, cut to at most max bytes: with 63, a text of 70 bytes loses its last 7. The
// default limit writes the text whole.
void Text(Writer& w, const char* key, const std::string& text, size_t max = std::string::npos)
{
    w.Key(key);
    const size_t n = text.size() < max ? text.size() : max;
    w.String(text.c_str(), rapidjson::SizeType(n));
}

} // namespace

// The probe flag is fixed for the life of the object and selects the set of fields in
// CreateHwmMessage. The 256 bytes are a starting capacity that spares early reallocations, not a
// limit.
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
        w.Key(mqsignal::kPresetCount);
        w.Int(m.presetCount);
        w.Key(mqsignal::kSlot);
        w.Int(m.slot);
        w.Key(mqsignal::kType);
        w.Int(m.type);
        w.Key(mqsignal::kStatus);
        w.Int(m.status);
        w.Key(mqsignal::kEncodedStatus);
        w.Uint(m.encodedStatus);
        w.Key(mqsignal::kVidEncodedStatus);
        w.Uint(m.vidEncodedStatus);
        w.Key(mqsignal::kClkSrcLockStatus);
        w.Uint(m.clkSrcLockStatus);
        w.Key(mqsignal::kPresetInputLockStatus);
        w.Uint(m.presetInputLockStatus);
        w.Key(mqsignal::kPaStatus);
        w.Uint(m.paStatus);
        w.Key(mqsignal::kDolbyChannels);
        w.Uint(m.dolbyChannels);
        w.Key(mqsignal::kZoomableDolbyChannels);
        w.Uint(m.zoomableDolbyChannels);
        w.Key(mqsignal::kIsVideoEnabled);
        w.Bool(m.isVideoEnabled);
        w.Key(mqsignal::kDolbyAutoMute);
        w.Bool(m.dolbyAutoMute);
        w.Key(mqsignal::kRequest);
        w.Int(m.request);
        w.Key(mqsignal::kHdrStatus);
        w.Int(m.hdrStatus);
        // Only the probe form has the video HDR status; the two output stream texts further down
        // belong only to the other form. A reader can't expect both sets in one message.
        if (mbProbe) {
            w.Key(mqsignal::kVidHdrStatus);
            w.Int(m.vidHdrStatus);
        }
        // Meter number 0 means none: the key is then missing, not sent as 0.
        if (m.sdiMeterNo != 0) {
            w.Key(mqsignal::kSdiMeterNo);
            w.Uint(m.sdiMeterNo);
        }
        w.Key(mqsignal::kStreamIndices3210);
        w.Uint(m.streamIndices3210);
        w.Key(mqsignal::kStreamIndices7654);
        w.Uint(m.streamIndices7654);
        Text(w, mqsignal::kSignalStatusStr, m.signalStatusStr, kMaxStatusText);
        Text(w, mqsignal::kVidSignalStatusStr, m.vidSignalStatusStr, kMaxStatusText);
        if (!mbProbe) {
            Text(w, mqsignal::kOutStreamBitRate, m.outStreamBitRate);
            Text(w, mqsignal::kOutStreamResolution, m.outStreamResolution);
        }
        w.EndObject();
        // The buffer is local and ends with this call, so the text is copied into the member
        // before its pointer is returned.
        msMessage.assign(sb.GetString(), sb.GetSize());
        return msMessage.c_str();
    } catch (const std::exception& e) {
        SITE_ERROR("Exception %s", e.what());
        return nullptr;
    }
}

// Gives one text per meter, with the position in the array as the meter number.
const char* HwmJsonMessageCreater::CreateDolbyChannelArray()
{
    try {
        rapidjson::StringBuffer sb;
        Writer w(sb);
        w.StartArray();
        for (int meter = 0; meter < kMeters; ++meter) {
            // Bit n stands for meter n, which limits kMeters to 32. The Dolby bit is tested first,
            // so a zoomable bit alone still reads as PCM. With dolbyChannels 5 and
            // zoomableDolbyChannels 4, meter 0 is Dolby, meter 1 PCM and meter 2 zoomable.
            const uint32_t bit = 1u << meter;
            if ((mMessage.dolbyChannels & bit) == 0)
                w.String(mqdolbydetection::kPcm);
            else if ((mMessage.zoomableDolbyChannels & bit) != 0)
                w.String(mqdolbydetection::kZoomable);
            else
                w.String(mqdolbydetection::kDolby);
        }
        w.EndArray();
        msChannels.assign(sb.GetString(), sb.GetSize());
        return msChannels.c_str();
    } catch (const std::exception& e) {
        SITE_ERROR("Exception %s", e.what());
        return nullptr;
    }
}

// Only the slot comes from mMessage; everything else is passed in and written unchecked, so the
// stored status is neither used for it nor altered.
const char* HwmJsonMessageCreater::CreateDolbyZoomMessage(uint32_t pair, uint32_t inputSrcIndex, uint32_t sourcePair,
                                                          uint32_t preambleStats, uint32_t connectorType,
                                                          uint32_t inputType, bool clockLocked)
{
    try {
        rapidjson::StringBuffer sb;
        Writer w(sb);
        w.StartObject();
        w.Key(mqdolbyzoom::kSlot);
        w.Int(mMessage.slot);
        w.Key(mqdolbyzoom::kPair);
        w.Uint(pair);
        w.Key(mqdolbyzoom::kInputSrcIndex);
        w.Uint(inputSrcIndex);
        w.Key(mqdolbyzoom::kSourcePair);
        w.Uint(sourcePair);
        w.Key(mqdolbyzoom::kPreambleStats);
        w.Uint(preambleStats);
        w.Key(mqdolbyzoom::kConnectorType);
        w.Uint(connectorType);
        w.Key(mqdolbyzoom::kInputType);
        w.Uint(inputType);
        w.Key(mqdolbyzoom::kIsClckSrcLocked);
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
