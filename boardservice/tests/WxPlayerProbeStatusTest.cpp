// The probe's SDI status documents ("HwmProbeSDIStatus-1") on the simulated
// board: an input matrix with SDI meters on two inputs and its video on the
// input the analysis option card receives; the documents sent when the
// matrix locks (every metered input, forced), then only for what changed
// while the clock is watched, and again for all on a forced publication.
//
// Expected documents are written out key by key in the hardware-manager
// status document's order; the status words and their texts are those of the
// SDI status word layout (bit 9 locked, bit 8 progressive, bits 10-11/13 the
// receive mode, bits 4-7 the format, bits 0-3 the picture rate).

#include "DispatcherFixture.h"
#include "FpgaMatrix.h"
#include "JsonParseSysStatus.h"
#include "StateSink.h"
#include "SysAudioClock.h"
#include "WxPlayerTestAccess.h"
#include "boardservice/WxPlayerStates.h"

#include <string>
#include <vector>

using rackd::cWxPlayer;

namespace {

using WX = rackd::WxPlayerTestAccess;

const char* kProbeMadiClock = R"("Type":"MADI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Pair":1)";
const std::string kProbeTopic = "HwmProbeSDIStatus-1";

// Status words and the texts their decoding gives.
constexpr uint32_t k3g1080p50 = 0x0B09u; // m = 2, progressive, format 0, rate 9
constexpr uint32_t kHd1080p50 = 0x0309u; // m = 0
constexpr uint32_t kHd1080i5994 = 0x0206u;
constexpr uint32_t kHd1080p25 = 0x0305u;
const char* kText3g1080p50 = "3G/1080p/50.00Hz";
const char* kTextHd1080p50 = "HD/1080p/50.00Hz";
const char* kTextHd1080i5994 = "HD/1080i/59.94Hz";
const char* kTextHd1080p25 = "HD/1080p/25.00Hz";

// What one probe document reports.
struct Probe_t {
    uint32_t word;
    uint32_t videoWord;
    bool locked;
    bool videoEnabled;
    uint32_t meter; // 0: no SDIMeterNo member
    std::string text;
    std::string videoText;
};

class WxPlayerProbeStatusTest : public cDispatcherFixture
{
protected:
    // The board with the given option card; every service object starts
    // afresh on it (the SDI inputs learn which one the card feeds).
    void UseCard(int cardType)
    {
        UseBoard(Board("", cardType));
        (void)cStateSink::Install(mpSink.get());
        Input({"revision", "0"}); // BNC cages 1, 2, 3 on inputs 0, 1, 3
        mpParser = MakeDispatcher();
        ASSERT_NE(mpParser, nullptr);
        mpRequests = rackd::cHwmRequestState::Existing();
        ASSERT_NE(mpRequests, nullptr);
        cJsonParseSysStatus::SetSysStatusTo(true);
        ASSERT_NE(rackd::cPubHandler::GetInstance(), nullptr);
        rackd::cPubHandler::GetInstance()->SetSlot(0);
        mpClock = cSysAudioClock::GetInstance();
        ASSERT_NE(mpClock, nullptr);
        mpClock->SetSlot(0);
        mpPlayer = cWxPlayer::GetInstance();
        ASSERT_NE(mpPlayer, nullptr);
        mpPlayer->InitHwRevision();
    }
    void Step() { StepReactor(mpPlayer, mpClock); }
    // Steps until both machines are in the states given (-1: any).
    bool StepUntil(int presetState, int ioMatrixState, int n = 60)
    {
        auto there = [&] {
            return mpPlayer->GetPresetState() == presetState &&
                   (ioMatrixState == -1 || mpPlayer->GetIoMatrixState() == ioMatrixState);
        };
        for (int i = 0; i < n && !there(); ++i)
            Step();
        return there();
    }

    // Unit preset 1 on the MADI clock, played to the clock watch; then the
    // probe's matrix: meter 1 MADI, meters 2-3 SDI on BNC cage 2 (input 1),
    // meter 4 SDI on BNC cage 3 (input 3), video on BNC cage 3.
    void PlayPresetAndMatrix()
    {
        Input({"lock-madi", "1"});
        ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(1, kProbeMadiClock)), 0);
        ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK, -1));
        (void)mpSink->Take();
        auto meter = [](int n, const char* type, int cage, int channel) {
            return std::string(n > 1 ? "," : "") + "\"" + std::to_string(n) +
                   "\":{\"VolumeDb\":0,\"DelayMs\":0,\"Source\":{\"Channel\":" + std::to_string(channel) +
                   ",\"ConnectorType\":\"BNC\",\"Cage\":" + std::to_string(cage) +
                   ",\"Slot\":0,\"InputNo\":1,\"Type\":\"" + type + "\"}}";
        };
        const std::string matrix =
            "{\"Count\":7,\"Clusters\":[{\"FirstMeter\":1,\"NumberOfMeters\":2,\"MuteOnPresetRecall\":false,"
            "\"Type\":\"Stereo\",\"Name\":\"Main\"}],\"MeterSet\":{" +
            meter(1, "MADI", 1, 1) + meter(2, "SDI", 2, 1) + meter(3, "SDI", 2, 2) + meter(4, "SDI", 3, 1) +
            "},\"SystemClockSource\":{" + kProbeMadiClock +
            "},\"VideoSource\":{\"Type\":\"SDI\",\"ConnectorType\":\"BNC\",\"Cage\":3,\"Slot\":0,\"InputNo\":1}}";
        ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", matrix), 0);
        ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK, rackd::MX_PS_MONITOR_CLOCK));
        ASSERT_EQ(mpPlayer->GetIomxProbeSdiMask(), (1u << 1) | (1u << 3));
    }
    // The clock stays locked: the matrix goes straight to the clock watch,
    // whose first step reports every metered input (the recall forgot them).
    void FirstWatchStep()
    {
        EXPECT_TRUE(Published(kProbeTopic).empty()) << "nothing before the watch";
        Step();
    }

    // The option card's report for input 3 (SFP cage 2 of slot 0).
    void CardStatus(uint32_t word)
    {
        ASSERT_EQ(Dispatch("MXOptSDIStatus",
                           "{\"Slot\":0,\"Cage\":2,\"ConnType\":2,\"Status\":" + std::to_string(word) + "}"),
                  0);
    }

    static std::string B(bool v) { return v ? "true" : "false"; }
    std::string Document(const Probe_t& p)
    {
        const cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
        return "{\"PresetCount\":1,\"Slot\":0,\"Type\":1,\"Status\":0,\"EncodedStatus\":" + std::to_string(p.word) +
               ",\"VidEncodedStatus\":" + std::to_string(p.videoWord) +
               ",\"ClkSrcLockStatus\":" + (p.locked ? "1" : "0") +
               ",\"PresetInputLockStatus\":0,\"PaStatus\":0,\"DolbyChannels\":0,\"ZoomableDolbyChannels\":0,"
               "\"IsVideoEnabled\":" +
               B(p.videoEnabled) + ",\"DolbyAutoMute\":false,\"Request\":0,\"HdrStatus\":0,\"VidHdrStatus\":0," +
               (p.meter != 0 ? "\"SDIMeterNo\":" + std::to_string(p.meter) + "," : "") +
               "\"StreamIndices3210\":" + std::to_string(matrix->StreamIndices3210) +
               ",\"StreamIndices7654\":" + std::to_string(matrix->StreamIndices7654) + ",\"SignalStatusStr\":\"" +
               p.text + "\",\"VidSignalStatusStr\":\"" + p.videoText + "\"}";
    }
    std::vector<std::string> Documents(const std::vector<Probe_t>& probes)
    {
        std::vector<std::string> out;
        for (const Probe_t& p : probes)
            out.push_back(Document(p));
        return out;
    }

    cWxPlayer* mpPlayer = nullptr;
    cSysAudioClock* mpClock = nullptr;
};

TEST_F(WxPlayerProbeStatusTest, AnalysisCardReportsTheMatrixInputsWithItsVideoAndThenOnlyChanges)
{
    UseCard(5);
    if (HasFatalFailure())
        return;
    Input({"lock-sdi", "1", "1"});
    Input({"sdi-status", "1", std::to_string(k3g1080p50)});
    Input({"lock-sdi", "3", "1"});
    // The logic's own word of input 3 is not what counts: the card's is.
    Input({"sdi-status", "3", std::to_string(kHd1080p50)});
    CardStatus(kHd1080i5994);
    PlayPresetAndMatrix();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(mpPlayer->GetIomxSdiIndex(), 3);
    FirstWatchStep();
    // Both metered inputs, each with the matrix's video (input 3).
    EXPECT_EQ(Published(kProbeTopic),
              Documents({{k3g1080p50, kHd1080i5994, true, true, 2, kText3g1080p50, kTextHd1080i5994},
                         {kHd1080i5994, kHd1080i5994, true, true, 4, kTextHd1080i5994, kTextHd1080i5994}}));

    const struct {
        const char* what;
        std::vector<std::vector<std::string>> inputs; // board changes
        long long card;                               // option-card word, -1: none sent, -2: one without Status
        std::vector<Probe_t> sent;
    } rows[] = {
        {"nothing changed", {}, -1, {}},
        {"input 1 changes", {{"sdi-status", "1", std::to_string(kHd1080p50)}}, -1,
         {{kHd1080p50, kHd1080i5994, true, true, 2, kTextHd1080p50, kTextHd1080i5994}}},
        {"the card's video changes: every input again",
         {},
         kHd1080p25,
         {{kHd1080p50, kHd1080p25, true, true, 2, kTextHd1080p50, kTextHd1080p25},
          {kHd1080p25, kHd1080p25, true, true, 4, kTextHd1080p25, kTextHd1080p25}}},
        {"a card message without a word", {}, -2, {}},
        {"input 1 unlocked", {{"lock-sdi", "1", "0"}}, -1,
         {{0, kHd1080p25, false, true, 2, "Signal Unlocked", kTextHd1080p25}}},
        {"the card reports the same word", {}, kHd1080p25, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const auto& args : row.inputs)
            Input(args);
        if (row.card >= 0)
            CardStatus(uint32_t(row.card));
        else if (row.card == -2) {
            (void)Dispatch("MXOptSDIStatus", R"({"Slot":0,"Cage":2,"ConnType":2})");
        }
        Step();
        ASSERT_EQ(mpPlayer->GetIoMatrixState(), rackd::MX_PS_MONITOR_CLOCK);
        EXPECT_EQ(Published(kProbeTopic), Documents(row.sent));
    }

    // Forced: every metered input, unchanged or not.
    WX::PublishProbeSdiStatuses(*mpPlayer, true);
    EXPECT_EQ(Published(kProbeTopic),
              Documents({{0, kHd1080p25, false, true, 2, "Signal Unlocked", kTextHd1080p25},
                         {kHd1080p25, kHd1080p25, true, true, 4, kTextHd1080p25, kTextHd1080p25}}));
    WX::PublishProbeSdiStatuses(*mpPlayer, false);
    EXPECT_TRUE(Published(kProbeTopic).empty());

    // The clock lost and found again: the lock wait reports every input,
    // although none changed meanwhile.
    Input({"lock-madi", "0"});
    ASSERT_TRUE(StepUntil(rackd::WX_PS_WAIT_FOR_LOCK, rackd::MX_PS_WAIT_FOR_LOCK));
    EXPECT_TRUE(Published(kProbeTopic).empty()) << "nothing while the clock is lost";
    Input({"lock-madi", "1"});
    ASSERT_TRUE(StepUntil(rackd::WX_PS_MONITOR_CLOCK, rackd::MX_PS_MONITOR_CLOCK));
    EXPECT_EQ(Published(kProbeTopic),
              Documents({{0, kHd1080p25, false, true, 2, "Signal Unlocked", kTextHd1080p25},
                         {kHd1080p25, kHd1080p25, true, true, 4, kTextHd1080p25, kTextHd1080p25}}));
}

TEST_F(WxPlayerProbeStatusTest, WithoutTheAnalysisCardTheLogicFeedsEveryInputAndNoVideoIsReported)
{
    UseCard(1); // the SFP card
    if (HasFatalFailure())
        return;
    Input({"lock-sdi", "1", "1"});
    Input({"sdi-status", "1", std::to_string(k3g1080p50)});
    Input({"lock-sdi", "3", "1"});
    Input({"sdi-status", "3", std::to_string(kHd1080p50)});
    CardStatus(kHd1080i5994); // no card feeds input 3: ignored
    PlayPresetAndMatrix();
    if (HasFatalFailure())
        return;
    FirstWatchStep();
    EXPECT_EQ(Published(kProbeTopic),
              Documents({{k3g1080p50, 0, true, false, 2, kText3g1080p50, "Signal Unlocked"},
                         {kHd1080p50, 0, true, false, 4, kTextHd1080p50, "Signal Unlocked"}}));
    // Input 3 unlocked: its word is 0 and it is reported once.
    Input({"lock-sdi", "3", "0"});
    Step();
    EXPECT_EQ(Published(kProbeTopic), Documents({{0, 0, false, false, 4, "Signal Unlocked", "Signal Unlocked"}}));
    Step();
    EXPECT_TRUE(Published(kProbeTopic).empty());
}

} // namespace
