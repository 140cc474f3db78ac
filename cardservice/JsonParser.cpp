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
#include <string>
#include <vector>

namespace cardd {

namespace {

// The probe id as the program starts, before its -p option is read.
struct ProbeShared_t {
    int probeId = 1;
};

// The dispatch table made for the probe id it names (rowsFor).
template <class Row> struct RowsShared_t {
    std::vector<Row> rows;
    int rowsFor = -1;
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

// Whether the console lines of a document's handling are printed: a peer
// can send documents without end, taken or refused, so each at its kind's
// rate gate (LogRate.h; a gate for those taken and one for those refused,
// so a flood of either leaves the other's first lines), after the count of
// those held back.
bool CarddPrintsHandling(bool taken, const void* takenKind, const void* refusedKind)
{
    return PrintfBlockAdmits(taken ? takenKind : refusedKind);
}

// The gates of a call site's lines for documents taken and refused.
#define CARDD_PRINTS(taken) CarddPrintsHandling((taken), LOG_SITE_KIND(), LOG_SITE_KIND())

// The video source chosen last (-1: none yet): its trace belongs where the
// choice changes, not to every document.
struct VideoChoice_t {
    int chosen = -1;
};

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

void cJsonParser::SetVideoSource()
{
    if (cFpgaSdi::Existing() == nullptr)
        return;
    // Each index the rule computes, in order, for the trace.
    std::string steps;
    const auto step = [&steps](const char* what, int index) {
        steps += std::string(what) + " index " + std::to_string(index) + "\n";
        return index;
    };
    const auto video = [&](SysInputType_e t, SysIOConnectorType_e c, int cage) {
        return step("GetVideoSourceIndex", GetVideoSourceIndex(t, c, cage, false));
    };
    const auto clock = [&](SystemClockType_e t, SysIOConnectorType_e c, int cage) {
        return step("GetClockRefIndex", GetClockRefIndex(t, c, cage, false));
    };
    cSysAudioClockRef* ref = cSysAudioClockRef::Existing();
    const int g = ref != nullptr && ref->GetSysClockType() != SCT_NONE && ref->GetSysClockType() != SCT_UNKNOWN
                      ? clock(ref->GetSysClockType(), ref->GetSysClockConnectorType(), ref->GetSysClockCage())
                      : -1;
    int iv = -1, ic = -1, pv = -1, pc = -1;
    if (cProbeMatrixConfSet* m = cProbeMatrixConfSet::Existing()) {
        iv = video(m->GetVideoInputType(), m->GetVideoConnectorType(), m->GetVideoCage());
        ic = clock(m->GetSysClockType(), m->GetSysClockConnectorType(), m->GetSysClockCage());
    }
    if (cPreset* preset = cPreset::Existing()) {
        const cPresetParser& p = preset->Parser();
        pv = video(p.GetVideoInputType(), p.GetVideoConnectorType(), p.GetVideoCage());
        pc = clock(p.GetSysClockType(), p.GetSysClockConnectorType(), p.GetSysClockCage());
    }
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
    // The choice is written every time; its trace only when it changes, and
    // then at its rate gate's pace: a peer can make it change with every
    // document.
    int& last = cStaticState<VideoChoice_t>::Get()->chosen;
    const bool changed = chosen != last;
    last = chosen;
    unsigned held = 0;
    const bool print = changed && LogRateAdmits(LOG_SITE_KIND(), &held);
    if (print) {
        if (held != 0)
            std::printf(LOG_HELD_BACK_TEXT "\n", held);
        std::printf("%sIOMX/Prst indexes (0x%x, 0x%x) , 0x%x, (0x%x,0x%x)\n", steps.c_str(), iv, ic, g, pv, pc);
        std::printf("Setting VidSrc to %s0x%x\n", why, chosen);
        std::fflush(stdout);
    }
    (void)cFpgaSdi::Existing()->SetSDIVidInputSource(chosen, print);
    cSdiSetStatus::SetVideoSourceIndex(chosen);
}

void cJsonParser::OnClockRef(const char* /*topic*/, const char* data)
{
    // A document that names no input of the unit would change nothing, or
    // select the internal clock for a word no source has.
    if (const char* refusal = cSystemClockSource::RefusalOf(data)) {
        SITE_ERROR_LIMITED("Sys Audio Clock refused: %s", refusal);
        return;
    }
    if (!mpClockRef->ParseSysClock(data))
        SITE_ERROR_LIMITED("Sys Audio Clock parsing failed.");
    SetVideoSource();
}

void cJsonParser::OnMeterMap(const char* topic, const char* data)
{
    int32_t meters[cHwmJsonMessageParser::kMaxMeters] = {};
    int count = 0;
    const bool taken = mpHwmParser->ParseDispMtrs2FpgaMtrs(data, meters, count);
    if (CARDD_PRINTS(taken)) {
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
    if (print && CARDD_PRINTS(taken)) {
        PrintReceived(topic, data);
        std::printf("Sys IsLocked %d -> %d\n", static_cast<int>(status), cFpgaMeters::IsSignalValid() ? 1 : 0);
        std::fflush(stdout);
    }
}

void cJsonParser::OnSourceStatus(const char* /*topic*/, const char* data)
{
    uint32_t status = 0;
    if (mpHwmParser->ParseGlblSrcStatus(data, status))
        cFpgaSdi::SetSourceStatus(status);
}

void cJsonParser::OnPreset(const char* /*topic*/, const char* data)
{
    if (!mpPreset->Parser().ParsePreset(data, true, false, 0, nullptr))
        SITE_ERROR_LIMITED("Preset parsing failed so preset is reset to initial state");
    SetVideoSource();
}

void cJsonParser::OnProbeMatrix(const char* /*topic*/, const char* data)
{
    const bool taken = mpProbeMatrix->ParsePreset(data, true, false, 0, nullptr);
    const bool print = CARDD_PRINTS(taken);
    if (print)
        std::printf("Got ProbeIO Matrix for stream %d\n", 0);
    if (!taken)
        SITE_ERROR_LIMITED("Preset parsing failed so preset is reset to initial state");
    // The main board's next meter map fills it again.
    cFpgaMeters::ClearMeterMap();
    if (print)
        std::printf("P#%d cnt %d <<<<\n", 0, mpProbeMatrix->GetCount());
    SetVideoSource();
    if (print) {
        if (mpProbeMatrix->IsRepub())
            std::printf("Preset republished!\n");
        std::printf("P#%d cnt %d >>>>\n", 0, mpProbeMatrix->GetCount());
        std::fflush(stdout);
    }
}

void cJsonParser::OnSysStatus(const char* /*topic*/, const char* data)
{
    // Its system flag gates the phase reader.
    (void)cJsonParseSysStatus::ParseSysStatus(data, false, false);
}

void cJsonParser::OnStreamingStatus(const char* topic, const char* data)
{
    OnClockSignal(topic, data, false);
}

void cJsonParser::OnProbeSdiStatus(const char* topic, const char* data)
{
    OnClockSignal(topic, data, true);
}

void cJsonParser::OnProbeDataSwitch(const char* /*topic*/, const char* data)
{
    if (const std::optional<bool> enabled = cProbeDataSwitch::Read(data))
        mpMeters->SetEnabled(*enabled);
}

// A topic and its reader (null: subscribed with the main board's list, not
// read here). A row matches a topic equal to it, or, with `match` set, any
// topic that begins with its first `match` characters.
struct cJsonParser::Row
{
    std::string topic;
    Handler handler;
    unsigned sources; // eSource flags
    size_t match;
};

std::vector<cJsonParser::Row> cJsonParser::MakeRows(int probeId)
{
    using namespace mqnames;
    const auto numbered = [](const char* prefix, int n) { return prefix + std::to_string(n); };
    std::vector<Row> rows = {
        {kTopicAppPresetConfiguration, &cJsonParser::OnPreset, kFromMainAppServer, 0},
        {kTopicAppSpeakerOptions, nullptr, kFromMainAppServer, 0},
        {kTopicAppUnitSettings, nullptr, kFromMainAppServer, 0},
        {kTopicAppVolume, nullptr, kFromMainAppServer, 0},
        {kTopicAppBalance, nullptr, kFromMainAppServer, 0},
        {kTopicAppAudioOutputConfiguration, nullptr, kFromMainAppServer, 0},
        {kTopicAppAnalogReference, nullptr, kFromMainAppServer, 0},
        {kTopicAppSetLoudnessCluster, nullptr, kFromMainAppServer, 0},
        {kTopicAppLoudnessCmd, nullptr, kFromMainAppServer, 0},
        {kTopicAppSetLoudnessConfiguration, nullptr, kFromMainAppServer, 0},
        {kTopicAppDolbyZoomPair, nullptr, kFromMainAppServer, 0},
        {kTopicAppSysAudioClockRef, &cJsonParser::OnClockRef, kFromMainAppServer, 0},
        {kTopicAppStreamInfo, nullptr, kFromMainAppServer, 0},
        {kTopicAppVolumeScaleType, nullptr, kFromMainAppServer, 0},
        {kTopicFpChannelGainDb, nullptr, kFromMainAppServer, 0},
        {kTopicAppSfpIpSettings, nullptr, kFromMainAppServer, 0},
        {kTopicAppSfpLoadFirmWare, nullptr, kFromMainAppServer, 0},
        {kTopicAppSfpPTPSettings, nullptr, kFromMainAppServer, 0},
        {kTopicAppSfpModuleConfStatus, nullptr, kFromMainAppServer, 0},
        {kTopicMXProbeOptInputDataCmd, &cJsonParser::OnProbeDataSwitch, kFromCardAppServer, 0},
        {kTopicHwmStatusOrRequest, nullptr, kFromMainBoard, 0},
        {kTopicHwmSignalStatus, nullptr, kFromMainBoard, 0},
        {kTopicHwmStreamingStatus, &cJsonParser::OnStreamingStatus, kFromMainBoard, 0},
        {kTopicDispMtrs2FpgaMtrs, &cJsonParser::OnMeterMap, kFromMainBoard, 0},
        {kTopicGlblSrcStatus, &cJsonParser::OnSourceStatus, kFromMainBoard, 0},
        // The main board's probe 0 is subscribed; every probe's status is read.
        {numbered(kTopicHwmProbeSDIStatusPrefix, 0), &cJsonParser::OnProbeSdiStatus, kFromMainBoard,
         std::strlen(kTopicHwmProbeSDIStatusPrefix)},
        {kTopicHbSysStatusEvent, &cJsonParser::OnSysStatus, kFromHeartbeat, 0},
    };
    // Only the first probe subscribes its matrix and loudness configuration
    // on the main board's application server; a matrix that reaches a later
    // probe is still its own.
    const unsigned probeSource = probeId <= 1 ? kFromMainAppServerProbe : 0u;
    rows.push_back(
        {numbered(kTopicAppProbeIOMatrixStreamPrefix, probeId), &cJsonParser::OnProbeMatrix, probeSource, 0});
    rows.push_back({numbered(kTopicAppProbeSetLuConfPrefix, probeId), nullptr, probeSource, 0});
    return rows;
}

const std::vector<cJsonParser::Row>& cJsonParser::Rows()
{
    RowsShared_t<Row>& shared = *cStaticState<RowsShared_t<Row>>::Get();
    if (shared.rowsFor != GetProbeId()) {
        shared.rows = MakeRows(GetProbeId());
        shared.rowsFor = GetProbeId();
    }
    return shared.rows;
}

std::vector<std::string> cJsonParser::TopicsOf(eSource source)
{
    std::vector<std::string> topics;
    for (const Row& row : Rows())
        if ((row.sources & source) != 0)
            topics.push_back(row.topic);
    return topics;
}

int cJsonParser::ParseMessage(const char* topic, const char* data)
{
    if (topic == nullptr || !IsComplete())
        return -1;
    for (const Row& row : Rows()) {
        const bool matches = row.match != 0 ? std::strncmp(topic, row.topic.c_str(), row.match) == 0
                                            : std::strncmp(topic, row.topic.c_str(), kTopicRow) == 0;
        if (matches) {
            if (row.handler != nullptr)
                (this->*row.handler)(topic, data);
            break;
        }
    }
    return 0;
}

// This file's shorthand ends here: sources are compiled in batches.
#undef CARDD_PRINTS

} // namespace cardd
