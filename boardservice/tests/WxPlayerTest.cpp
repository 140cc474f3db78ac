// The player's two machines on the simulated board: golden transition
// traces (the Debug lines the machines log, one per step that changed the
// state) for a recall with the clock locked, a recall that waits for the
// lock, the lock lost and found during playback, the system status lost, a
// mute request during the lock wait, and an unknown hardware revision; and
// tables of the crosspoint slots, the MADI input, the video blank bit,
// the unit status without a lock, and the SDI output's audio multiplexer
// through a recall and the routing passes after it, per multiplexer type.
//
// The expected traces follow the machines' transition tables: a preset
// waits for the system, then for the clock to lock to its source, applies
// its crosspoints and routing, then unmutes and watches the lock.

#include "DispatcherFixture.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMatrix.h"
#include "JsonParseSysStatus.h"
#include "SysAudioClock.h"
#include "WxPlayerTestAccess.h"
#include "boardservice/WxPlayerStates.h"
#include "testsupport/LogCapture.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using rackd::cWxPlayer;

namespace {

using WX = rackd::WxPlayerTestAccess;

// MADI on BNC cage 1 of slot 0: locked while the logic's MADI lock bit is set.
const char* kMadiClock = R"("Type":"MADI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Pair":1)";

constexpr uint32_t kMapLcdControl = 48;
constexpr uint32_t kVideoBlankBit = 1u << 4;
constexpr uint32_t kMadiOpticalBit = 1u << 11;

class WxPlayerTest : public cDispatcherFixture
{
protected:
    void SetUp() override
    {
        cDispatcherFixture::SetUp();
        if (HasFatalFailure())
            return;
        cJsonParseSysStatus::SetSysStatusTo(true);
        ASSERT_NE(rackd::cPubHandler::GetInstance(), nullptr);
        rackd::cPubHandler::GetInstance()->SetSlot(0);
        mpClock = cSysAudioClock::GetInstance();
        ASSERT_NE(mpClock, nullptr);
        mpClock->SetSlot(0);
        mpPlayer = cWxPlayer::GetInstance();
        ASSERT_NE(mpPlayer, nullptr);
        cWxPlayer::SetLogLevel(MsgLevel_Debug);
        Logger::GetInstance()->SetLogLevel(MsgLevel_Debug); // the transition lines are Debug records
        mpPlayer->InitHwRevision();
        mpXp = cFpgaCrossPointSwitch::GetInstance();
        ASSERT_NE(mpXp, nullptr);
    }
    void TearDown() override
    {
        cWxPlayer::SetLogLevel(MsgLevel_Warn); // a class setting, not in the registry
        cDispatcherFixture::TearDown();
    }

    void Step() { StepReactor(mpPlayer, mpClock); }
    // Steps until the preset machine is in state (at most n steps).
    bool StepUntil(int state, int n = 60)
    {
        for (int i = 0; i < n; ++i) {
            if (mpPlayer->GetPresetState() == state)
                return true;
            Step();
        }
        return mpPlayer->GetPresetState() == state;
    }
    void Recall(int count, const std::string& extra = "")
    {
        ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(count, kMadiClock, extra)), 0);
    }
    void MadiLock(bool on) { Input({"lock-madi", on ? "1" : "0"}); }

    // The log's lines holding marker, each read from the marker on by parse
    // (false: the line is malformed, a test failure).
    template <typename Parse>
    static std::vector<std::string> Transitions(testsupport::cLogCapture& log, const char* marker, Parse parse)
    {
        std::vector<std::string> out;
        for (const std::string& m : log.Messages()) {
            const size_t at = m.find(marker);
            if (at == std::string::npos)
                continue;
            std::string entry;
            if (!parse(m.c_str() + at, entry)) {
                ADD_FAILURE() << "malformed transition line: " << m;
                continue;
            }
            out.push_back(entry);
        }
        return out;
    }

    // The preset machine's transitions in the log: "FROM -> TO count N lock L".
    static std::vector<std::string> PresetTrace(testsupport::cLogCapture& log)
    {
        return Transitions(log, "WXPLAY::Preset ", [](const char* line, std::string& entry) {
            char from[48] = {}, to[48] = {};
            int count = 0, ok = 0, decoder = 0, newMsg = 0, lock = 0;
            if (std::sscanf(line,
                            "WXPLAY::Preset %47s -> %47s Preset counts %d Sys Okay %d, Dolby decoder %d, IsNewMsg %d "
                            "Is Lock %d/",
                            from, to, &count, &ok, &decoder, &newMsg, &lock) != 7)
                return false;
            entry = std::string(from) + " -> " + to + " count " + std::to_string(count) + " lock " +
                    std::to_string(lock);
            return true;
        });
    }

    // The input-matrix machine's transitions: "MASK FROM -> TO count N".
    static std::vector<std::string> IoMatrixTrace(testsupport::cLogCapture& log)
    {
        return Transitions(log, "WXPLAY::IOMX(", [](const char* line, std::string& entry) {
            char from[48] = {}, to[48] = {};
            unsigned mask = 0;
            int count = 0;
            if (std::sscanf(line, "WXPLAY::IOMX(0x%x)  %47s -> %47s IOMX counts %d Sys Okay", &mask, from, to,
                            &count) != 4)
                return false;
            entry = std::to_string(mask) + " " + from + " -> " + to + " count " + std::to_string(count);
            return true;
        });
    }

    cWxPlayer* mpPlayer = nullptr;
    cSysAudioClock* mpClock = nullptr;
    cFpgaCrossPointSwitch* mpXp = nullptr;
};

using Trace = std::vector<std::string>;

TEST_F(WxPlayerTest, RecallWithTheClockLockedRunsToMonitoring)
{
    MadiLock(true);
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    Step(); // no preset yet: the machine waits for one
    Recall(1);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    EXPECT_EQ(PresetTrace(log), (Trace{
                                    "WX_PS_UNKNOWN -> WX_PS_WAIT_FOR_PRESET_RECALL count -1 lock 0",
                                    "WX_PS_WAIT_FOR_PRESET_RECALL -> WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED count 1 lock 0",
                                    "WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED -> WX_PS_PROCESS_SDI_INDEXES count 1 lock 1",
                                    "WX_PS_PROCESS_SDI_INDEXES -> WX_PS_SET_MUTE_UNMUTE count 1 lock 1",
                                    "WX_PS_SET_MUTE_UNMUTE -> WX_PS_MONITOR_CLOCK count 1 lock 1",
                                }));
    EXPECT_TRUE(mpPlayer->IsClockLocked());
    EXPECT_EQ(mpPlayer->GetPresetCount(), 1);
    EXPECT_FALSE(mpRequests->mbNewPreset) << "the recall was taken";
}

TEST_F(WxPlayerTest, RecallWaitsForTheLockThenLossAndRecoveryGoThroughTheLockWait)
{
    MadiLock(false);
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    Recall(4);
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_EQ(mpPlayer->GetPresetState(), rackd::WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED) << "no lock, no routing";
    MadiLock(true);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    MadiLock(false);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_WAIT_FOR_LOCK));
    EXPECT_FALSE(mpPlayer->IsClockLocked());
    MadiLock(true);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    EXPECT_EQ(PresetTrace(log), (Trace{
                                    "WX_PS_UNKNOWN -> WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED count 4 lock 0",
                                    "WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED -> WX_PS_PROCESS_SDI_INDEXES count 4 lock 1",
                                    "WX_PS_PROCESS_SDI_INDEXES -> WX_PS_SET_MUTE_UNMUTE count 4 lock 1",
                                    "WX_PS_SET_MUTE_UNMUTE -> WX_PS_MONITOR_CLOCK count 4 lock 1",
                                    "WX_PS_MONITOR_CLOCK -> WX_PS_WAIT_FOR_LOCK count 4 lock 0",
                                    "WX_PS_WAIT_FOR_LOCK -> WX_PS_SET_MUTE_UNMUTE count 4 lock 1",
                                    "WX_PS_SET_MUTE_UNMUTE -> WX_PS_MONITOR_CLOCK count 4 lock 1",
                                }));
}

TEST_F(WxPlayerTest, SystemStatusLostWhileMonitoringWaitsAndAppliesThePresetAgain)
{
    MadiLock(true);
    Recall(2);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    cJsonParseSysStatus::SetSysStatusTo(false);
    Step();
    Step();
    EXPECT_EQ(mpPlayer->GetPresetState(), rackd::WX_PS_WAIT_FOR_SYS_OK);
    cJsonParseSysStatus::SetSysStatusTo(true);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    EXPECT_EQ(PresetTrace(log), (Trace{
                                    "WX_PS_MONITOR_CLOCK -> WX_PS_WAIT_FOR_SYS_OK count 2 lock 1",
                                    "WX_PS_WAIT_FOR_SYS_OK -> WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED count 2 lock 0",
                                    "WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED -> WX_PS_PROCESS_SDI_INDEXES count 2 lock 1",
                                    "WX_PS_PROCESS_SDI_INDEXES -> WX_PS_SET_MUTE_UNMUTE count 2 lock 1",
                                    "WX_PS_SET_MUTE_UNMUTE -> WX_PS_MONITOR_CLOCK count 2 lock 1",
                                }));
}

TEST_F(WxPlayerTest, MuteRequestDuringTheLockWaitIsAppliedOnlyAfterTheLock)
{
    MadiLock(false);
    Recall(3);
    Step();
    ASSERT_EQ(mpPlayer->GetPresetState(), rackd::WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED);
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    mpRequests->mbMuteRequest = true; // as "FpReqMuteSettings" leaves it
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_TRUE(mpRequests->mbMuteRequest) << "deferred while the clock is not locked";
    MadiLock(true);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_SET_MUTE_UNMUTE));
    EXPECT_TRUE(mpRequests->mbMuteRequest) << "not before the routing is done";
    Step();
    EXPECT_FALSE(mpRequests->mbMuteRequest) << "applied once the preset is unmuted";
    Step();
    // A later request while monitoring goes through the mute command.
    mpRequests->mbMuteRequest = true;
    Step();
    Step();
    EXPECT_FALSE(mpRequests->mbMuteRequest);
    EXPECT_EQ(PresetTrace(log), (Trace{
                                    "WX_PS_WAIT_FOR_SYS_CLOCK_PROCESSED -> WX_PS_PROCESS_SDI_INDEXES count 3 lock 1",
                                    "WX_PS_PROCESS_SDI_INDEXES -> WX_PS_SET_MUTE_UNMUTE count 3 lock 1",
                                    // the mute command ran inside this step (continued)
                                    "WX_PS_SET_MUTE_UNMUTE -> WX_PS_MONITOR_CLOCK count 3 lock 1",
                                    // the later request: monitoring -> mute command -> unmute ->
                                    // monitoring within one step, no transition left to log
                                }));
    EXPECT_EQ(mpPlayer->GetPresetState(), rackd::WX_PS_MONITOR_CLOCK);
}

TEST_F(WxPlayerTest, NewPresetWhileMonitoringRestartsAtTheRecallAndDropsPendingRequests)
{
    MadiLock(true);
    Recall(5);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    Recall(6);
    mpRequests->mbSpeakerAssign = true; // the dispatcher ignores these while a preset waits; set one anyway
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    Step();
    EXPECT_FALSE(mpRequests->mbSpeakerAssign);
    EXPECT_EQ(mpPlayer->GetPresetCount(), 6);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    const Trace trace = PresetTrace(log);
    ASSERT_FALSE(trace.empty());
    // The clock still serves the same source: the routing follows in the
    // next step, while the clock takes the preset's request again (it is
    // not locked to it for that while), so the outputs stay muted until the
    // lock is confirmed.
    EXPECT_EQ(trace, (Trace{
                         "WX_PS_MONITOR_CLOCK -> WX_PS_PROCESS_SDI_INDEXES count 6 lock 1",
                         "WX_PS_PROCESS_SDI_INDEXES -> WX_PS_WAIT_FOR_LOCK count 6 lock 1",
                         "WX_PS_WAIT_FOR_LOCK -> WX_PS_SET_MUTE_UNMUTE count 6 lock 1",
                         "WX_PS_SET_MUTE_UNMUTE -> WX_PS_MONITOR_CLOCK count 6 lock 1",
                     }));
}

TEST_F(WxPlayerTest, InputMatrixRunsToMonitoringAndRepublishesItsDolbyDetection)
{
    MadiLock(true);
    Recall(1);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    (void)Published("IOMXHwmDolbyDetectionStatus_1");
    ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", Preset(7, kMadiClock)), 0); // the same clock
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(mpPlayer->GetIoMatrixState(), rackd::MX_PS_MONITOR_CLOCK);
    EXPECT_EQ(mpPlayer->GetIomxCount(), 7);
    // The matrix's meters are SDI on BNC cage 1: crosspoint 0 for the matrix too.
    EXPECT_EQ(mpPlayer->GetIomxSdiMask(), 0x1u);
    EXPECT_EQ(IoMatrixTrace(log), (Trace{
                                      // the clock already serves the preset's source
                                      "1 MX_PS_WAIT_FOR_NEW_IO_MATRIX -> MX_PS_PROCESS_SDI_INDEXES count 7",
                                      // the probe's bit is taken once its meters are assigned
                                      "0 MX_PS_PROCESS_SDI_INDEXES -> MX_PS_MONITOR_CLOCK count 7",
                                  }));
    std::vector<std::string> sent;
    for (const auto& [topic, json] : mpSink->Take())
        if (topic.rfind("IOMXHwmDolbyDetectionStatus", 0) == 0)
            sent.push_back(topic);
    EXPECT_EQ(sent, std::vector<std::string>{"IOMXHwmDolbyDetectionStatus_1"}) << "forced once at the recall";
    // Nothing changes: the detection goes out again every 5 s on its own topic.
    for (int i = 0; i < 51; ++i)
        Step();
    sent.clear();
    for (const auto& [topic, json] : mpSink->Take())
        if (topic.rfind("IOMXHwmDolbyDetectionStatus", 0) == 0)
            sent.push_back(topic);
    EXPECT_EQ(sent, std::vector<std::string>{"IOMXHwmDolbyDetectionStatus_Repub_1"});
    // A lost lock sends the matrix back to the lock wait.
    MadiLock(false);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_WAIT_FOR_LOCK));
    EXPECT_EQ(mpPlayer->GetIoMatrixState(), rackd::MX_PS_WAIT_FOR_LOCK);
}

TEST_F(WxPlayerTest, SfpCageOfTheClockOrTheVideoIsRemembered)
{
    const char* sfpVideo = R"("VideoSource":{"Type":"SDI","ConnectorType":"SFP","Cage":3,"Slot":0,"InputNo":1})";
    const struct {
        const char* clock;
        const char* video;
        int cage;
    } rows[] = {
        {kMadiClock, sfpVideo, 3},
        {R"("Type":"SDI","ConnectorType":"SFP","Cage":2,"Slot":0,"InputNo":1,"Pair":1)", sfpVideo, 2},
        {kMadiClock, R"("VideoSource":{"Type":"SDI","ConnectorType":"SFP","Cage":1,"Slot":0,"InputNo":1})", 0},
        {kMadiClock, R"("VideoSource":{"Type":"SDI","ConnectorType":"BNC","Cage":3,"Slot":0,"InputNo":1})", 0},
    };
    int count = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.clock) + " / " + row.video);
        ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(++count, row.clock, row.video)), 0);
        WX::SelectSfpSlot(*mpPlayer);
        EXPECT_EQ(mpPlayer->GetClockSfpCage(), row.cage);
    }
}

TEST_F(WxPlayerTest, UnknownHardwareRevisionIsLoggedAndLeftUnset)
{
    const struct {
        const char* revision;
        int stored;
        const char* error; // null: none
    } rows[] = {{"3", -1, "Unknown HW Revision 3"}, {"2", 2, nullptr}, {"0", 0, nullptr}, {"1", 1, nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.revision);
        HwRevision() = -1;
        Input({"revision", row.revision});
        testsupport::cLogCapture log;
        ASSERT_TRUE(log.Ok()) << log.Error();
        mpPlayer->InitHwRevision();
        EXPECT_EQ(HwRevision(), row.stored);
        EXPECT_EQ(log.Count(std::string("HW Revision ") + row.revision), row.error != nullptr ? 2u : 1u);
        if (row.error != nullptr) {
            EXPECT_EQ(log.Count(row.error), 1u);
        }
        EXPECT_NE(Reg(kMapLcdControl) & kVideoBlankBit, 0u) << "video blanked at start";
    }
}

// --- crosspoints ---

// Revision 1: the BNC inputs of cages 1 and 2 and the SFP input of cage 1
// are selectable; the video takes the primary slot, SDI meters the
// secondary; a slot no pass used is freed one pass later.
TEST_F(WxPlayerTest, RevisionOneSlotsFollowTheVideoAndTheMeters)
{
    ASSERT_EQ(HwRevision(), 1);
    const int bnc1 = mpXp->GetXpIndexRev1(0, SIOCT_BNC, 1, 1);
    const int bnc2 = mpXp->GetXpIndexRev1(0, SIOCT_BNC, 2, 1);
    ASSERT_NE(bnc1, -1);
    ASSERT_NE(bnc2, -1);
    // Video on BNC cage 2; every meter on BNC cage 1 (the fixture's preset).
    Recall(1, R"("VideoSource":{"Type":"SDI","ConnectorType":"BNC","Cage":2,"Slot":0,"InputNo":1})");
    mpRequests->mbNewPreset = false;

    WX::ProcessPresetSdiIndexes(*mpPlayer);
    EXPECT_EQ(mpXp->GetPrimary(), bnc2) << "video primary";
    EXPECT_EQ(mpXp->GetSecondary(), bnc1) << "SDI meters secondary";
    EXPECT_EQ(mpPlayer->GetVideoIndex(), 0);
    EXPECT_EQ(mpPlayer->GetSdiIndex(), 0);
    EXPECT_EQ(mpPlayer->GetUsedSdiMask(), 0x3u);

    // Next preset: no SDI meter any more. The secondary is still held for
    // one pass, then freed.
    std::string text = Preset(2, kMadiClock, R"("VideoSource":{"Type":"SDI","ConnectorType":"BNC","Cage":2,"Slot":0,"InputNo":1})");
    for (size_t at = text.find("\"SDI\"}"); at != std::string::npos; at = text.find("\"SDI\"}", at))
        text.replace(at, 6, "\"AES\"}");
    ASSERT_EQ(Dispatch("AppPresetConfiguration", text), 0);
    WX::ProcessPresetSdiIndexes(*mpPlayer);
    EXPECT_EQ(mpXp->GetSecondary(), bnc1) << "held one pass after its last user";
    EXPECT_EQ(mpPlayer->GetUsedSdiMask(), 0x1u);
    WX::ProcessPresetSdiIndexes(*mpPlayer);
    EXPECT_EQ(mpXp->GetSecondary(), -1) << "freed the pass after";
    EXPECT_EQ(mpXp->GetPrimary(), bnc2) << "the video keeps its slot";
    EXPECT_EQ(mpPlayer->GetUsedSdiMask(), 0x1u);
}

TEST_F(WxPlayerTest, RevisionOneVideoTakesThePrimaryFromAnotherInput)
{
    const int bnc1 = mpXp->GetXpIndexRev1(0, SIOCT_BNC, 1, 1);
    const int bnc2 = mpXp->GetXpIndexRev1(0, SIOCT_BNC, 2, 1);
    ASSERT_EQ(mpXp->SetPrimary(0, SIOCT_BNC, 1, 1), 0);
    Recall(1, R"("VideoSource":{"Type":"SDI","ConnectorType":"BNC","Cage":2,"Slot":0,"InputNo":1})");
    WX::ConfigureVideoInput(*mpPlayer);
    EXPECT_EQ(mpXp->GetPrimary(), bnc2);
    EXPECT_NE(mpXp->GetSecondary(), bnc2);
    EXPECT_EQ(mpPlayer->GetVideoIndex(), 0);
    (void)bnc1;
    // An input that is already the secondary keeps index 1.
    ASSERT_EQ(mpXp->SetSecondary(0, SIOCT_BNC, 1, 1), 0);
    Recall(2, R"("VideoSource":{"Type":"SDI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1})");
    WX::ConfigureVideoInput(*mpPlayer);
    EXPECT_EQ(mpPlayer->GetVideoIndex(), 1);
    EXPECT_EQ(mpXp->GetPrimary(), bnc2);
}

// At start-up the preset's SDI clock is requested before the clock serves
// any source: the video input (the meters' BNC 1, no video source named)
// takes the primary slot, and nothing is logged Critical: a clock that
// serves nothing yet has no crosspoint, it is no invalid input.
TEST_F(WxPlayerTest, RevisionOneVideoBeforeTheClockServesASourceTakesThePrimaryQuietly)
{
    ASSERT_EQ(HwRevision(), 1);
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    ASSERT_EQ(Dispatch("AppPresetConfiguration",
                       Preset(1, R"("Type":"SDI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Pair":1)")),
              0);
    ASSERT_EQ(mpClock->GetServed().connectorType, SIOCT_NONE) << "the clock serves nothing yet";
    WX::ConfigureVideoInput(*mpPlayer);
    EXPECT_EQ(mpXp->GetPrimary(), mpXp->GetXpIndexRev1(0, SIOCT_BNC, 1, 1));
    EXPECT_EQ(mpPlayer->GetVideoIndex(), 0);
    for (const testsupport::SinkRecord& r : log.Records())
        EXPECT_LT(r.level, 50) << r.message;
}

TEST_F(WxPlayerTest, FixedRevisionsMapInputsWithoutSlots)
{
    // Revisions 0 and 2: BNC cages 1, 2, 3 -> 0, 1, 3; SFP cage 1 -> 2.
    for (const char* revision : {"0", "2"}) {
        SCOPED_TRACE(revision);
        Input({"revision", revision});
        mpPlayer->InitHwRevision();
        Recall(1, R"("VideoSource":{"Type":"SDI","ConnectorType":"SFP","Cage":1,"Slot":0,"InputNo":1})");
        WX::ProcessPresetSdiIndexes(*mpPlayer);
        EXPECT_EQ(mpPlayer->GetVideoIndex(), 2);
        EXPECT_EQ(mpPlayer->GetPresetSdiMask(), (1u << 2) | (1u << 0)) << "video on 2, the meters' BNC cage 1 on 0";
        EXPECT_EQ(mpXp->GetPrimary(), -1);
        EXPECT_EQ(mpXp->GetSecondary(), -1);
    }
}

TEST_F(WxPlayerTest, FirstLockedInputBecomesTheVideoWhenThePresetHasNone)
{
    Input({"revision", "0"});
    mpPlayer->InitHwRevision();
    // The preset's meters are AES and it has no video; the input matrix's
    // meters are SDI on BNC cage 2 (crosspoint 1 on revision 0).
    std::string preset = Preset(1, kMadiClock);
    for (size_t at = preset.find("\"SDI\"}"); at != std::string::npos; at = preset.find("\"SDI\"}", at))
        preset.replace(at, 6, "\"AES\"}");
    ASSERT_EQ(Dispatch("AppPresetConfiguration", preset), 0);
    std::string matrix = Preset(1, kMadiClock);
    for (size_t at = matrix.find("\"Cage\":1"); at != std::string::npos; at = matrix.find("\"Cage\":1", at))
        matrix.replace(at, 8, "\"Cage\":2");
    ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", matrix), 0);
    WX::ProcessPresetSdiIndexes(*mpPlayer);
    WX::ProcessIoMatrixSdiIndexes(*mpPlayer);
    ASSERT_EQ(mpPlayer->GetSdiIndex(), -1);
    ASSERT_EQ(mpPlayer->GetUsedSdiMask(), 1u << 1);
    EXPECT_NE(mpPlayer->GetAesMask(), 0u) << "the AES pairs are watched";

    mpPlayer->UpdateInputLock();
    EXPECT_EQ(mpPlayer->GetSdiIndex(), -1) << "nothing locked yet";
    Input({"lock-sdi", "1", "1"});
    mpPlayer->UpdateInputLock();
    EXPECT_EQ(mpPlayer->GetSdiIndex(), 1);
    EXPECT_EQ(mpPlayer->GetVideoIndex(), 1);
    EXPECT_EQ(rackd::cSdiSignalHandler::GetInstance()->GetRequestedInput(), 1);
    EXPECT_EQ((Reg(kMapLcdControl) >> 18) & 3u, 1u) << "SDI output source";
}

TEST_F(WxPlayerTest, OpticalOnlyMadiOfTheInputMatrixSelectsTheOpticalInput)
{
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    ASSERT_NE(matrix, nullptr);
    // A preset without MADI meters on an internal clock, then an input
    // matrix whose only MADI meters are optical.
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(1, R"("Type":"Internal")")), 0);
    std::string iomx = Preset(1, "");
    for (size_t at = iomx.find("\"BNC\""); at != std::string::npos; at = iomx.find("\"BNC\"", at))
        iomx.replace(at, 5, "\"Optical\"");
    for (size_t at = iomx.find("\"SDI\"}"); at != std::string::npos; at = iomx.find("\"SDI\"}", at))
        iomx.replace(at, 6, "\"MADI\"}");
    ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", iomx), 0);
    Mark();
    WX::ProcessIoMatrixSdiIndexes(*mpPlayer);
    EXPECT_EQ(mpPlayer->GetIomxMadiConnector(), 3);
    EXPECT_EQ(matrix->muFlag, 1u);
    EXPECT_NE(Reg(kMapLcdControl) & kMadiOpticalBit, 0u) << "MADI select bit set: optical";
    // Coaxial meters select the coaxial input.
    std::string coax = Preset(2, "");
    for (size_t at = coax.find("\"SDI\"}"); at != std::string::npos; at = coax.find("\"SDI\"}", at))
        coax.replace(at, 6, "\"MADI\"}");
    ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", coax), 0);
    WX::ProcessIoMatrixSdiIndexes(*mpPlayer);
    EXPECT_EQ(mpPlayer->GetIomxMadiConnector(), 1);
    EXPECT_EQ(matrix->muFlag, 0u);
    EXPECT_EQ(Reg(kMapLcdControl) & kMadiOpticalBit, 0u) << "coaxial";
}

// --- video blank and unit status ---

TEST_F(WxPlayerTest, VideoIsShownOnlyLockedOnAVideoSourceTheFrontPanelShows)
{
    const struct {
        const char* type;
        bool locked;
        const char* showVideo; // "FpSwitchVideo" member, null: none sent
        bool blank;
    } rows[] = {
        {"SDI", true, "true", false},  {"SDI", true, "false", true}, {"SDI", true, nullptr, true},
        {"SDI", false, "true", true},  {"ASI", true, "true", false}, {"VoIP.MPEG", true, "true", false},
        {"MADI", true, "true", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.type) + (row.locked ? " locked " : " unlocked ") +
                     (row.showVideo != nullptr ? row.showVideo : "-"));
        mpRequests->mUserMutes.mbHideVideo = true; // the request starts off
        if (row.showVideo != nullptr) {
            ASSERT_EQ(Dispatch("FpSwitchVideo", std::string("{\"ShowVideo\":") + row.showVideo + "}"), 0);
        }
        Recall(1, std::string(R"("VideoSource":{"Type":")") + row.type +
                      R"(","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1})");
        WX::SetClockLocked(*mpPlayer, row.locked);
        WX::UpdateVideoBlank(*mpPlayer);
        EXPECT_EQ((Reg(kMapLcdControl) & kVideoBlankBit) != 0, row.blank);
    }
}

TEST_F(WxPlayerTest, ClockLostForcesTheStatusWordToZeroAndTheTextsToUnlocked)
{
    Recall(9, R"("VideoSource":{"Type":"SDI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1})");
    WX::ConfigureVideoInput(*mpPlayer);
    ASSERT_EQ(mpPlayer->GetSdiIndex(), 0);
    // A locked 1080-line signal on crosspoint 0 (bit 9: locked), read by
    // the SDI signal handler's 10 ms steps.
    constexpr uint32_t kWord = 0x00000209u;
    Input({"sdi-status", "0", std::to_string(kWord)});
    Input({"lock-sdi", "0", "1"});
    rackd::cSdiSignalHandler* sdi = rackd::cSdiSignalHandler::GetInstance();
    ASSERT_NE(sdi, nullptr);
    sdi->RequestInput(0);
    for (int i = 0; i < 300 && !(sdi->IsLastReadOk() && sdi->GetLastWord() == kWord); ++i) {
        sdi->Process();
        mClock.Advance(10000000u);
    }
    ASSERT_TRUE(sdi->IsLastReadOk());
    ASSERT_EQ(sdi->GetLastWord(), kWord);

    auto publish = [&](bool locked) {
        (void)Published("HwmSignalStatus");
        WX::SetClockLocked(*mpPlayer, locked);
        WX::PublishSignalAndDolbyStatus(*mpPlayer, true);
        const std::vector<std::string> docs = Published("HwmSignalStatus");
        rapidjson::Document d;
        if (docs.size() != 1) {
            ADD_FAILURE() << docs.size() << " documents";
            return d;
        }
        d.Parse(docs[0].c_str());
        EXPECT_FALSE(d.HasParseError()) << docs[0];
        return d;
    };
    rapidjson::Document locked = publish(true);
    ASSERT_TRUE(locked.IsObject());
    EXPECT_EQ(locked["EncodedStatus"].GetUint(), kWord);
    EXPECT_EQ(locked["ClkSrcLockStatus"].GetUint(), 1u);
    EXPECT_STRNE(locked["SignalStatusStr"].GetString(), "Signal Unlocked");
    EXPECT_TRUE(locked["IsVideoEnabled"].GetBool());

    rapidjson::Document lost = publish(false);
    ASSERT_TRUE(lost.IsObject());
    EXPECT_EQ(lost["EncodedStatus"].GetUint(), 0u);
    EXPECT_EQ(lost["VidEncodedStatus"].GetUint(), 0u);
    EXPECT_EQ(lost["ClkSrcLockStatus"].GetUint(), 0u);
    EXPECT_STREQ(lost["SignalStatusStr"].GetString(), "Signal Unlocked");
    EXPECT_STREQ(lost["VidSignalStatusStr"].GetString(), "Signal Unlocked");
    EXPECT_FALSE(lost["IsVideoEnabled"].GetBool());
    EXPECT_EQ(lost["PresetCount"].GetInt(), -1) << "no recall applied by the machine yet";
    // Nothing changed: nothing sent again.
    WX::PublishSignalAndDolbyStatus(*mpPlayer, false);
    EXPECT_TRUE(Published("HwmSignalStatus").empty());
}

// --- SDI output audio ---

// The preset's SDI output audio type ("SDIOut") and what the logic's SDI
// audio multiplexer (MAP 38) takes for it: type 1 0xB, type 2 0x3, none 0.
struct MuxRow_t {
    const char* name;
    int type;
    uint32_t value;
};

class WxPlayerSdiMuxTest : public WxPlayerTest, public ::testing::WithParamInterface<MuxRow_t>
{
protected:
    static constexpr uint32_t kMapSdiAudioMux = 38;
    static constexpr uint64_t kMuxSettleNs = 100000; // the multiplexer leaves reset before it takes a type

    // The multiplexer writes since the last Mark, with their times.
    std::vector<RegAccess_t> MuxWrites()
    {
        std::vector<RegAccess_t> out;
        for (const RegAccess_t& w : Writes())
            if (w.map == kMapSdiAudioMux)
                out.push_back(w);
        return out;
    }

    // One pass of the multiplexer: a reset, then (for a type) the type at
    // least 100 us later.
    std::vector<uint32_t> Passes(size_t n) const
    {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < n; ++i) {
            out.push_back(0);
            if (GetParam().value != 0)
                out.push_back(GetParam().value);
        }
        return out;
    }

    // The writes since the last Mark are whole passes (at least one) that
    // leave the preset's type in the logic.
    void ExpectPasses(const char* what, size_t exactly = 0)
    {
        SCOPED_TRACE(what);
        const std::vector<RegAccess_t> writes = MuxWrites();
        std::vector<uint32_t> values;
        for (const RegAccess_t& w : writes)
            values.push_back(w.value);
        const size_t perPass = GetParam().value != 0 ? 2 : 1;
        const size_t n = exactly != 0 ? exactly : std::max<size_t>(1, values.size() / perPass);
        EXPECT_EQ(values, Passes(n));
        for (size_t i = 1; i < writes.size(); ++i) {
            if (writes[i].value != 0) {
                EXPECT_GE(writes[i].timeNs - writes[i - 1].timeNs, kMuxSettleNs) << "write " << i;
            }
        }
        EXPECT_EQ(Reg(kMapSdiAudioMux) & 0xFu, GetParam().value);
    }
};

// A recall sets the type in its post-recall step and again after the
// routing; each later routing pass (a mute request, an input matrix, a Dolby
// word on the decoder's zoom source) resets the multiplexer and must write
// the preset's type again.
TEST_P(WxPlayerSdiMuxTest, SdiOutputAudioFollowsThePresetAfterEveryRoutingPass)
{
    MadiLock(true);
    const std::string sdiOut = std::string(R"("SDIOut":)") + std::to_string(GetParam().type);
    Mark();
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(1, kMadiClock, sdiOut)), 0);
    ASSERT_EQ(mpRequests->mPreset.GetSDIOut(), GetParam().type);
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    ExpectPasses("recall: after the post-recall step and after the routing", 2);

    Mark();
    mpRequests->mbMuteRequest = true; // as "FpReqMuteSettings" leaves it
    Step();
    ASSERT_FALSE(mpRequests->mbMuteRequest);
    ExpectPasses("mute request");

    Mark();
    ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", Preset(7, kMadiClock)), 0);
    for (int i = 0; i < 3; ++i)
        Step();
    ASSERT_EQ(mpPlayer->GetIoMatrixState(), rackd::MX_PS_MONITOR_CLOCK);
    ExpectPasses("input matrix");

    // Meter 16 on the Dolby decoder, whose input is SDI pair 1 of BNC cage 1:
    // the decoder's source is the zoom source.
    std::string decoder = Preset(2, kMadiClock,
                                 sdiOut + R"(,"DolbyInputSource":{"Type":"SDI","ConnectorType":"BNC","Cage":1,)"
                                          R"("Slot":0,"InputNo":1,"Pair":1})");
    const std::string sdi16 = R"("Channel":16,"ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Type":"SDI")";
    const size_t at = decoder.find(sdi16);
    ASSERT_NE(at, std::string::npos);
    decoder.replace(at, sdi16.size(),
                    R"("Channel":1,"ConnectorType":"DolbyDecoder","Cage":1,"Slot":0,"InputNo":1,"Type":"Dolby")");
    Mark();
    ASSERT_EQ(Dispatch("AppPresetConfiguration", decoder), 0);
    Step(); // leaves monitoring for the recall
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK));
    ASSERT_TRUE(mpPlayer->IsZoomDecoderInput());
    ExpectPasses("recall with the decoder's input", 2);
    // A Dolby word (data type 21) on the zoom source's preamble statistics
    // (either crosspoint slot): the next zoom step routes the preset again.
    Mark();
    SetReg(20, 21);
    SetReg(21, 21);
    for (int i = 0; i < 30; ++i)
        Step();
    ASSERT_EQ(mpPlayer->GetPresetState(), rackd::WX_PS_MONITOR_CLOCK);
    ExpectPasses("zoom on a Dolby word");
}

INSTANTIATE_TEST_SUITE_P(Types, WxPlayerSdiMuxTest,
                         ::testing::Values(MuxRow_t{"None", 0, 0x0}, MuxRow_t{"Type1", 1, 0xB},
                                           MuxRow_t{"Type2", 2, 0x3}),
                         [](const ::testing::TestParamInfo<MuxRow_t>& row) { return std::string(row.param.name); });

} // namespace
