#pragma once
// One loudness set: the unit's programme (set 0) or a probe's (1..4). Its
// configuration and pending command (the cLuConf / cLuCmd parts and the
// origin flags) are filled by the dispatcher from the application server's
// loudness documents; the preset player gives it its meters' logic
// channels, clusters, speaker types and the input lock.
//
// Every 100 ms Process runs the LU_STATE machine: INIT -> WAITING_FOR_SYSOK
// -> (system OK) WAIT_FOR_VALID_CONF -> (PROCESS_PROGRAM) PROCESS_CONF
// (weights the cluster's meters in the logic's sample reader, sends the
// cluster, configuration and RESET documents) -> WAIT_FOR_LOCK (lock or
// 1.6 s) -> PROCESSING, then STOPPED / PAUSED / PROCESSING by commands.
// While processing it publishes the programme's raw loudness block (true
// peak and weighted power; zeros while the input is not locked). Set 1
// republishes its configuration and cluster every 70 steps.
//
// Documents go out on the states socket (the installed state sink): set 0
// under "HwmLoudnessCmd", "HwmSetLoudnessCluster",
// "HwmSetLoudnessConfiguration"; set 1 under the "IOMX<topic>_1" forms
// ("IOMX<topic>_Repub_1" for republications); sets 2..4 publish nothing.
//
// Reactor thread only.

#include "JsonCreateLuMessages.h"
#include "LogSite.h"
#include "Timer.h"

#include <cstddef>

#include <cstdint>

namespace rackd {

class cLoudnessSet : public cLuSettingsCreater
{
public:
    static constexpr int kMeters = 16;
    static constexpr uint32_t kLockWaitMs = 1600;
    static constexpr uint32_t kRepublishSteps = 70;

    enum State : uint32_t {
        kInit = 0,
        kWaitingForSysOk = 1,
        kWaitForValidConf = 2,
        kProcessConf = 3,
        kWaitForLock = 4,
        kStopped = 5,
        kPaused = 6,
        kProcessing = 7,
        kEnterError = 8,
        kNotSupported = 9,
    };

    cLoudnessSet() { Reset(); }
    cLoudnessSet(const cLoudnessSet&) = delete;
    cLoudnessSet& operator=(const cLoudnessSet&) = delete;

    // Set index and the topic of its raw loudness blocks: "LoudnessDspData"
    // for 0, "IOMXLoudnessDspData_<n>" otherwise.
    void SetIndex(uint32_t index);
    // Initial state, pending command cleared, then Clear.
    void Reset();
    // Not valid, cluster 0, no meter channels, clusters or speakers.
    void Clear();

    // The 100 ms step; publish enables the raw loudness blocks.
    void Process(bool publish);
    // The pending command against the state (first part of every step).
    void ProcessCommand();

    // From the player: meter 0..15's logic channel, speaker type and
    // cluster (1..16; others not stored), and the input lock.
    void SetMeterChannel(int meter, int channel);
    void SetMeterSpeaker(int meter, int speakerType);
    void SetMeterCluster(int meter, int cluster);
    void SetLocked(bool locked) { mbLocked = locked; }
    // The default cluster when a meter belongs to it, else the first
    // meter's cluster, else 0. Returns 1.
    int SelectDefaultCluster();
    // The reader's weights of this set's programme from the cluster's meters.
    void ApplyProgramWeights();
    // Weight of a speaker type in the programme's loudness.
    static float SpeakerWeight(int speakerType);

    void SendCommand(LuCmd_e command);
    void SendCommandCode(LuCmd_e command);
    void SendCluster(uint32_t status, bool repub);
    void SendConfiguration(bool repub);
    void PublishDspData();

    static const char* StateName(uint32_t state);
    uint32_t GetIndex() const { return muSetIndex; }
    const char* GetDspTopic() const { return msDspTopic; }
    uint32_t GetState() const { return muState; }
    bool IsValid() const { return mbValid; }
    bool IsLocked() const { return mbLocked; }
    // The raw block last published (count of publications, peak, power).
    uint32_t GetDspCount() const { return muDspCount; }
    uint16_t GetDspPeak() const { return muDspPeak; }
    uint64_t GetDspPower() const { return muDspPower; }

    SITE_LOG_MEMBERS

private:
    void Send(const char* topic, const char* json);
    // Topic of a document of this set: nullptr for sets 2..4.
    const char* Topic(const char* base, bool repub, char* buffer, size_t size) const;
    void RestartProgram();
    uint32_t Step(bool publish);
    void LogTransition(uint32_t from, uint32_t to, int command, bool details);

    uint32_t muSetIndex = 0;
    bool mbValid = false;
    bool mbLocked = false;
    uint32_t muState = kInit;
    int32_t miMeterChannel[kMeters] = {};
    int32_t miMeterCluster[kMeters] = {};
    int32_t miMeterSpeaker[kMeters] = {};
    char msDspTopic[128] = {};
    cTimer mLockTimer;
    uint32_t muRepubCount = 0;
    uint32_t muDspCount = 0;
    uint16_t muDspPeak = 0;
    uint64_t muDspPower = 0;
};

} // namespace rackd
