#pragma once
// The hardware manager's command dispatcher: every message the reactor
// receives (a topic and a JSON text) arrives at ParseMessage, which finds its
// row by exact topic (the rows also say where each topic comes from, and the
// reactor subscribes what TopicsOf gives: a topic has a handler exactly when
// it is subscribed), reads the document with the row's parser and either
// changes a hardware object at once or records the request (cHwmRequestState,
// cIoMatrix, the clock-source request) and raises a flag for a periodic step.
// A refused document leaves the previous request in place and is logged
// once (Warn or above). The object itself is the volume-scale configuration
// ("AppVolumeScaleType").
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "EmsetSfpFirmwareLoadOptions.h"
#include "EmsetSfpIpSettings.h"
#include "JsonParseAppSettings.h"
#include "LogSite.h"

#include <cstdint>
#include <vector>

template <class T> class cSingleton;
class cAmpClientInterface;
class cClockSourceRequest;
class cEmsetConfParser;
class cHdmiHandler;
class cPresetParser;
class cSfpManager;
class cSystemClockSource;

namespace rackd {

class cBalance;
class cHwmRequestState;
class cHwVersionInfo;
class cIoMatrix;
class cLcdManagement;
class cLedController;
class cLoudness;
class cMeterDataPublisher;
class cPubHandler;
class cSpeakersMute;
class cVolume;

class cJsonParser : public cVolumeScaleConfParser
{
public:
    static constexpr int kMeters = 16;
    static constexpr int kSfpCages = 4;
    static constexpr int kProbe = 1; // the probe whose topics are subscribed

    // Made in Rackd's start-up order after every object its rows use; its
    // constructor and its rows only look those up (Existing) and never make
    // one: a row whose object is absent skips what it would have changed.
    static cJsonParser* GetInstance();
    static cJsonParser* Existing();
    static void DeleteInstance();
    cJsonParser(const cJsonParser&) = delete;
    cJsonParser& operator=(const cJsonParser&) = delete;

    // Where a row's topic comes from: the endpoint the reactor subscribes it
    // on (ReactorLoop.cpp), or the back-end skeleton's heartbeat client. A
    // row may come from several (flags).
    enum eSource : unsigned {
        kFromAppServer = 1u << 0,      // the application server's IPC endpoint
        kFromAppServerProbe = 1u << 1, // the same endpoint, this probe's topics
        kFromFrontPanel = 1u << 2,     // the meter display's requests
        kFromDolbyZoom = 1u << 3,
        kFromOptionCard = 1u << 4,     // the analysis card's states
        kFromGpi = 1u << 5,            // the GPI command handler
        kFromHeartbeat = 1u << 6,      // subscribed by the back-end skeleton
    };
    // The topics of the rows that come from `source`, in the table's order.
    static std::vector<const char*> TopicsOf(eSource source);

    // 0: the program goes on; -1: the reactor loop ends (the supervisor's
    // application command 9 or 100, a null topic, or a missing core object).
    static int ParseMessage(const char* topic, const char* text);

    // "HwmProbesConf" on the states socket: one bar-meter set of 16 channels,
    // four probe meter sets of 16 channels.
    void PublishProbesConf();

    // The clock rule: a preset's (or matrix's) clock source into the request,
    // which becomes new. The slot is not copied; the pair is at least 1; a
    // preset without a clock type asks for the internal clock.
    static void CopyClockSource(const cPresetParser& from, cClockSourceRequest& to);

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cJsonParser>;
    cJsonParser();

    using Handler = int (cJsonParser::*)(const char* text);
    struct Row
    {
        const char* topic;
        Handler handler;
        unsigned sources; // eSource flags
    };
    static const Row kRows[];

    int Dispatch(const char* topic, const char* text);
    // A topic no row has (another probe's, let through by a prefix
    // subscription, or one nobody subscribed): logged, never handled.
    int OnTopicWithoutRow(const char* topic);
    // One Warn line for a document a row refused; the kind (LogRate.h) is
    // the calling row's own (LOG_SITE_KIND()), so a flood of one refusal
    // hides no other.
    void Refused(const char* rowTopic, const char* why, const void* kind);

    int OnClockReference(const char* text);
    int OnPresetRecall(const char* text);
    int OnGpiMute(const char* text);
    int OnGpiUnmute(const char* text);
    int OnGpiDim(const char* text);
    int OnGpiUndim(const char* text);
    int OnVolume(const char* text);
    int OnBalance(const char* text);
    int OnSpeakerOptions(const char* text);
    int OnUnitSettings(const char* text);
    int OnOutputConfiguration(const char* text);
    int OnOptSdiStatus(const char* text);
    int OnAnalogReference(const char* text);
    int OnAppCommand(const char* text);
    int OnVolumeScale(const char* text);
    int OnNaInputSignal(const char* text);
    int OnSysStatus(const char* text);
    int OnSpeakerAssign(const char* text);
    int OnMuteSettings(const char* text);
    int OnChannelGain(const char* text);
    int OnSwitchVideo(const char* text);
    int OnDolbyZoom(const char* text);
    int OnLoudnessCluster(const char* text);
    int OnLoudnessCommand(const char* text);
    int OnSfpIpSettings(const char* text);
    int OnSfpFirmware(const char* text);
    int OnSfpPtpSettings(const char* text);
    int OnSfpModuleStatus(const char* text);
    int OnLoudnessConfiguration(const char* text);
    int OnStreamInfo(const char* text);
    int OnProbeInputData(const char* text);
    int OnIoMatrix(const char* text);
    int OnProbeLoudnessConfiguration(const char* text);

    // The request on the volume when it exists; 0.
    template <class Request>
    int ForVolume(Request request);

    // Preset recall's steps.
    void ApplyPresetMutesAndSpeakers();
    void ApplyPresetClock();
    // The user mutes and speaker assignment of meters 0..15 to the speakers.
    void ApplyMeterStates();
    // A loudness set that the option card allows for a meter set; null when
    // the set is refused.
    class cLoudnessSet* AcceptedLoudnessSet(uint32_t meterSet);
    // The configuration document into loudness set n.
    int ApplyLoudnessConfiguration(uint32_t set, const char* text, const char* topic);
    // The SFP cage of a request (1..4); false, logged, for any other.
    bool AcceptedCage(const char* rowTopic, int cage);

    cHwmRequestState* mpRequests = nullptr;
    cIoMatrix* mpIoMatrix = nullptr;
    cSpeakersMute* mpSpeakersMute = nullptr;
    cHwVersionInfo* mpVersionInfo = nullptr;
    cAmpClientInterface* mpAmp = nullptr;
    cLedController* mpLeds = nullptr;
    cLcdManagement* mpLcd = nullptr;
    cVolumeSettingsParser mVolumeSettings;
    cBalanceSettingsParser mBalanceSettings;
    cVolume* mpVolume = nullptr;
    cBalance* mpBalance = nullptr;
    cLoudness* mpLoudness = nullptr;
    cMeterDataPublisher* mpMeterData = nullptr;
    cHdmiHandler* mpHdmi = nullptr;
    cPubHandler* mpPub = nullptr;
    cClockSourceRequest* mpClockRequest = nullptr;
    cEmsetSfpIpSettings mSfpIpSettings;
    cEmsetSfpFirmwareLoadOptions mSfpFirmware;
    cEmsetConfParser* mpEmsetConf = nullptr;
    cSfpManager* mpSfp = nullptr;
};

} // namespace rackd
