#pragma once
// The stream of one cluster to the media server: turns the application
// server's stream information ("AppStreamInfo", recorded by the dispatcher)
// into the logic's streaming routes once the audio clock is locked (and
// again when the player's meter routing changes what the cluster's meters
// read), follows the clock, and publishes "HwmStreamingStatus" on every change and at least
// every two seconds (its members: MqNames.h).
//
// States (log names in StateName): 1 INIT -> 2 WAITING_FOR_SYSOK -> 3
// WAIT_FOR_NEW_CMD -> (new stream information) 4 WAIT_FOR_LOCK -> (clock
// locked to its request) 5 PROCESS_CMD -> 6 PROCESSING; a lost clock goes
// back to 4, new stream information to 3, a system status that is not OK to
// 2.
//
// A stream information's ClusterId 0 means no stream; any other value
// outside 1..16 is refused (no routes, streaming stays disabled). A stream
// asked for (Start) streams while its cluster exists: a recall that takes
// the cluster away disables it, one that brings it back enables it again.
// Disabled so, it carries silence (routes without a channel, gains 0), not
// the inputs it had; a stream stopped (Start false) keeps its routes.
//
// Process-wide singleton (cSingleton); reactor thread only. The player
// writes the public status fields between steps.

#include "LogSite.h"
#include "FpgaMatrix.h"
#include "MqSignalStatus.h"

#include <cstdint>
#include <string>

template <class T> class cSingleton;
class cPresetParser;

namespace rackd {

class cHwmRequestState;

class cStreamHandler
{
public:
    enum State : int32_t {
        kUnknown = 0,
        kInit = 1,
        kWaitingForSysOk = 2,
        kWaitForNewCmd = 3,
        kWaitForLock = 4,
        kProcessCmd = 5,
        kProcessing = 6,
        kEnterError = 7,
        kNotSupported = 8,
    };
    static constexpr int kRoutes = 8;
    static constexpr int kMaxClusterId = 16;

    static cStreamHandler* GetInstance();
    static cStreamHandler* Existing();
    static void DeleteInstance();
    cStreamHandler(const cStreamHandler&) = delete;
    cStreamHandler& operator=(const cStreamHandler&) = delete;

    // The 1 s step.
    void Process();
    // "HwmStreamingStatus" on the states socket; fup 1 right after a
    // command was processed.
    void PublishState(uint32_t fup);
    // The document as PublishState writes it.
    std::string BuildState(uint32_t fup) const;

    // Routes of a cluster (1-based id) of a preset for a normal option card,
    // of meters 0..7 for the analysis card. False when nothing can be built.
    // Each route reads what its meter's logic meter reads (MeteredInput, with
    // decoderPair as the meter routing of that model took it).
    static bool BuildStreamRoutes(const cPresetParser& preset, int clusterId, StreamRoute_t routes[kRoutes],
                                  bool decoderPair = false);
    static void BuildProbeStreamRoutes(const cPresetParser& preset, StreamRoute_t routes[kRoutes],
                                       bool decoderPair = false);

    // The player routed the unit's meters again; decoderPair: its Dolby
    // decoder meters read the plain pair of the decoder's source (which
    // carries PCM). Remembered for the next stream, and a stream asked for
    // is routed again when its routes no longer read what its meters read,
    // so the stream follows each change between PCM and Dolby and each
    // recall: disabled when its cluster is gone, enabled when it is back
    // (published when that changes).
    void FollowMeterRouting(bool decoderPair);

    static const char* StateName(int state);
    int32_t GetState() const { return miStreamState; }
    bool IsStreamingEnabled() const { return mbStreamingEnabled; }

    // Written by the player.
    uint32_t muVidEncodedStatus = 0;
    uint32_t muEncodedStatus = 0;
    uint32_t muPairSetup = 0;
    uint32_t muPairMaskA = 0;
    uint32_t muPairMaskB = 0;
    bool mbVideoEnabled = false;
    int32_t miHdrStatus = mqsignal::kHdrStatusNone;
    int32_t miVidHdrStatus = mqsignal::kHdrStatusNone;
    std::string msSignalStatus;
    std::string msVidSignalStatus;
    std::string msOutStreamBitRate;
    std::string msOutStreamResolution;

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cStreamHandler>;
    cStreamHandler();

    void SystemCheck();
    void Step();
    void ProcessCommand();
    // Builds the routes of the stream processed last (miMeterSet,
    // miClusterId); with onlyChanged, writes them only when they differ from
    // those written last. False when nothing could be built or written.
    bool StartRoutes(bool onlyChanged);
    // The logic's stream without a channel (gains 0), unless it is already.
    void SilenceRoutes();
    // The model a stream's meter set names: 0 the unit's preset, 1 the
    // probe input matrix once one arrived (with the analysis card too, whose
    // input matrix the player names); null for none.
    static const cPresetParser* StreamedModel(const cHwmRequestState& requests, int meterSet);
    void ClearStream();
    void SetState(int32_t state);
    void LogIfChanged();
    const char* StreamingText(bool locked) const;

    int32_t miStreamState = kInit;
    int32_t miPrevStreamState = kInit;
    int32_t miClusterId = -1;
    int32_t miStartFlag = 0; // Start of the stream information processed last
    int32_t miMeterSet = 0;
    uint32_t muCmdTS = 0;
    uint32_t muStateVal = 0;
    uint32_t muUid = 0;
    bool mbStreamingEnabled = false;
    uint32_t muPublishedPairSetup = 0;
    uint32_t muPublishedPairMaskA = 0;
    uint32_t muPublishedPairMaskB = 0;
    uint32_t muStepCount = 0;
    bool mbDecoderPair = false; // the unit's meter routing, last told
    StreamRoute_t mRoutes[kRoutes]; // as last written; silent at first
};

} // namespace rackd
