/*
 * Runs one loudness programme as a state machine stepped by Process. Setters leave a
 * configuration, meter assignments and one pending command in the set; each step first lets
 * ProcessCommand act on that command, then Step does the work of the resulting state. The normal
 * path goes from waiting for system status, through applying a programme and waiting for lock, to
 * processing, where the FPGA reader's sums are published. SetIndex must come first, since the
 * index selects the topics and the reader's programme.
 */
#include "boardservice/LoudnessSet.h"

#include "boardservice/PubHandler.h"
#include "FpgaReader.h"
#include "JsonParseSysStatus.h"
#include "MqNames.h"
#include "StateSink.h"

#include <algorithm>
#include <cstdio>

namespace rackd {

Logger* cLoudnessSet::mpLogger = nullptr;
LogLevel_e cLoudnessSet::mLogLevel = MsgLevel_Warn;

namespace {

// Status codes of the cluster document, by state.
constexpr uint32_t kStatusNone = 0;
constexpr uint32_t kStatusStopped = 1;
constexpr uint32_t kStatusPaused = 2;
constexpr uint32_t kStatusRunning = 3;
constexpr uint32_t kStatusConfigured = 5;

// Inclusive at both ends. It relies on the order of the state values: stopped, paused and
// processing are neighbours.
bool InStates(uint32_t state, uint32_t first, uint32_t last) { return state >= first && state <= last; }

} // namespace

// The data topic is built once here and reused for each block. Set 0 uses the plain topic; the
// others get their index formatted in.
void cLoudnessSet::SetIndex(uint32_t index)
{
    mpLogger = Logger::GetInstance();
    muSetIndex = index;
    if (index == 0)
        std::snprintf(msDspTopic, sizeof msDspTopic, "%s", mqnames::kTopicLoudnessDspData);
    else
        std::snprintf(msDspTopic, sizeof msDspTopic, mqnames::kIomxTopicFormat, mqnames::kTopicLoudnessDspData,
                      static_cast<int>(index));
}

// Back to the initial state; the next step clears once more and moves on to waiting for the system
// status.
void cLoudnessSet::Reset()
{
    muState = kInit;
    cLuCmd::Reset();
    Clear();
}

// Drops the cluster selection and the meters' channels, clusters and speakers, so they must be
// supplied again before a programme can have weights.
void cLoudnessSet::Clear()
{
    mbValid = false;
    SetClusterId(0);
    std::fill(std::begin(miMeterChannel), std::end(miMeterChannel), 0);
    std::fill(std::begin(miMeterCluster), std::end(miMeterCluster), 0);
    std::fill(std::begin(miMeterSpeaker), std::end(miMeterSpeaker), 0);
}

// The names stand in the order of the state values, so a new state needs its name at the same
// position. A number past the last state gives an empty text.
const char* cLoudnessSet::StateName(uint32_t state)
{
    static const char* const kNames[] = {
        "LU_STATE_INIT",        "LU_STATE_WAITING_FOR_SYSOK", "LU_STATE_WAIT_FOR_VALID_CONF", "LU_STATE_PROCESS_CONF",
        "LU_STATE_WAIT_FOR_LOCK", "LU_STATE_STOPPED",         "LU_STATE_PAUSED",              "LU_STATE_PROCESSING",
        "LU_STATE_ENTER_ERROR", "LU_STATE_NOT_SUPPORTED"};
    return state <= kNotSupported ? kNames[state] : "";
}

void cLoudnessSet::SetMeterChannel(int meter, int channel)
{
    if (meter >= 0 && meter < kMeters)
        miMeterChannel[meter] = channel;
}

void cLoudnessSet::SetMeterSpeaker(int meter, int speakerType)
{
    if (meter >= 0 && meter < kMeters)
        miMeterSpeaker[meter] = speakerType;
}

// Cluster 0 is ignored like any other value outside 1..16, so a meter keeps its earlier cluster
// until Clear.
void cLoudnessSet::SetMeterCluster(int meter, int cluster)
{
    if (meter >= 0 && meter < kMeters && cluster >= 1 && cluster <= 16)
        miMeterCluster[meter] = cluster;
}

// The default cluster wins if some meter carries it, otherwise the first assigned meter's cluster,
// otherwise 0. With meter clusters 0, 3, 5 a default of 5 selects 5 and a default of 9 selects 3.
int cLoudnessSet::SelectDefaultCluster()
{
    const int32_t def = static_cast<int32_t>(GetDefaultClusterId());
    if (def != 0 && std::find(std::begin(miMeterCluster), std::end(miMeterCluster), def) != std::end(miMeterCluster)) {
        SetClusterId(static_cast<uint32_t>(def));
        return 1;
    }
    const auto first = std::find_if(std::begin(miMeterCluster), std::end(miMeterCluster), [](int32_t c) { return c != 0; });
    SetClusterId(first != std::end(miMeterCluster) ? static_cast<uint32_t>(*first) : 0);
    return 1;
}

// These are energy factors: 1.41 raises a surround by about 1.5 dB.
float cLoudnessSet::SpeakerWeight(int speakerType)
{
    if (speakerType >= 1 && speakerType <= 3)
        return 1.0f; // left, right, centre
    if (speakerType >= 5 && speakerType <= 8)
        return 1.41f; // surrounds
    if (speakerType == 9)
        return 1.0f;
    return 0.0f; // LFE and the rest: their peak counts, their energy does not
}

void cLoudnessSet::ApplyProgramWeights()
{
    cFpgaReader* reader = cFpgaReader::GetInstance();
    if (reader == nullptr)
        return;
    // Cleared before the cluster check, so a set without a valid cluster does not keep the weights
    // of its former programme.
    reader->ClearProgramWeights(muSetIndex);
    const int32_t cluster = static_cast<int32_t>(GetClusterId());
    if (cluster < 1 || cluster > 16)
        return;
    // The reader counts meters from 1, the arrays from 0. A meter without a speaker type is left
    // out altogether, while type 4 is entered with weight 0.
    for (int b = 1; b <= kMeters; ++b)
        if (miMeterCluster[b - 1] == cluster && miMeterSpeaker[b - 1] != 0)
            reader->SetMeterWeight(b, muSetIndex, SpeakerWeight(miMeterSpeaker[b - 1]));
}

void cLoudnessSet::RestartProgram()
{
    if (cFpgaReader* reader = cFpgaReader::GetInstance())
        reader->RestartProgram(muSetIndex);
}

// Set 0 gets the base topic even for a republication. Set 1 gets it formatted into the caller's
// buffer, which must live until the send is done. Other sets get null, and the callers then
// publish nothing.
const char* cLoudnessSet::Topic(const char* base, bool repub, char* buffer, size_t size) const
{
    if (muSetIndex == 0)
        return base;
    if (muSetIndex != 1)
        return nullptr;
    std::snprintf(buffer, size, repub ? mqnames::kIomxRepubTopicFormat : mqnames::kIomxTopicFormat, base, 1);
    return buffer;
}

void cLoudnessSet::Send(const char* topic, const char* json)
{
    if (topic != nullptr && json != nullptr)
        (void)cStateSink::Current().Publish(topic, json); // nothing to do when the socket is not there yet
}

// Passes on whether the request came from the front panel; SendCommandCode instead reports false,
// for commands the machine issues itself.
void cLoudnessSet::SendCommand(LuCmd_e command)
{
    char topic[128];
    const char* name = Topic(mqnames::kTopicHwmLoudnessCmd, false, topic, sizeof topic);
    if (name != nullptr)
        Send(name, PrepareLuCmdJsonStr(command, IsCmdOriginFromFp(), muSetIndex != 0, muSetIndex));
}

void cLoudnessSet::SendCommandCode(LuCmd_e command)
{
    char topic[128];
    const char* name = Topic(mqnames::kTopicHwmLoudnessCmd, false, topic, sizeof topic);
    if (name != nullptr)
        Send(name, PrepareLuCmdJsonStr(command, false, muSetIndex != 0, muSetIndex));
}

void cLoudnessSet::SendCluster(uint32_t status, bool repub)
{
    char topic[128];
    const char* name = Topic(mqnames::kTopicHwmSetLoudnessCluster, repub, topic, sizeof topic);
    // The cluster document carries the status code in the parameter typed as a command, hence the
    // cast.
    if (name != nullptr)
        Send(name, PrepareLuClusterJsonStr(static_cast<LuCmd_e>(status), muSetIndex != 0, muSetIndex));
}

void cLoudnessSet::SendConfiguration(bool repub)
{
    char topic[128];
    const char* name = Topic(mqnames::kTopicHwmSetLoudnessConfiguration, repub, topic, sizeof topic);
    if (name != nullptr)
        Send(name, PrepareLuConfJsonStr());
}

// Without lock the block still goes out, with power and peak 0, and the count still advances.
void cLoudnessSet::PublishDspData()
{
    if (muSetIndex > 4)
        return;
    cFpgaReader* reader = cFpgaReader::GetInstance();
    uint64_t power = 0;
    uint16_t peak = 0;
    if (mbLocked && reader != nullptr) {
        power = reader->GetProgramSum(static_cast<int>(muSetIndex));
        // Limited before narrowing: a peak of 70000 becomes 65535, where a bare cast would give
        // 4464.
        peak = static_cast<uint16_t>(std::min<uint32_t>(reader->GetProgramPeak(static_cast<int>(muSetIndex)), 0xFFFFu));
    }
    muDspPower = power;
    muDspPeak = peak;
    ++muDspCount;
    cPubHandler* pub = cPubHandler::GetInstance();
    if (pub == nullptr)
        return;
    if (muSetIndex == 0)
        (void)pub->SendLoudnessData(power, peak, msDspTopic); // no socket yet: the block is dropped
    else
        (void)pub->SendProbeLoudnessData(static_cast<int>(muSetIndex) - 1, power, peak, msDspTopic);
}

// Takes the pending command if the present state allows it. A command that is taken, or that has
// no effect in this state, is cleared; one that must wait stays for the next step.
void cLoudnessSet::ProcessCommand()
{
    const LuCmd_e command = GetLuCmd();
    if (muState >= kEnterError || command == LU_CMD_NONE)
        return;
    // Until the system status is good only the print command is answered; the others stay pending.
    if (muState <= kWaitingForSysOk) {
        if (command == LU_CMD_PRINT) {
            LogTransition(muState, muState, command, true);
            SetLuCmd(LU_CMD_NONE);
        }
        return;
    }
    bool clear = true;
    switch (command) {
    case LU_CMD_PROCESS_LUCONF:
        SendConfiguration(false);
        SendCommandCode(LU_CMD_START);
        muState = kProcessing;
        break;
    case LU_CMD_WAIT4CONF: muState = kWaitForValidConf; break;
    // Step runs straight after this, so the programme is applied within the same call to Process.
    case LU_CMD_PROCESS_PROGRAM: muState = kProcessConf; break;
    case LU_CMD_START:
        // Accepted only once a programme has reached stopped, paused or processing; in an earlier
        // state the command is dropped.
        if (InStates(muState, kStopped, kProcessing)) {
            muState = kProcessing;
            SendCommand(LU_CMD_START);
        }
        break;
    case LU_CMD_PLAY:
        if (muState == kPaused) {
            SendCommand(LU_CMD_PLAY);
            muState = kProcessing;
        } else if (muState == kProcessing) {
            SendCommand(LU_CMD_PLAY);
        } else if (muState == kStopped) {
            // Leaving the stopped state is announced as a start, since there is no paused
            // programme to continue.
            muState = kProcessing;
            SendCommandCode(LU_CMD_START);
        } else {
            clear = false; // waits for a state that can take it
        }
        break;
    case LU_CMD_PAUSE:
        if (muState == kPaused || muState == kProcessing) {
            SendCommand(LU_CMD_PAUSE);
            muState = kPaused;
        } else if (muState == kStopped) {
            // A stopped set cannot pause; it repeats the stop, so the sender learns the real
            // state.
            SendCommandCode(LU_CMD_STOP);
        }
        break;
    case LU_CMD_STOP:
        // Outside start/stop mode the command is cleared without effect and the measurement runs
        // on.
        if (InStates(muState, kStopped, kProcessing) && GetMode() == LOUD_MODE_START_STOP) {
            muState = kStopped;
            SendCommand(LU_CMD_STOP);
        }
        break;
    case LU_CMD_RESET:
        // The measurement restarts in whatever state the set is. In start/stop mode a paused set
        // then also sends a stop and ends stopped, while a processing set keeps running.
        RestartProgram();
        SendCommand(LU_CMD_RESET);
        if (GetMode() == LOUD_MODE_START_STOP && (muState == kStopped || muState == kPaused)) {
            SendCommandCode(LU_CMD_STOP);
            muState = kStopped;
        }
        break;
    case LU_CMD_PRINT: LogTransition(muState, muState, command, true); break;
    default: clear = false; break;
    }
    if (clear)
        SetLuCmd(LU_CMD_NONE);
}

// Does the work of the present state and returns the status code for the cluster document. The
// code belongs to the state the step began in or the one it starts: applying a programme returns 5
// although the state is already waiting for lock.
uint32_t cLoudnessSet::Step(bool publish)
{
    switch (muState) {
    case kInit:
        cLuCmd::Reset();
        Clear();
        muState = kWaitingForSysOk;
        return kStatusNone;
    case kWaitingForSysOk:
        if (cJsonParseSysStatus::GetSysStatus())
            muState = kWaitForValidConf;
        return kStatusNone;
    // Step does not leave this state by itself; a command has to move it on.
    case kWaitForValidConf: mbValid = false; return kStatusNone;
    case kProcessConf:
        // The old measurement is restarted and the new weights set before the cluster and
        // configuration are announced, so the announcement describes what the reader already uses.
        RestartProgram();
        ApplyProgramWeights();
        SendCluster(kStatusConfigured, false);
        SendConfiguration(false);
        SendCommandCode(LU_CMD_RESET);
        mbValid = true;
        mLockTimer.StartWithTimeout(kLockWaitMs);
        muState = kWaitForLock;
        return kStatusConfigured;
    case kWaitForLock:
        // Lock is awaited for a limited time only: a timeout leads to the same start as a lock,
        // and blocks carry zeros until lock arrives.
        if (mLockTimer.IsExpired()) {
            std::printf("LU_STATE_WAIT_FOR_LOCK time out.\n");
        } else if (mbLocked) {
            std::printf("LU_STATE_WAIT_FOR_LOCK got lock.\n");
            mLockTimer.Stop();
        } else {
            return kStatusNone;
        }
        SendCommandCode(LU_CMD_START);
        muState = kProcessing;
        return kStatusRunning;
    // Restarted at each step spent here, not just on entry; the paused state does the same.
    case kStopped: RestartProgram(); return kStatusStopped;
    case kPaused: RestartProgram(); return kStatusPaused;
    case kProcessing:
        if (cFpgaReader* reader = cFpgaReader::GetInstance()) {
            // Must precede PublishDspData, which reads the sum and peak of this programme. The
            // summing goes on even when raw blocks are not wanted.
            reader->SumProgram(static_cast<int>(muSetIndex));
            if (publish && mbValid)
                PublishDspData();
        }
        return kStatusRunning;
    case kNotSupported: muState = kWaitingForSysOk; return kStatusNone;
    default: return kStatusNone;
    }
}

// The command acts before the step, so its new state is worked on in the same call.
void cLoudnessSet::Process(bool publish)
{
    const uint32_t before = muState;
    // Read before ProcessCommand clears it, so the log can name the command behind the transition.
    const LuCmd_e command = GetLuCmd();
    ProcessCommand();
    const uint32_t status = Step(publish);
    if (muState != before)
        LogTransition(before, muState, command, false);
    // Only the probe sets repeat their configuration and cluster; set 0 sends them on a change
    // alone.
    if (muSetIndex == 0)
        return;
    // The count returns to 0 here and is raised below, so the next republication comes
    // kRepublishSteps steps later and the counter never grows without bound.
    if (muRepubCount % kRepublishSteps == 0) {
        muRepubCount = 0;
        SendConfiguration(true);
        SendCluster(status, true);
    }
    ++muRepubCount;
}

void cLoudnessSet::LogTransition(uint32_t from, uint32_t to, int command, bool details)
{
    const int set = static_cast<int>(muSetIndex);
    // Commands and configurations from outside drive the machine, as often
    // as a peer sends them: each state's entry has a rate gate of its own
    // (LogRate.h, the state's name its kind), so a sequence shows whole and
    // a flood of requests once per state and interval.
    if (from >= 10 || to >= 10) {
        SITE_WARN_LIMITED("Lu Set %d, Unknown state in Loudness state machine: %d or %d\\n", set, int(from), int(to));
    } else if (details) {
        // The gate tells kinds apart by the name's pointer; StateName returns the same literal for
        // a state each time.
        SITE_LOG_GATED(StateName(to), MsgLevel_Warn, Warn, "Lu Set %d, %s -> %s cmd %d Valid %d  Locked %d.\\n", set,
                       StateName(from), StateName(to), command, int(mbValid), int(mbLocked));
        SITE_WARN_LIMITED("Lu Set %d, Mode %d, DfltClustNo %d/%d  WinType %d/%d WinLraTime %d.\\n", set,
                          int(GetMode()), int(GetDefaultClusterId()), int(GetClusterId()), int(GetLoudnessWindow()),
                          int(GetLoudnessWindowTime()), int(GetLraWindow()));
    } else {
        SITE_LOG_GATED(StateName(to), MsgLevel_Warn, Warn, "Lu Set %d, %s -> %s cmd %d Valid %d  Locked %d\\n", set,
                       StateName(from), StateName(to), command, int(mbValid), int(mbLocked));
    }
    // Runs for each transition and print command, even when the rate gate held the log line back.
    if (cFpgaReader* reader = cFpgaReader::GetInstance())
        reader->PrintState();
}

} // namespace rackd
