// Loudness control on the simulated board: the LU_STATE machine of a set
// through the system status, a programme request, the input lock or its
// 1.6 s wait, the state x command table with the documents each row sends,
// the programme's weights in the logic's sample reader by speaker type, the
// raw blocks (zeros until the lock), the probe set's republications, and
// which sets run with which option card.

#include "DispatcherFixture.h"
#include "FpgaReader.h"
#include "SimGpioSysfs.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

using rackd::cLoudness;
using rackd::cLoudnessSet;

// One document: topic and its "Command" text ("" when it has none).
struct Doc_t {
    std::string topic;
    std::string command;
    bool operator==(const Doc_t& o) const { return topic == o.topic && command == o.command; }
};
void PrintTo(const Doc_t& d, std::ostream* os) { *os << d.topic << ":" << d.command; }

std::string Cmd(LuCmd_e c) { return cLuCmd::ConvertToLuCmdStrFromEnum(c); }

class LoudnessSetTest : public cDispatcherFixture
{
protected:
    void SetUp() override
    {
        cDispatcherFixture::SetUp();
        if (HasFatalFailure())
            return;
        cJsonParseSysStatus::SetSysStatusTo(true);
        mSet.SetIndex(0);
    }

    std::vector<Doc_t> Docs()
    {
        std::vector<Doc_t> out;
        for (const auto& [topic, json] : mpSink->Take()) {
            if (topic.find("Loudness") == std::string::npos)
                continue;
            rapidjson::Document d;
            d.Parse(json.c_str());
            EXPECT_FALSE(d.HasParseError()) << json;
            out.push_back({topic, d.HasMember("Command") && d["Command"].IsString() ? d["Command"].GetString() : ""});
        }
        return out;
    }

    // Brings the set into a state of its machine (2, 4, 5, 6 or 7) with
    // the given mode, documents taken.
    void Drive(cLoudnessSet& set, uint32_t target, teLoudModes mode)
    {
        set.SetMode(LOUD_MODE_START_STOP);
        set.Process(true); // INIT
        set.Process(true); // system OK
        ASSERT_EQ(set.GetState(), cLoudnessSet::kWaitForValidConf);
        if (target != cLoudnessSet::kWaitForValidConf) {
            set.SetLuCmd(LU_CMD_PROCESS_PROGRAM);
            set.Process(true);
            ASSERT_EQ(set.GetState(), cLoudnessSet::kWaitForLock);
        }
        if (target > cLoudnessSet::kWaitForLock) {
            set.SetLocked(true);
            set.Process(true);
            ASSERT_EQ(set.GetState(), cLoudnessSet::kProcessing);
        }
        if (target == cLoudnessSet::kPaused || target == cLoudnessSet::kStopped) {
            set.SetLuCmd(target == cLoudnessSet::kPaused ? LU_CMD_PAUSE : LU_CMD_STOP);
            set.ProcessCommand();
        }
        ASSERT_EQ(set.GetState(), target);
        set.SetMode(mode);
        (void)Docs();
    }

    cLoudnessSet mSet;
};

struct CommandRow_t {
    uint32_t state;
    teLoudModes mode;
    LuCmd_e command;
    uint32_t after;
    bool pending; // still pending afterwards
    std::vector<std::string> commands; // "Command" of each document sent ("" for the configuration)
};

constexpr teLoudModes kCont = LOUD_MODE_CONTINUOUS;
constexpr teLoudModes kStartStop = LOUD_MODE_START_STOP;

TEST_F(LoudnessSetTest, StateByCommandTableWithTheDocumentsSent)
{
    const CommandRow_t rows[] = {
        {2, kCont, LU_CMD_START, 2, false, {}},
        {2, kCont, LU_CMD_PLAY, 2, true, {}},
        {2, kCont, LU_CMD_PAUSE, 2, false, {}},
        {2, kStartStop, LU_CMD_STOP, 2, false, {}},
        {2, kCont, LU_CMD_WAIT4CONF, 2, false, {}},
        {2, kCont, LU_CMD_PROCESS_LUCONF, 7, false, {"", Cmd(LU_CMD_START)}},
        {4, kCont, LU_CMD_PLAY, 4, true, {}},
        {4, kCont, LU_CMD_START, 4, false, {}},
        {4, kCont, LU_CMD_PROCESS_PROGRAM, 3, false, {}},
        {5, kStartStop, LU_CMD_START, 7, false, {Cmd(LU_CMD_START)}},
        {5, kStartStop, LU_CMD_PLAY, 7, false, {Cmd(LU_CMD_START)}},
        {5, kStartStop, LU_CMD_PAUSE, 5, false, {Cmd(LU_CMD_STOP)}},
        {5, kStartStop, LU_CMD_STOP, 5, false, {Cmd(LU_CMD_STOP)}},
        {5, kStartStop, LU_CMD_RESET, 5, false, {Cmd(LU_CMD_RESET), Cmd(LU_CMD_STOP)}},
        {6, kCont, LU_CMD_PLAY, 7, false, {Cmd(LU_CMD_PLAY)}},
        {6, kCont, LU_CMD_PAUSE, 6, false, {Cmd(LU_CMD_PAUSE)}},
        {6, kCont, LU_CMD_START, 7, false, {Cmd(LU_CMD_START)}},
        {6, kCont, LU_CMD_STOP, 6, false, {}},
        {6, kStartStop, LU_CMD_RESET, 5, false, {Cmd(LU_CMD_RESET), Cmd(LU_CMD_STOP)}},
        {7, kCont, LU_CMD_PLAY, 7, false, {Cmd(LU_CMD_PLAY)}},
        {7, kCont, LU_CMD_PAUSE, 6, false, {Cmd(LU_CMD_PAUSE)}},
        {7, kCont, LU_CMD_STOP, 7, false, {}},
        {7, kStartStop, LU_CMD_STOP, 5, false, {Cmd(LU_CMD_STOP)}},
        {7, kCont, LU_CMD_RESET, 7, false, {Cmd(LU_CMD_RESET)}},
        {7, kCont, LU_CMD_WAIT4CONF, 2, false, {}},
        {7, kCont, LU_CMD_PRINT, 7, false, {}},
        {7, kCont, static_cast<LuCmd_e>(20), 7, true, {}},
    };
    for (const CommandRow_t& r : rows) {
        SCOPED_TRACE("state " + std::to_string(r.state) + " command " + std::to_string(r.command) + " mode " +
                     std::to_string(r.mode));
        cLoudnessSet set;
        set.SetIndex(0);
        Drive(set, r.state, r.mode);
        if (HasFatalFailure())
            return;
        set.SetLuCmd(r.command);
        set.ProcessCommand();
        EXPECT_EQ(set.GetState(), r.after);
        EXPECT_EQ(set.GetLuCmd() != LU_CMD_NONE, r.pending);
        std::vector<std::string> sent;
        for (const Doc_t& d : Docs()) {
            EXPECT_TRUE(d.topic == "HwmLoudnessCmd" || d.topic == "HwmSetLoudnessConfiguration") << d.topic;
            sent.push_back(d.command);
        }
        EXPECT_EQ(sent, r.commands);
    }
}

TEST_F(LoudnessSetTest, CommandsBeforeTheConfigurationWaitOrAreDropped)
{
    cJsonParseSysStatus::SetSysStatusTo(false);
    mSet.Process(true);
    mSet.SetLuCmd(LU_CMD_START);
    mSet.Process(true);
    EXPECT_EQ(mSet.GetState(), cLoudnessSet::kWaitingForSysOk);
    EXPECT_EQ(mSet.GetLuCmd(), LU_CMD_START) << "waits before the system is OK";
    cJsonParseSysStatus::SetSysStatusTo(true);
    mSet.Process(true);
    mSet.Process(true);
    EXPECT_EQ(mSet.GetState(), cLoudnessSet::kWaitForValidConf);
    EXPECT_EQ(mSet.GetLuCmd(), LU_CMD_NONE) << "dropped without effect";
    EXPECT_TRUE(Docs().empty());

    // A PLAY waits through the configuration and the lock wait.
    mSet.SetLuCmd(LU_CMD_PLAY);
    mSet.Process(true);
    EXPECT_EQ(mSet.GetLuCmd(), LU_CMD_PLAY);
    mSet.SetLuCmd(LU_CMD_PROCESS_PROGRAM);
    mSet.Process(true);
    EXPECT_EQ(mSet.GetState(), cLoudnessSet::kWaitForLock);
    mSet.SetLuCmd(LU_CMD_PLAY);
    mSet.Process(true);
    EXPECT_EQ(mSet.GetLuCmd(), LU_CMD_PLAY);
    mSet.SetLocked(true);
    mSet.Process(true); // the lock: PROCESSING
    (void)Docs();
    mSet.Process(true); // the PLAY takes effect
    EXPECT_EQ(mSet.GetLuCmd(), LU_CMD_NONE);
    EXPECT_EQ(Docs(), (std::vector<Doc_t>{{"HwmLoudnessCmd", Cmd(LU_CMD_PLAY)}}));
}

TEST_F(LoudnessSetTest, ProgrammeRequestWeightsTheClusterAndWaitsForTheLockAtMost1600Ms)
{
    mSet.Process(true);
    mSet.Process(true);
    (void)Docs();
    // The player's meters (INIT clears them): meters 1-4 in cluster 2 (left,
    // right, LFE, left surround), meter 5 in cluster 3, meter 6 in cluster 2
    // without a speaker type.
    const int speakers[] = {AST_SPEAKER_LEFT, AST_SPEAKER_RIGHT, AST_SPEAKER_LFE, AST_SPEAKER_LS, AST_SPEAKER_LEFT,
                            AST_NONE};
    const int clusters[] = {2, 2, 2, 2, 3, 2};
    for (int m = 0; m < 6; ++m) {
        mSet.SetMeterSpeaker(m, speakers[m]);
        mSet.SetMeterCluster(m, clusters[m]);
    }
    mSet.SetMeterCluster(7, 17); // not a cluster: not stored
    mSet.SetDefaultClusterId(9);  // no meter in it
    EXPECT_EQ(mSet.SelectDefaultCluster(), 1);
    EXPECT_EQ(mSet.GetClusterId(), 2u) << "the first meter's cluster";
    mSet.SetDefaultClusterId(3);
    (void)mSet.SelectDefaultCluster();
    EXPECT_EQ(mSet.GetClusterId(), 3u);
    mSet.SetClusterId(2);

    mSet.SetLuCmd(LU_CMD_PROCESS_PROGRAM);
    mSet.Process(true);
    EXPECT_EQ(mSet.GetState(), cLoudnessSet::kWaitForLock);
    EXPECT_TRUE(mSet.IsValid());
    EXPECT_EQ(Docs(), (std::vector<Doc_t>{{"HwmSetLoudnessCluster", ""},
                                          {"HwmSetLoudnessConfiguration", ""},
                                          {"HwmLoudnessCmd", Cmd(LU_CMD_RESET)}}));
    cFpgaReader* reader = cFpgaReader::GetInstance();
    ASSERT_NE(reader, nullptr);
    // ITU-R BS.1770 channel weights: 1.0 front, 1.41 surround, LFE left out
    // of the energy (enabled at 0: its true peak still counts).
    EXPECT_EQ(reader->muEnabled[0], 0xFu);
    EXPECT_DOUBLE_EQ(reader->mdWeights[0][0], double(1.0f));
    EXPECT_DOUBLE_EQ(reader->mdWeights[0][1], double(1.0f));
    EXPECT_DOUBLE_EQ(reader->mdWeights[0][2], 0.0);
    EXPECT_DOUBLE_EQ(reader->mdWeights[0][3], double(1.41f));

    // No lock: after 1.6 s PROCESSING anyway, and the blocks carry zeros.
    mClock.Advance(1500000000u);
    mSet.Process(true);
    EXPECT_EQ(mSet.GetState(), cLoudnessSet::kWaitForLock);
    mClock.Advance(200000000u);
    mSet.Process(true);
    EXPECT_EQ(mSet.GetState(), cLoudnessSet::kProcessing);
    EXPECT_EQ(Docs(), (std::vector<Doc_t>{{"HwmLoudnessCmd", Cmd(LU_CMD_START)}}));
    const int32_t mapped = DispMtrs2FpgaMtrs()[0];
    DispMtrs2FpgaMtrs()[0] = 4; // display meter 1 on logic meter 4
    reader->muEnergy[4] = 1000;
    mSet.Process(true);
    EXPECT_EQ(mSet.GetDspCount(), 1u);
    EXPECT_EQ(mSet.GetDspPower(), 0u);
    EXPECT_EQ(mSet.GetDspPeak(), 0u);
    mSet.SetLocked(true);
    mSet.Process(true);
    EXPECT_EQ(mSet.GetDspCount(), 2u);
    EXPECT_GT(mSet.GetDspPower(), 0u);
    EXPECT_EQ(mSet.GetDspPower(), reader->GetProgramSum(0));
    mSet.Process(false);
    EXPECT_EQ(mSet.GetDspCount(), 2u) << "publishing disabled";
    DispMtrs2FpgaMtrs()[0] = mapped;
}

TEST_F(LoudnessSetTest, ProbeSetRepublishesEverySeventySteps)
{
    cLoudnessSet probe;
    probe.SetIndex(1);
    EXPECT_STREQ(probe.GetDspTopic(), "IOMXLoudnessDspData_1");
    std::vector<int> steps;
    for (int i = 0; i < 141; ++i) {
        probe.Process(false);
        for (const Doc_t& d : Docs())
            if (d.topic == "IOMXHwmSetLoudnessConfiguration_Repub_1")
                steps.push_back(i);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 70, 140}));
    probe.SetLuCmd(LU_CMD_PROCESS_PROGRAM);
    probe.Process(false);
    std::vector<std::string> topics;
    for (const Doc_t& d : Docs())
        topics.push_back(d.topic);
    EXPECT_EQ(topics, (std::vector<std::string>{"IOMXHwmSetLoudnessCluster_1", "IOMXHwmSetLoudnessConfiguration_1",
                                                "IOMXHwmLoudnessCmd_1"}));
    // Sets 2..4 send nothing.
    cLoudnessSet other;
    other.SetIndex(2);
    for (int i = 0; i < 3; ++i)
        other.Process(true);
    EXPECT_TRUE(Docs().empty());
}

TEST_F(LoudnessSetTest, ProbeSetRunsOnlyWithoutTheAnalysisCard)
{
    cLoudness* loudness = cLoudness::Existing();
    ASSERT_NE(loudness, nullptr);
    ASSERT_EQ(cOptionCard::GetInstance()->GetCardType(), cOptionCard::kAnalysisCard); // the default board
    for (int i = 0; i < 3; ++i)
        loudness->Process();
    EXPECT_EQ(loudness->GetSet(0)->GetState(), cLoudnessSet::kWaitForValidConf);
    EXPECT_EQ(loudness->GetSet(1)->GetState(), cLoudnessSet::kInit) << "never runs";
    for (const Doc_t& d : Docs())
        EXPECT_EQ(d.topic.find("IOMX"), std::string::npos) << d.topic;

    const int slot = cSimGpioSysfs::FindSlot(mpSim->Image());
    ChipInput(slot, {"line", "877", "0"}); // type 1, the SFP card
    cOptionCard::DeleteInstance(); // a card swapped under the running sets: only the card is read again
    ASSERT_EQ(cOptionCard::GetInstance()->GetCardType(), cOptionCard::kSfpCard);
    loudness->Process();
    EXPECT_EQ(loudness->GetSet(1)->GetState(), cLoudnessSet::kWaitingForSysOk);
    bool republished = false;
    for (const Doc_t& d : Docs())
        republished = republished || d.topic == "IOMXHwmSetLoudnessCluster_Repub_1";
    EXPECT_TRUE(republished);
}

} // namespace
