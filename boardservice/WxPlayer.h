#pragma once
// The preset and input-matrix player: applies what the dispatcher recorded
// (presets, input matrices, mutes, speaker assignments, zoom pairs) to the
// logic in 100 ms steps and follows the SDI signal every 10 ms.
//
// Two machines run in it, each an explicit step over its state where a
// state may hand over to the next one within the same step: the preset
// machine (WX_PS_*, the unit's monitoring preset) and the input-matrix
// machine (MX_PS_*, the probe's input matrix feeding the analysis card).
// Both wait for the system to be reported healthy, for the audio clock to
// lock to the requested source, and then watch the lock and the Dolby
// detection. Each transition is logged at Debug level.
//
// The crosspoint selection (WxPlayerCrosspoints.cpp), the status documents
// (WxPlayerStatus.cpp), the recall routing and the Dolby handling
// (WxPlayerRouting.cpp, WxPlayerDolby.cpp) are methods of this class too.
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "LogSite.h"
#include "FpgaMatrix.h"
#include "Timer.h"

#include <cstdint>

template <class T> class cSingleton;
class cPresetParser;

namespace rackd {

class cWxPlayer
{
public:
    static constexpr int kMeters = 16;
    static constexpr int kSdiInputs = 4;
    static constexpr int kRestartDelayMs = 1000;
    static constexpr uint32_t kIoMatrixRepublishMs = 5000;
    static constexpr uint32_t kGlblSrcRepeatMs = 3000;

    static cWxPlayer* GetInstance();
    static cWxPlayer* Existing();
    static void DeleteInstance();
    cWxPlayer(const cWxPlayer&) = delete;
    cWxPlayer& operator=(const cWxPlayer&) = delete;

    // After the logic is initialised: the board's hardware revision, the
    // audio clock's PLL, the writers' slot, amplifiers muted, the SDI
    // signal handler and the video blanked.
    void InitHwRevision();
    bool IsHwRevisionSet() const { return mbHwRevisionSet; }

    // 100 ms steps, in the reactor's order.
    void ProcessPreset();
    void ProcessIoMatrix();
    // "GlblSrcStatus" ({"Status" : SDI lock bits 0..3}, bits 8-11 of the
    // logic's global source status): at once when any bit of the register
    // changed, else every 3 s.
    void PublishGlblSrcStatus();
    // Second 100 ms timer: the lock of the used SDI inputs, the AES status
    // of the used pairs and the MADI lock.
    void UpdateInputLock();
    // 10 ms step: the SDI signal handler's.
    void ProcessSdiSignal();

    // Crosspoint index of the preset's video input when it is SDI on this
    // board, else -1.
    int GetVideoXpIndex();

    int GetPresetState() const { return miPresetState; }
    int GetIoMatrixState() const { return miIoMatrixState; }
    bool IsClockLocked() const { return mbClockLocked; }
    int GetPresetCount() const { return miPresetCount; }
    int GetIomxCount() const { return miIomxCount; }
    int GetSdiIndex() const { return miSdiIndex; }
    int GetVideoIndex() const { return miVideoXpIndex; }
    int GetIomxSdiIndex() const { return miIomxSdiIndex; }
    uint32_t GetUsedSdiMask() const { return muUsedSdiMask; }
    uint32_t GetPresetSdiMask() const { return muPresetSdiMask; }
    uint32_t GetIomxSdiMask() const { return muIomxSdiMask; }
    uint32_t GetAesMask() const { return muAesMask; }
    int GetClockSfpCage() const { return miClockSfpCage; }
    int GetMadiConnector() const { return miMadiConnector; }
    int GetIomxMadiConnector() const { return miIomxMadiConnector; }
    uint32_t GetIomxProbeSdiMask() const { return muIomxProbeSdiMask; }
    int GetFirstMeter(int index) const;
    bool IsZoomActive() const { return mbZoomActive; }
    bool IsZoomDecoderInput() const { return mbZoomDecoderInput; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cWxPlayer>;
    cWxPlayer();

    // --- machines (WxPlayer.cpp) ---
    // The event check, then one state's actions. StepPreset, StepIoMatrix
    // and the recall steps tell whether the next state's actions run in the
    // same step; the SDI-index and lock-wait steps whether the clock is
    // locked to the request.
    void PresetEventCheck();
    bool StepPreset();
    bool StepPresetRecall();
    void StepPostPresetRecall();
    bool StepPresetSdiIndexes();
    bool StepPresetWaitForLock();
    void StepPresetMuteCmd();
    void StepPresetSetMuteUnmute();
    void StepPresetMonitorClock();
    void IoMatrixEventCheck();
    bool StepIoMatrix();
    bool StepIoMatrixNew();
    void StepIoMatrixPostRecall();
    bool StepIoMatrixSdiIndexes();
    void LogPresetState();
    void LogIoMatrixState();
    // Clock-locked state: the player's, the meter reader's and loudness
    // sets 0 and 1.
    void SetClockLocked(bool locked);
    static bool IsSystemOk();
    static bool IsClockLockedToRequest();
    // Bit 4 of the LCD control register: 0 (video shown) only while locked
    // on an SDI, ASI or TS-over-IP video source the front panel shows.
    void UpdateVideoBlank();
    void ApplyMeterMutes();     // UpdateMeterMutes, then the speaker mutes
    static void MuteAllOutputs();
    static void ApplyDolbyAutoMutes();
    void ResetZoomState();
    bool IsZooming() const { return mbZoomActive || mbZoomDecoderInput; }
    void RefreshMeterTables(); // RoutePresetMeters without new routing
    // The analysis card's stream-information record for the input matrix.
    static void WriteIoMatrixStreamInfo(bool start);
    static void ClearProbeChannelTables(uint32_t probeMask);
    static bool IsAnalysisCard();

    // --- crosspoints, SFP slot and lock (WxPlayerCrosspoints.cpp) ---
    void ConfigureVideoInput();
    void ConfigureIoMatrixVideoInput();
    // The crosspoint index of a preset's SDI input, made primary or
    // secondary on revision 1 as the video rule says; -1 when none.
    int ConfigureVideoSource(int connectorType, int cage, int inputNo);
    void ProcessPresetSdiIndexes();
    void ProcessIoMatrixSdiIndexes();
    // Frees the crosspoint slots the previous pass left unused; true when
    // the other model (the input matrix for the preset, and back) lost one.
    bool ReleaseUnusedSlots(bool forPreset);
    // Assigns one model's meters to crosspoints and AES pairs; an output
    // pending is selected by the first SDI input that can take it.
    struct MeterAssignment;
    void AssignMeters(const cPresetParser& model, bool thisBoardOnly, MeterAssignment& out);
    void FinishSdiMasks();
    void SelectSdiOutputs();
    void SelectSfpSlot();
    void SelectSfpSlotIoMatrix();
    void UpdateSdiLock();
    void UpdateAesLock();
    bool IsClockOnSfpCage() const;

    // --- status documents (WxPlayerStatus.cpp) ---
    void PublishSignalAndDolbyStatus(bool changed);
    void PublishIoMatrixDolbyDetection(bool force, bool republish);
    void PublishProbeSdiStatuses(bool force);
    void PublishDispMtrs2FpgaMtrs();
    uint32_t VideoStatusWord() const;

    // Recall routing and Dolby (WxPlayerRouting.cpp, WxPlayerDolby.cpp)
    friend struct WxPlayerTestAccess; // the routing and Dolby tests drive these directly

    // The three Dolby masks of one model: pairs flagged (bit = pair index of
    // a used source), meters in a flagged pair, and those that can be zoomed.
    struct DolbyMasks_t {
        uint32_t paStatus = 0;
        uint32_t dolbyChannels = 0;
        uint32_t zoomableChannels = 0;
        bool operator==(const DolbyMasks_t& o) const
        {
            return paStatus == o.paStatus && dolbyChannels == o.dolbyChannels &&
                   zoomableChannels == o.zoomableChannels;
        }
    };

    // Logic meters 0..15 from the preset's meters (route false: only the
    // reader's and loudness set 0's tables; the Dolby decoder's meters on
    // the plain pair while DecoderCarriesPcm), then the input matrix's on
    // 16..31, the mixers (route and step) and the SDI audio multiplexer. The
    // DMA is disabled with dmaValue first when step is set.
    void RoutePresetMeters(bool route, uint32_t dmaValue, bool step);
    // The SDI output's embedded audio: the multiplexer reset, then the
    // preset's type ("SDIOut") written once it has left reset. Every pass
    // that resets it writes the type again, so the output keeps the preset's
    // audio through later routing passes.
    void ApplySdiAudioMux();
    // Logic meters 16..31 from the input matrix; true when one changed.
    bool RouteIoMatrixMeters();
    // The output mixers' gains and flags from the preset's output routing.
    void ApplyOutputRouting();
    void ApplySpeakerDelay();
    // Per-channel delays of channels 1..16, clamped to 0..42 ms.
    void ApplyChannelDelays();
    // User mutes (and, with Dolby channels, the Dolby and channel-0 meters)
    // handed to the speaker mutes.
    void UpdateMeterMutes();
    // Loudness set 0..4: wait for a configuration / process the programme.
    void SetLoudnessWaitForConf(uint32_t set);
    void SetLoudnessProcessProgram(uint32_t set);
    // The same, keeping the set's cluster.
    void SetLoudnessProcessProgramKeepCluster(uint32_t set);

    // Detect position of an SDI input (0, 1, 4, 5), -1 when it has none.
    int GetDetectIndex(int slot, int connector, int cage, int input) const;
    DolbyMasks_t EvaluatePresetDolby();
    DolbyMasks_t EvaluateIoMatrixDolby();
    // Store the model's masks; true when any changed.
    bool UpdatePresetDolby();
    bool UpdateIoMatrixDolby();
    void SelectZoomSource(int slot, int connector, int inputType, int cage, int input, int pair);
    void SelectZoomPair(int pair);
    void SelectZoomDecoderInput();
    // One zoom step on the watched source's preamble statistics.
    void ProcessDolbyZoom(bool restart);
    void SetZoomDmaSource();
    void RouteDecoderMeters();
    void RouteZoomPairMeters();
    void RouteZoomDecoderMeters(int pair);
    void ApplyZoomOutputRouting();
    void PublishDlbZoom(bool update, uint32_t word, bool locked);
    void PublishDlbZoomVideoLines();
    // Helpers of the above.
    struct PreambleWord_t {
        uint32_t word;       // as read, 0 when forced
        uint32_t videoLines;
        bool locked;         // a valid word read without the restart flag
    };
    // Unit meters 0..15 on the logic, the reader's table and loudness set 0;
    // with decoderPair the decoder's channels 1, 2, 9 and 10 take the plain
    // pair of its source and its other channels are switched off
    // (MeteredInput). With route, the stream handler follows the routing.
    bool RouteUnitMeters(bool route, bool decoderPair);
    // The meter reader's channel table 0 (unit) or 1..4 (probes); null
    // without the reader or for another number.
    static uint32_t* MeterChannelTable(int table);
    static void ClearMeterChannelTable(int table);
    // Detect position of a source of any type, -1 when the logic flags none.
    int SourcePosition(int slot, int inputType, int connector, int cage, int input) const;
    void EvaluateModelPairs(const cPresetParser& model, DolbyMasks_t* masks, bool mark) const;
    PreambleWord_t ClassifyPreamble(uint32_t read, bool restart);
    void DelayAfterPcm(bool restart);
    void RouteZoomFor(uint32_t word);
    // Whether the Dolby decoder's meters read the plain pair of its source
    // (MeteredInput): the source is watched and the last report on this
    // same source read PCM. Every routing pass of the unit's meters (the
    // recalls' too) routes with it, so none puts them back on the silent
    // decoder while the source carries PCM.
    bool DecoderCarriesPcm() const;
    void PublishZoomChannelArray();
    // Logic meters 0..15 of a zoom from 16 inputs and reader channels (DMA
    // off, loudness set 0 without channels), then the route matrix, its
    // publication and the zoom's outputs.
    void WriteZoomMeters(const FpgaMeterInput_t* inputs, const uint32_t* channels);
    int32_t miZoomPair = 0; // pair 1..8 of the zoom request being monitored
    // The decoder's source (DecoderSourceInput) that the last report read
    // as PCM; kept through recalls, cleared by a report of Dolby and by a
    // zoom pair (the source is no longer watched).
    bool mbDecoderReadPcm = false;
    FpgaMeterInput_t mPcmDecoderSource{};

    // --- data model ---
    bool mbHwRevisionSet = false;
    int32_t miRestartDelayMs = kRestartDelayMs;
    int32_t miPresetState = 1; // WX_PS_INIT
    int32_t miPresetStateLogged = 0;
    int32_t miIoMatrixState = 1; // MX_PS_INIT
    int32_t miIoMatrixStateLogged = 0;
    bool mbClockLocked = false;
    bool mbZoomActive = false;
    bool mbZoomDecoderInput = false;
    bool mbDolbyMutesApplied = false;
    int32_t miPresetCount = -1;
    int32_t miIomxCount = -1;
    cTimer mIoMatrixTimer;
    cTimer mPresetTimer;
    cTimer mGlblSrcTimer; // never run at start: the first step publishes
    uint32_t muGlblSrcStatus = 0;
    uint32_t muDolbyChannels = 0;
    uint32_t muZoomableChannels = 0;
    uint32_t muPaStatus = 0;
    uint32_t muIomxDolbyChannels = 0;
    uint32_t muIomxZoomableChannels = 0;
    uint32_t muIomxPaStatus = 0;
    int32_t miVideoXpIndex = -1;
    int32_t miSdiIndex = -1;
    int32_t miIomxSdiIndex = -1;
    uint32_t muIomxVideoStatus = 0;
    uint32_t muUsedSdiMask = 0;
    uint32_t muPresetSdiMask = 0;
    uint32_t muIomxSdiMask = 0;
    uint32_t muAesMask = 0;
    uint32_t muPresetAesMask = 0;
    uint32_t muIomxAesMask = 0;
    int32_t miZoomInputIndex = -1;
    int32_t miPreambleRegister = 0;
    int32_t miZoomSourcePair = -1;
    int32_t miLastPreamble = -1;
    uint32_t muVideoLines = 0;
    uint32_t muIomxProbeSdiMask = 0;
    uint32_t muPrevSdiStatus[kSdiInputs] = {};
    uint32_t muSdiStatus[kSdiInputs] = {};
    int32_t miFirstMeter[kSdiInputs] = {};
    int32_t miClockSfpCage = 0;
    int32_t miMadiConnector = 0;
    int32_t miIomxMadiConnector = 0;
};

} // namespace rackd
