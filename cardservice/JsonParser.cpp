#include "cardservice/JsonParser.h"

#include "cardservice/CreationError.h"
#include "cardservice/FpgaLoudness.h"
#include "cardservice/FpgaMeters.h"
#include "cardservice/FpgaSdi.h"
#include "cardservice/HwmJsonMessageParser.h"
#include "cardservice/Loudness.h"
#include "cardservice/Meters.h"
#include "cardservice/Preset.h"
#include "cardservice/ProbeMatrixConfSet.h"
#include "cardservice/PubHandler.h"
#include "cardservice/SdiSetStatus.h"
#include "cardservice/SysAudioClockRef.h"
#include "JsonParseSysStatus.h"
#include "LogRate.h"
#include "LogText.h"
#include "MqNames.h"
#include "ProbeDataSwitch.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace cardd {

namespace {

// The probe id as the program starts, before its -p option is read.
struct ProbeShared_t {
    int probeId = 1;
};

ProbeShared_t& ProbeShared() { return *cStaticState<ProbeShared_t>::Get(); }

constexpr size_t kTopicRow = 128;

// Topics and documents come from the network: the console gets a bounded,
// visible part of them.
constexpr size_t kShownBytes = 128;
void PrintReceived(const char* topic, const char* data)
{
    std::printf("%s::%s\n", LogShownText(topic, kShownBytes).c_str(), LogShownText(data, kShownBytes).c_str());
}

// Whether the console lines of a document's handling are printed: always
// for a document taken; for one refused, which a peer can send without end,
// as the call site's rate gate admits (LogRate.h), after the count of those
// held back.
bool CarddPrintsHandling(bool taken, const void* kind)
{
    if (taken)
        return true;
    unsigned held = 0;
    if (!LogRateAdmits(kind, &held))
        return false;
    if (held != 0)
        std::printf(LOG_HELD_BACK_TEXT "\n", held);
    return true;
}

// The index rule of video sources and clock references alike.
int SdiIndex(bool sdi, SysIOConnectorType_e connector, int cage)
{
    if (!sdi || connector == SIOCT_NONE)
        return -1;
    if (connector == SIOCT_SFP)
        return cage == 2 || cage == 3 ? 1 : 0;
    if (connector == SIOCT_BNC)
        return cage == 3 ? 2 : 0;
    return -1;
}

} // namespace

void cJsonParser::SetProbeId(int probeId) { ProbeShared().probeId = probeId; }
int cJsonParser::GetProbeId() { return ProbeShared().probeId; }

cJsonParser* cJsonParser::GetInstance()
{
    return cSingleton<cJsonParser>::GetOrCreate(
        []() -> cJsonParser* {
            cJsonParser* parser = new cJsonParser();
            if (parser->IsComplete())
                return parser;
            delete parser;
            return nullptr;
        },
        PrintCreationException);
}

cJsonParser* cJsonParser::Existing() { return cSingleton<cJsonParser>::Existing(); }
void cJsonParser::DeleteInstance() { cSingleton<cJsonParser>::Delete(); }

cJsonParser::cJsonParser()
    : mpPreset(cPreset::Existing()), mpHwmParser(cHwmJsonMessageParser::Existing()),
      mpProbeMatrix(cProbeMatrixConfSet::Existing()), mpClockRef(cSysAudioClockRef::Existing()),
      mpFpgaSdi(cFpgaSdi::Existing()), mpMeters(cMeters::Existing()), mpLoudness(cLoudness::Existing()),
      mpPub(cPubHandler::Existing())
{
    mpLogger = Logger::GetInstance();
    cJsonParseSysStatus::mpLogger = mpLogger;
    cJsonParseSysStatus::SetSysStatusTo(false);
    cJsonParseSysStatus::SetDolbyDecoderDetected(false);
}

bool cJsonParser::IsComplete() const
{
    return mpLogger != nullptr && mpPreset != nullptr && mpHwmParser != nullptr && mpProbeMatrix != nullptr &&
           mpClockRef != nullptr && mpFpgaSdi != nullptr && mpMeters != nullptr && mpLoudness != nullptr &&
           mpPub != nullptr;
}

int cJsonParser::GetVideoSourceIndex(SysInputType_e type, SysIOConnectorType_e connector, int cage, bool print)
{
    const int index = SdiIndex(type == SIT_SDI, connector, cage);
    if (print)
        std::printf("GetVideoSourceIndex index %d\n", index);
    return index;
}

int cJsonParser::GetClockRefIndex(SystemClockType_e type, SysIOConnectorType_e connector, int cage, bool print)
{
    const int index = SdiIndex(type == SCT_SDI, connector, cage);
    if (print)
        std::printf("GetClockRefIndex index %d\n", index);
    return index;
}

void cJsonParser::SetVideoSource(bool print)
{
    if (cFpgaSdi::Existing() == nullptr)
        return;
    cSysAudioClockRef* ref = cSysAudioClockRef::Existing();
    const int g = ref != nullptr && ref->GetSysClockType() != SCT_NONE && ref->GetSysClockType() != SCT_UNKNOWN
                      ? GetClockRefIndex(ref->GetSysClockType(), ref->GetSysClockConnectorType(),
                                         ref->GetSysClockCage(), print)
                      : -1;
    int iv = -1, ic = -1, pv = -1, pc = -1;
    if (cProbeMatrixConfSet* m = cProbeMatrixConfSet::Existing()) {
        iv = GetVideoSourceIndex(m->GetVideoInputType(), m->GetVideoConnectorType(), m->GetVideoCage(), print);
        ic = GetClockRefIndex(m->GetSysClockType(), m->GetSysClockConnectorType(), m->GetSysClockCage(), print);
    }
    if (cPreset* preset = cPreset::Existing()) {
        const cPresetParser& p = preset->Parser();
        pv = GetVideoSourceIndex(p.GetVideoInputType(), p.GetVideoConnectorType(), p.GetVideoCage(), print);
        pc = GetClockRefIndex(p.GetSysClockType(), p.GetSysClockConnectorType(), p.GetSysClockCage(), print);
    }
    if (print)
        std::printf("IOMX/Prst indexes (0x%x, 0x%x) , 0x%x, (0x%x,0x%x)\n", iv, ic, g, pv, pc);
    int chosen = 0;
    const char* why = "";
    if (iv != -1) {
        chosen = iv;
        why = "iomx_vid_index = ";
    } else if (ic != -1) {
        chosen = ic;
        why = "iomx_clockref_index = ";
    } else if (pc == 1 || pv == 1 || g == 1) {
        chosen = 1;
    } else if (g == 2 || pc == 2 || pv == 2) {
        chosen = 2;
    }
    if (print) {
        std::printf("Setting VidSrc to %s0x%x\n", why, chosen);
        std::fflush(stdout);
    }
    (void)cFpgaSdi::Existing()->SetSDIVidInputSource(chosen, print);
    cSdiSetStatus::SetVideoSourceIndex(chosen);
}

void cJsonParser::OnClockRef(const char* data)
{
    const bool taken = mpClockRef->ParseSysClock(data);
    if (!taken)
        SITE_ERROR_LIMITED("Sys Audio Clock parsing failed.");
    SetVideoSource(CarddPrintsHandling(taken, LOG_SITE_KIND()));
}

void cJsonParser::OnMeterMap(const char* topic, const char* data)
{
    int32_t meters[cHwmJsonMessageParser::kMaxMeters] = {};
    int count = 0;
    const bool taken = mpHwmParser->ParseDispMtrs2FpgaMtrs(data, meters, count);
    if (CarddPrintsHandling(taken, LOG_SITE_KIND())) {
        PrintReceived(topic, data);
        std::printf("no_meters %d\n", count);
        for (int i = 0; i < count; ++i)
            std::printf("MtrNo  #%d\n", meters[i]);
        std::fflush(stdout);
    }
    // A document that is not an array of integers clears the map.
    cFpgaMeters::SetMeterMap(meters, count);
}

void cJsonParser::OnClockSignal(const char* topic, const char* data, bool print)
{
    uint32_t status = 0;
    const bool taken = mpHwmParser->ParseClockSignalStatus(data, status);
    if (taken) {
        cFpgaMeters::SetSignalValid(status == 1);
        cFpgaLoudness::SetSignalValid(status == 1);
    }
    if (print && CarddPrintsHandling(taken, LOG_SITE_KIND())) {
        PrintReceived(topic, data);
        std::printf("Sys IsLocked %d -> %d\n", static_cast<int>(status), cFpgaMeters::IsSignalValid() ? 1 : 0);
        std::fflush(stdout);
    }
}

void cJsonParser::OnSourceStatus(const char* data)
{
    uint32_t status = 0;
    if (mpHwmParser->ParseGlblSrcStatus(data, status))
        cFpgaSdi::SetSourceStatus(status);
}

void cJsonParser::OnPreset(const char* data)
{
    const bool taken = mpPreset->Parser().ParsePreset(data, true, false, 0, nullptr);
    if (!taken)
        SITE_ERROR_LIMITED("Preset parsing failed so preset is reset to initial state");
    SetVideoSource(CarddPrintsHandling(taken, LOG_SITE_KIND()));
}

void cJsonParser::OnProbeMatrix(const char* data)
{
    const bool taken = mpProbeMatrix->ParsePreset(data, true, false, 0, nullptr);
    const bool print = CarddPrintsHandling(taken, LOG_SITE_KIND());
    if (print)
        std::printf("Got ProbeIO Matrix for stream %d\n", 0);
    if (!taken)
        SITE_ERROR_LIMITED("Preset parsing failed so preset is reset to initial state");
    // The main board's next meter map fills it again.
    cFpgaMeters::ClearMeterMap();
    if (print)
        std::printf("P#%d cnt %d <<<<\n", 0, mpProbeMatrix->GetCount());
    SetVideoSource(print);
    if (print) {
        if (mpProbeMatrix->IsRepub())
            std::printf("Preset republished!\n");
        std::printf("P#%d cnt %d >>>>\n", 0, mpProbeMatrix->GetCount());
        std::fflush(stdout);
    }
}

bool cJsonParser::IsOwnProbeMatrix(const char* topic) const
{
    if (std::strstr(topic, mqnames::kTopicAppProbeIOMatrixStreamPrefix) == nullptr)
        return false;
    char own[kTopicRow];
    std::snprintf(own, sizeof own, "%s%d", mqnames::kTopicAppProbeIOMatrixStreamPrefix, GetProbeId());
    return std::strncmp(topic, own, kTopicRow) == 0;
}

int cJsonParser::ParseMessage(const char* topic, const char* data)
{
    using namespace mqnames;
    if (topic == nullptr || !IsComplete())
        return -1;
    if (std::strcmp(topic, kTopicAppSysAudioClockRef) == 0) {
        OnClockRef(data);
    } else if (std::strcmp(topic, kTopicHbSysStatusEvent) == 0) {
        // Its system flag gates the phase reader.
        (void)cJsonParseSysStatus::ParseSysStatus(data, false, false);
    } else if (std::strcmp(topic, kTopicDispMtrs2FpgaMtrs) == 0) {
        OnMeterMap(topic, data);
    } else if (std::strcmp(topic, kTopicHwmStreamingStatus) == 0) {
        OnClockSignal(topic, data, false);
    } else if (std::strstr(topic, kTopicHwmProbeSDIStatusPrefix) != nullptr) {
        OnClockSignal(topic, data, true);
    } else if (std::strcmp(topic, kTopicGlblSrcStatus) == 0) {
        OnSourceStatus(data);
    } else if (std::strcmp(topic, kTopicAppPresetConfiguration) == 0) {
        OnPreset(data);
    } else if (std::strcmp(topic, kTopicMXProbeOptInputDataCmd) == 0) {
        if (const std::optional<bool> enabled = cProbeDataSwitch::Read(data))
            mpMeters->SetEnabled(*enabled);
    } else if (IsOwnProbeMatrix(topic)) {
        OnProbeMatrix(data);
    }
    return 0;
}

} // namespace cardd
