// The streaming state on the simulated board: the state machine through the
// system status, the stream information and the audio clock's lock (lost and
// found again), "HwmStreamingStatus" member by member, the routes of a
// cluster, the refused cluster numbers, and texts that need escaping.

#include "DispatcherFixture.h"
#include "SimGpioSysfs.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

using rackd::cStreamHandler;

class StreamHandlerTest : public cDispatcherFixture
{
protected:
    void SetUp() override
    {
        cDispatcherFixture::SetUp();
        if (HasFatalFailure())
            return;
        UseCard(cOptionCard::kSfpCard); // a normal option card; the analysis card streams its own way
        mpStream = cStreamHandler::GetInstance();
        ASSERT_NE(mpStream, nullptr);
        mpClock = cSysAudioClock::GetInstance();
        ASSERT_NE(mpClock, nullptr);
        mpClock->SetSlot(0);
        ASSERT_EQ(mpClock->InitCs2k(), 0);
    }

    // The option card's identity lines (874 + 1..3) name the card type; the
    // card object reads them again.
    void UseCard(int type)
    {
        const int slot = cSimGpioSysfs::FindSlot(mpSim->Image());
        for (int bit = 0; bit < 3; ++bit)
            ChipInput(slot, {"line", std::to_string(875 + bit), std::to_string((type >> bit) & 1)});
        cOptionCard::DeleteInstance();
        ASSERT_EQ(cOptionCard::GetInstance()->GetCardType(), type);
    }

    // Asks the audio clock for a source and steps it until it serves the
    // request (or gives up).
    void RequestClock(SystemClockType_e type)
    {
        cClockSourceRequest& r = cClockSourceRequest::Instance();
        r.SetSysClockType(type);
        r.SetSysClockConnectorType(SIOCT_BNC);
        r.SetSysClockSlot(0);
        r.SetSysClockCage(1);
        r.SetSysClockInputNo(1);
        r.SetSysClockPair(1);
        r.SetCount(++miClockCount);
        r.mbNewRequest = true;
        for (int i = 0; i < 40; ++i) {
            mpClock->Process();
            mClock.Advance(100000000u);
        }
    }

    // The documents of one 1 s step, parsed.
    std::vector<rapidjson::Document> Step()
    {
        (void)Published("HwmStreamingStatus");
        mpStream->Process();
        std::vector<rapidjson::Document> out;
        for (const std::string& text : Published("HwmStreamingStatus")) {
            out.emplace_back();
            out.back().Parse(text.c_str());
            EXPECT_FALSE(out.back().HasParseError()) << text;
        }
        return out;
    }
    static std::string Text(const rapidjson::Value& d, const char* key) { return d[key].GetString(); }

    cStreamHandler* mpStream = nullptr;
    cSysAudioClock* mpClock = nullptr;
    int miClockCount = 0;
};

// Cluster 1 = meters 1-3 on MADI channels 10, 11 and 99 (no such MADI
// channel), speakers left, right, centre, volumes -1, -2, -3 dB; cluster 2
// has no meters.
std::string StreamPreset()
{
    auto meter = [](int m, int channel, const char* speaker) {
        return "\"" + std::to_string(m) + "\":{\"VolumeDb\":" + std::to_string(-m) + ",\"Speaker\":\"" + speaker +
               "\",\"Source\":{\"Channel\":" + std::to_string(channel) +
               ",\"ConnectorType\":\"BNC\",\"Cage\":1,\"Slot\":0,\"InputNo\":1,\"Type\":\"MADI\"}}";
    };
    return "{\"Count\":5,\"Clusters\":[{\"FirstMeter\":1,\"NumberOfMeters\":3,\"MuteOnPresetRecall\":false,"
           "\"Type\":\"Stereo\",\"Name\":\"Main\"},{\"FirstMeter\":4,\"NumberOfMeters\":0,\"MuteOnPresetRecall\":"
           "false,\"Type\":\"Stereo\",\"Name\":\"Empty\"}],\"MeterSet\":{" +
           meter(1, 10, "Left") + "," + meter(2, 11, "Right") + "," + meter(3, 99, "Center") +
           "},\"SystemClockSource\":{}}";
}

TEST_F(StreamHandlerTest, RoutesOfAClusterFillUnusedEntriesWithTheHighestChannelAtWeightZero)
{
    ASSERT_EQ(Dispatch("AppPresetConfiguration", StreamPreset()), 0);
    StreamRoute_t routes[8];
    ASSERT_TRUE(cStreamHandler::BuildStreamRoutes(mpRequests->mPreset, 1, routes));
    const StreamRoute_t expected[8] = {{AST_SPEAKER_LEFT, 10, -1},  {AST_SPEAKER_RIGHT, 11, -2},
                                       {AST_SPEAKER_LFE, 11, -61},  {AST_SPEAKER_LFE, 11, -61},
                                       {AST_SPEAKER_LFE, 11, -61},  {AST_SPEAKER_LFE, 11, -61},
                                       {AST_SPEAKER_LFE, 11, -61},  {AST_SPEAKER_LFE, 11, -61}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(routes[i].speakerType, expected[i].speakerType);
        EXPECT_EQ(routes[i].channel, expected[i].channel);
        EXPECT_EQ(routes[i].gainDb, expected[i].gainDb);
    }
    // No stream, an empty cluster, and numbers that name no cluster.
    for (int cluster : {0, 2, -1, -2, 17, 1000})
        EXPECT_FALSE(cStreamHandler::BuildStreamRoutes(mpRequests->mPreset, cluster, routes)) << cluster;
}

TEST_F(StreamHandlerTest, StatesThroughSystemStatusStreamInformationAndClockLock)
{
    cJsonParseSysStatus::SetSysStatusTo(false);
    auto docs = Step(); // INIT, and the first of the every-other-step documents
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(Text(docs[0], "Streaming"), "Initializing");
    EXPECT_EQ(docs[0]["ClusterId"].GetInt(), -1);
    EXPECT_EQ(mpStream->GetState(), cStreamHandler::kWaitingForSysOk);
    EXPECT_TRUE(Step().empty()) << "waiting, odd step";
    EXPECT_EQ(Step().size(), 1u) << "even step";

    cJsonParseSysStatus::SetSysStatusTo(true);
    docs = Step();
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(Text(docs[0], "Streaming"), "Disabled");
    EXPECT_EQ(mpStream->GetState(), cStreamHandler::kWaitForNewCmd);

    // A stream without a locked clock waits for the lock.
    RequestClock(SCT_SDI); // input unlocked: the clock never serves it
    ASSERT_FALSE(mpClock->IsLockedToRequest());
    ASSERT_EQ(Dispatch("AppPresetConfiguration", StreamPreset()), 0);
    ASSERT_EQ(Dispatch("AppStreamInfo", R"({"Start":true,"ClusterId":1,"MeterSet":0,"CmdTS":4242,"UserID":7})"), 0);
    docs = Step();
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(mpStream->GetState(), cStreamHandler::kWaitForLock);
    EXPECT_EQ(Text(docs.back(), "Streaming"), "Waiting");
    EXPECT_EQ(Text(docs.back(), "SignalStatusStr"), "Signal Unlocked");

    // The lock: the command is processed in the same step.
    RequestClock(SCT_INTERNAL);
    ASSERT_TRUE(mpClock->IsLockedToRequest());
    docs = Step();
    ASSERT_GE(docs.size(), 2u);
    EXPECT_EQ(mpStream->GetState(), cStreamHandler::kProcessing);
    const rapidjson::Value& processed = docs[1];
    EXPECT_EQ(processed["fup"].GetUint(), 1u);
    EXPECT_EQ(processed["Start"].GetUint(), 1u);
    EXPECT_EQ(processed["ClusterId"].GetInt(), 1);
    EXPECT_EQ(processed["MeterSet"].GetUint(), 0u);
    EXPECT_EQ(processed["CmdTS"].GetUint(), 4242u);
    EXPECT_EQ(processed["UID"].GetUint(), 7u);
    EXPECT_EQ(processed["ClockSignalStatus"].GetInt(), 1);
    EXPECT_EQ(processed["NoPairs"].GetInt(), 1);

    // Losing the lock while streaming goes back to waiting for it; when it
    // returns the stream information is processed again.
    RequestClock(SCT_SDI);
    docs = Step();
    EXPECT_EQ(mpStream->GetState(), cStreamHandler::kWaitForLock);
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(Text(docs[0], "Streaming"), "Waiting");
    RequestClock(SCT_INTERNAL);
    docs = Step();
    EXPECT_EQ(mpStream->GetState(), cStreamHandler::kProcessing);
    bool again = false;
    for (const auto& d : docs)
        again = again || (d["fup"].GetUint() == 1u && d["CmdTS"].GetUint() == 4242u);
    EXPECT_TRUE(again);

    // A system status that is not OK goes back to waiting for it.
    cJsonParseSysStatus::SetSysStatusTo(false);
    (void)Step();
    EXPECT_EQ(mpStream->GetState(), cStreamHandler::kWaitingForSysOk);
}

struct ClusterRow_t {
    const char* info;
    int clusterId;
    unsigned start;
};

TEST_F(StreamHandlerTest, ClusterNumbersOutsideOneToSixteenStartNoStream)
{
    const ClusterRow_t rows[] = {
        {R"({"Start":true,"ClusterId":0,"MeterSet":0})", 0, 0},    // no stream
        {R"({"Start":true,"ClusterId":2,"MeterSet":0})", 2, 0},    // a cluster without meters
        {R"({"Start":true,"ClusterId":99,"MeterSet":0})", -1, 0},  // above the highest: the parser's -1
        {R"({"Start":true,"ClusterId":1,"MeterSet":1})", 1, 0},    // no probe preset
        {R"({"Start":true,"ClusterId":1,"MeterSet":0})", 1, 1},
        {R"({"Start":false,"ClusterId":1,"MeterSet":0})", -1, 0},
    };
    cJsonParseSysStatus::SetSysStatusTo(true);
    ASSERT_EQ(Dispatch("AppPresetConfiguration", StreamPreset()), 0); // asks for its own clock
    RequestClock(SCT_INTERNAL);
    for (const ClusterRow_t& row : rows) {
        SCOPED_TRACE(row.info);
        ASSERT_EQ(Dispatch("AppStreamInfo", row.info), 0);
        std::vector<rapidjson::Document> docs;
        for (int i = 0; i < 4 && mpStream->GetState() != cStreamHandler::kProcessing; ++i)
            docs = Step();
        for (int i = 0; i < 2 && docs.empty(); ++i)
            docs = Step();
        ASSERT_EQ(mpStream->GetState(), cStreamHandler::kProcessing);
        ASSERT_FALSE(docs.empty());
        EXPECT_EQ(docs.back()["ClusterId"].GetInt(), row.clusterId);
        EXPECT_EQ(docs.back()["Start"].GetUint(), row.start);
        EXPECT_EQ(mpStream->IsStreamingEnabled(), row.start == 1);
    }
}

TEST_F(StreamHandlerTest, WithTheAnalysisCardNoClusterAndFourPairs)
{
    UseCard(cOptionCard::kAnalysisCard);
    cJsonParseSysStatus::SetSysStatusTo(true);
    ASSERT_EQ(Dispatch("AppPresetConfiguration", StreamPreset()), 0); // asks for its own clock
    RequestClock(SCT_INTERNAL);
    ASSERT_EQ(Dispatch("AppStreamInfo", R"({"Start":true,"ClusterId":1,"MeterSet":0,"CmdTS":5})"), 0);
    std::vector<rapidjson::Document> docs;
    for (int i = 0; i < 4; ++i)
        for (auto& d : Step())
            docs.push_back(std::move(d));
    ASSERT_EQ(mpStream->GetState(), cStreamHandler::kProcessing);
    ASSERT_FALSE(docs.empty());
    for (const auto& d : docs) {
        EXPECT_EQ(d["ClusterId"].GetInt(), 0);
        EXPECT_EQ(d["NoPairs"].GetInt(), 4);
    }
    EXPECT_EQ(docs.back()["Start"].GetUint(), 1u);
    EXPECT_EQ(Text(docs.back(), "Streaming"), "Enabled");
}

TEST_F(StreamHandlerTest, DocumentKeepsItsMemberOrderAndEscapesTexts)
{
    cJsonParseSysStatus::SetSysStatusTo(true);
    RequestClock(SCT_INTERNAL);
    mpStream->msOutStreamBitRate = "2 \"Mb\"/s\\";
    mpStream->msOutStreamResolution = std::string(600, 'x'); // never cut
    mpStream->msSignalStatus = "1080i50";
    mpStream->muEncodedStatus = 0xFFFFFFFFu;
    mpStream->muPairMaskA = 0x81;
    mpStream->muPairMaskB = 0x01;
    const std::string text = mpStream->BuildState(0);
    rapidjson::Document d;
    d.Parse(text.c_str());
    ASSERT_FALSE(d.HasParseError()) << text;
    std::vector<std::string> keys;
    for (auto it = d.MemberBegin(); it != d.MemberEnd(); ++it)
        keys.emplace_back(it->name.GetString());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "MeterSet", "ClusterId", "NoPairs", "Start", "ClockSignalStatus", "CmdTS", "StateVal", "UID",
                        "fup", "Streaming", "IsVideoEnabled", "StreamIndices3210", "StreamIndices7654",
                        "EncodedStatus", "VidEncodedStatus", "HdrStatus", "VidHdrStatus", "SignalStatusStr",
                        "VidSignalStatusStr", "OutStreamBitRate", "OutStreamResolution"}));
    EXPECT_EQ(Text(d, "OutStreamBitRate"), "2 \"Mb\"/s\\");
    EXPECT_EQ(Text(d, "OutStreamResolution").size(), 600u);
    EXPECT_EQ(Text(d, "SignalStatusStr"), "1080i50");
    EXPECT_EQ(d["EncodedStatus"].GetUint64(), 0xFFFFFFFFull);
    // Stream 0 is in both pair masks: its byte reads 71; stream 7 only in one.
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(d["StreamIndices3210"].GetUint(), (matrix->StreamIndices3210 & ~0xFFu) | 71u);
    EXPECT_EQ(d["StreamIndices7654"].GetUint(), matrix->StreamIndices7654);
}

TEST_F(StreamHandlerTest, ChangedPairFieldsArePublishedWhileProcessing)
{
    cJsonParseSysStatus::SetSysStatusTo(true);
    RequestClock(SCT_INTERNAL);
    ASSERT_EQ(Dispatch("AppStreamInfo", R"({"Start":true,"ClusterId":0,"MeterSet":0})"), 0);
    for (int i = 0; i < 4; ++i)
        (void)Step();
    ASSERT_EQ(mpStream->GetState(), cStreamHandler::kProcessing);
    // Up to a quiet odd step; the next one is even and publishes anyway.
    std::vector<rapidjson::Document> docs = Step();
    for (int i = 0; i < 3 && !docs.empty(); ++i)
        docs = Step();
    ASSERT_TRUE(docs.empty());
    EXPECT_EQ(Step().size(), 1u) << "even step";
    mpStream->muPairMaskA = 3;
    EXPECT_EQ(Step().size(), 1u) << "odd step, the pair mask changed";
    EXPECT_EQ(Step().size(), 1u) << "even step";
    EXPECT_TRUE(Step().empty()) << "odd step, nothing changed";
}

} // namespace
