// The streaming state on the simulated board: the state machine through the
// system status, the stream information and the audio clock's lock (lost and
// found again), "HwmStreamingStatus" member by member, the routes of a
// cluster, the refused cluster numbers, and texts that need escaping. The
// streamed channels are the metered ones: every input type's first and last
// channel streams the logic channel the meter routing of the same preset
// meters, the analysis card's four stereo streams take the model the
// stream information names (its probe input matrix), and a cluster of the
// Dolby decoder streams the plain pair its meters read while the decoder's
// source carries PCM, following each turn between PCM and Dolby.

#include "SimGpioSysfs.h"
#include "WxPlayerFixture.h"
#include "boardservice/WxPlayerStates.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

using rackd::cStreamHandler;

// The stream handler and the audio clock over a fixture of the dispatcher
// (with the player for the routes that follow its meter routing).
template <class Base> class cStreamFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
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
        const int slot = cSimGpioSysfs::FindSlot(this->mpSim->Image());
        for (int bit = 0; bit < 3; ++bit)
            this->ChipInput(slot, {"line", std::to_string(875 + bit), std::to_string((type >> bit) & 1)});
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
            this->mClock.Advance(100000000u);
        }
    }

    // The documents of one 1 s step, parsed.
    std::vector<rapidjson::Document> Step()
    {
        (void)this->Published("HwmStreamingStatus");
        mpStream->Process();
        std::vector<rapidjson::Document> out;
        for (const std::string& text : this->Published("HwmStreamingStatus")) {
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

class StreamHandlerTest : public cStreamFixture<cDispatcherFixture>
{
};

// Cluster 1 = meters 1-3 on MADI channels 10, 11 and 99 (no such MADI
// channel: there are 64), speakers left, right, centre, volumes -1, -2, -3 dB; cluster 2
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
    // MADI channels 10 and 11 are the logic's channels 9 and 10 (MADI
    // channel c is logic channel c - 1, as the meters take them).
    const StreamRoute_t expected[8] = {{AST_SPEAKER_LEFT, 9, -1},  {AST_SPEAKER_RIGHT, 10, -2},
                                       {AST_SPEAKER_LFE, 10, -61}, {AST_SPEAKER_LFE, 10, -61},
                                       {AST_SPEAKER_LFE, 10, -61}, {AST_SPEAKER_LFE, 10, -61},
                                       {AST_SPEAKER_LFE, 10, -61}, {AST_SPEAKER_LFE, 10, -61}};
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

// The analysis card streams meters 1-8 of the model the stream information
// names as four stereo streams (each stream's left and right in bytes 0 and
// 1 of its channel word: MAP 26 for stream 0, 256, 258 and 260 for streams
// 1-3). The unit's preset is on MADI, the probe input matrix on AES (AES
// channel c is logic channel 216 + c - 1, MADI channel c is c - 1). The
// player, once it has applied the input matrix, names the matrix (meter
// set 1); an application server's stream information may name the preset.
TEST_F(StreamHandlerTest, AnalysisCardStreamsTheModelTheStreamInformationNames)
{
    UseCard(cOptionCard::kAnalysisCard);
    cJsonParseSysStatus::SetSysStatusTo(true);
    auto model = [](int count, const char* type, const char* connector) {
        std::string meters;
        for (int m = 1; m <= 8; ++m)
            meters += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) + "\":{\"Speaker\":\"" +
                      (m % 2 == 1 ? "Left" : "Right") + "\",\"Source\":{\"Channel\":" + std::to_string(m) +
                      ",\"ConnectorType\":\"" + connector + "\",\"Cage\":1,\"Slot\":0,\"InputNo\":1,\"Type\":\"" +
                      type + "\"}}";
        return "{\"Count\":" + std::to_string(count) +
               ",\"Clusters\":[{\"FirstMeter\":1,\"NumberOfMeters\":8,\"MuteOnPresetRecall\":false,\"Type\":"
               "\"Stereo\",\"Name\":\"Main\"}],\"MeterSet\":{" +
               meters + "},\"SystemClockSource\":{}}";
    };
    auto expectStreams = [&](uint32_t firstLeft) {
        ASSERT_EQ(mpStream->GetState(), cStreamHandler::kProcessing);
        EXPECT_TRUE(mpStream->IsStreamingEnabled());
        const uint32_t maps[4] = {26, 256, 258, 260};
        for (uint32_t s = 0; s < 4; ++s) {
            const uint32_t left = firstLeft + 2 * s;
            EXPECT_EQ(Reg(maps[s]), (left + 1) << 8 | left) << "stream " << s;
        }
    };
    ASSERT_EQ(Dispatch("AppPresetConfiguration", model(3, "MADI", "BNC")), 0);
    ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", model(4, "AES", "HD15")), 0);
    RequestClock(SCT_INTERNAL);
    rackd::cWxPlayer* player = rackd::cWxPlayer::GetInstance();
    ASSERT_NE(player, nullptr);
    player->InitHwRevision();
    // The reactor's 100 ms steps, the stream's once a second.
    for (int i = 0; i < 40; ++i) {
        player->ProcessPreset();
        player->ProcessIoMatrix();
        mpClock->Process();
        if (i % 10 == 9)
            mpStream->Process();
        mClock.Advance(100000000u);
    }
    ASSERT_EQ(player->GetIoMatrixState(), rackd::MX_PS_MONITOR_CLOCK);
    ASSERT_EQ(mpRequests->mStreamInfo.miMeterSet, 1) << "the player names the input matrix";
    {
        SCOPED_TRACE("the player's stream information: the probe matrix, AES 1..8");
        expectStreams(216);
    }
    ASSERT_EQ(Dispatch("AppStreamInfo", R"({"Start":true,"ClusterId":1,"MeterSet":0,"CmdTS":6})"), 0);
    for (int i = 0; i < 2; ++i)
        (void)Step();
    SCOPED_TRACE("meter set 0: the unit's preset, MADI 1..8");
    expectStreams(0);
}

// For every input type, a cluster of its first and last channel: the stream
// routes carry the logic channels the meter routing of the same preset puts
// on logic meters 0 and 1, which are those the logic numbers the input's
// channels by (a channel's offset in its input from 0).
class StreamRoutesTest : public cStreamFixture<cWxPlayerFixture>
{
protected:
    void SetUp() override
    {
        cStreamFixture<cWxPlayerFixture>::SetUp();
        if (HasFatalFailure())
            return;
        rackd::cPubHandler::GetInstance()->SetSlot(0); // the main board's, whose inputs the player takes
    }

    static constexpr uint32_t kStreamChannelsMap = 26; // stream 0: left in byte 0, right in byte 1
    static constexpr uint32_t kStreamGainMaps[2] = {3, 4};
    static constexpr uint32_t kPreambleMap = 20; // preamble statistics of SDI crosspoint 0
    static constexpr uint32_t kPairSelect = 0x70000000u;

    // One 100 ms pass of the reactor (the player's two machines and the
    // clock) with the stream's 1 s step on every tenth pass. The logic has
    // measured the watched source first: `word` is the data type it reads
    // under the pair the player selected. The last "HwmStreamingStatus"
    // published is kept.
    void Pass(uint32_t word)
    {
        SetReg(kPreambleMap, (Reg(kPreambleMap) & kPairSelect) | word);
        StepReactor(mpPlayer, mpClock);
        if (++miPasses % 10 == 0)
            mpStream->Process();
        for (std::string& text : Published("HwmStreamingStatus"))
            mLastStatus = std::move(text);
    }
    void Passes(int n, uint32_t word)
    {
        for (int i = 0; i < n; ++i)
            Pass(word);
    }
    void StartStream()
    {
        ASSERT_EQ(Dispatch("AppStreamInfo", R"({"Start":true,"ClusterId":1,"MeterSet":0,"CmdTS":)" +
                                                std::to_string(++muCmdTs) + "}"),
                  0);
    }
    rapidjson::Document LastStatus() const
    {
        rapidjson::Document d;
        d.Parse(mLastStatus.c_str());
        EXPECT_TRUE(d.IsObject()) << "\"" << mLastStatus << "\"";
        return d;
    }
    // The logic channels on logic meters 0 and 1 and in the stream's left
    // and right.
    std::vector<uint32_t> MeteredAndStreamed()
    {
        const uint32_t streamed = Reg(kStreamChannelsMap);
        return {RouteChannel(0), RouteChannel(1), streamed & 0xFFu, (streamed >> 8) & 0xFFu};
    }
    bool StreamSilent() { return Reg(kStreamGainMaps[0]) == 0 && Reg(kStreamGainMaps[1]) == 0; }

    int miPasses = 0;
    uint32_t muCmdTs = 0;
    std::string mLastStatus;
};

struct ChannelRow_t {
    const char* name;
    TestMeter_t first;
    TestMeter_t last;
    int firstLogic;
    int lastLogic;
};

TEST_F(StreamRoutesTest, EveryInputsFirstAndLastChannelStreamWhatItsMetersMeter)
{
    ASSERT_EQ(HwRevision(), 0); // fixed crosspoints: BNC cages 1, 2, 3 -> blocks 0, 1, 3
    const ChannelRow_t rows[] = {
        {"MADI", {"MADI", "BNC", 1, 1, 1}, {"MADI", "BNC", 1, 1, 64}, 0, 63},
        {"AoIP", {"AoIP", "RJ-45", 1, 1, 1}, {"AoIP", "RJ-45", 1, 1, 64}, 64, 127},
        {"SDI cage 1", {"SDI", "BNC", 1, 1, 1}, {"SDI", "BNC", 1, 1, 16}, 128, 143},
        {"SDI cage 3", {"SDI", "BNC", 3, 1, 1}, {"SDI", "BNC", 3, 1, 16}, 176, 191},
        {"Dolby decoder", {"Dolby", "DolbyDecoder", 1, 1, 1}, {"Dolby", "DolbyDecoder", 1, 1, 16}, 192, 207},
        {"Analog DB25", {"Analog", "DB25", 1, 1, 1}, {"Analog", "DB25", 1, 1, 8}, 208, 215},
        {"AES", {"AES", "HD15", 1, 1, 1}, {"AES", "HD15", 1, 1, 8}, 216, 223},
        {"TOSLINK", {"TOSLINK", "Optical", 1, 1, 1}, {"TOSLINK", "Optical", 1, 1, 2}, 224, 225},
    };
    for (const ChannelRow_t& row : rows) {
        SCOPED_TRACE(row.name);
        Recall({row.first, row.last});
        Player().RoutePresetMeters(true, 0, false);
        StreamRoute_t routes[cStreamHandler::kRoutes];
        ASSERT_TRUE(cStreamHandler::BuildStreamRoutes(mpRequests->mPreset, 1, routes));
        EXPECT_EQ(routes[0].channel, MatrixChannel(0)) << "first channel";
        EXPECT_EQ(routes[1].channel, MatrixChannel(1)) << "last channel";
        EXPECT_EQ(routes[0].channel, row.firstLogic);
        EXPECT_EQ(routes[1].channel, row.lastLogic);
        EXPECT_EQ(routes[1].gainDb, 0) << "streamed at the meter's volume, not as the filler";
    }
}

// Clusters and input matrices that span several inputs: every route takes
// its own meter's input, so the stream reads the logic channels the meter
// routing of the same model meters (the unit's preset on logic meters 0..,
// the probe input matrix, streamed by the analysis card, on 16..).
struct MixedRow_t {
    const char* name;
    bool probe; // the probe input matrix; else a cluster of the unit's preset
    std::vector<TestMeter_t> meters;
    std::vector<int> logic; // the logic channels metered, route by route
};

TEST_F(StreamRoutesTest, RoutesOverSeveralInputsStreamWhatTheirMetersMeter)
{
    ASSERT_EQ(HwRevision(), 0); // fixed crosspoints: SDI on BNC cage 1 is block 0
    const MixedRow_t rows[] = {
        {"cluster MADI 1/2, AES 1/2",
         false,
         {{"MADI", "BNC", 1, 1, 1}, {"MADI", "BNC", 1, 1, 2}, {"AES", "HD15", 1, 1, 1}, {"AES", "HD15", 1, 1, 2}},
         {0, 1, 216, 217}},
        {"cluster AES 1/2, MADI 1/2",
         false,
         {{"AES", "HD15", 1, 1, 1}, {"AES", "HD15", 1, 1, 2}, {"MADI", "BNC", 1, 1, 1}, {"MADI", "BNC", 1, 1, 2}},
         {216, 217, 0, 1}},
        {"probe matrix MADI 1/2, AES 1/2, SDI 3/4, TOSLINK 1/2",
         true,
         {{"MADI", "BNC", 1, 1, 1},
          {"MADI", "BNC", 1, 1, 2},
          {"AES", "HD15", 1, 1, 1},
          {"AES", "HD15", 1, 1, 2},
          {"SDI", "BNC", 1, 1, 3},
          {"SDI", "BNC", 1, 1, 4},
          {"TOSLINK", "Optical", 1, 1, 1},
          {"TOSLINK", "Optical", 1, 1, 2}},
         {0, 1, 216, 217, 130, 131, 224, 225}},
    };
    for (const MixedRow_t& row : rows) {
        SCOPED_TRACE(row.name);
        StreamRoute_t routes[cStreamHandler::kRoutes];
        int logicBase = 0;
        if (row.probe) {
            RecallIoMatrix(row.meters);
            ASSERT_TRUE(Player().RouteIoMatrixMeters());
            cStreamHandler::BuildProbeStreamRoutes(*rackd::cIoMatrix::Existing()->Probe(1), routes);
            logicBase = 16;
        } else {
            Recall(row.meters, "", int(row.meters.size()));
            Player().RoutePresetMeters(true, 0, false);
            ASSERT_TRUE(cStreamHandler::BuildStreamRoutes(mpRequests->mPreset, 1, routes));
        }
        ASSERT_LE(row.logic.size(), size_t(cStreamHandler::kRoutes));
        for (size_t i = 0; i < row.logic.size(); ++i) {
            SCOPED_TRACE("route " + std::to_string(i));
            EXPECT_EQ(routes[i].channel, MatrixChannel(logicBase + int(i))) << "the meter's logic channel";
            EXPECT_EQ(routes[i].channel, row.logic[i]);
            EXPECT_EQ(routes[i].gainDb, 0) << "streamed at the meter's volume, not as the filler";
        }
    }
}

// A cluster of the Dolby decoder's channels 1 and 2 (left, right) whose
// source is SDI pair 3 (channels 5 and 6 of SDI block 0: logic 132, 133).
// While the source carries Dolby the meters read the decoder (logic 192,
// 193); while it carries PCM the decoder gives nothing and they read the
// plain pair. The stream reads what the meters read: when it starts, and
// after each turn of the source from one to the other while it runs.
struct SourceWord_t {
    uint32_t word;   // the preamble word of the decoder's source
    int left, right; // logic channels metered and streamed then
};

struct DecoderStreamRow_t {
    const char* name;
    std::vector<SourceWord_t> words; // the first when the stream starts, the others while it runs
};

TEST_F(StreamRoutesTest, ADecoderClusterStreamsWhatItsMetersMeterOnADolbyOrPcmSource)
{
    const SourceWord_t dolby = {21, 192, 193};  // a valid non-PCM data type: the decoder's channels
    const SourceWord_t pcm = {0, 132, 133};     // the plain pair
    const DecoderStreamRow_t rows[] = {
        {"Dolby source", {dolby}},
        {"PCM source", {pcm}},
        {"Dolby, then PCM and Dolby again while streaming", {dolby, pcm, dolby}},
        {"PCM, then Dolby and PCM again while streaming", {pcm, dolby, pcm}},
    };
    ASSERT_EQ(HwRevision(), 0); // fixed crosspoints: SDI on BNC cage 1 is block 0
    cJsonParseSysStatus::SetSysStatusTo(true);
    uint32_t cmdTs = 0;
    for (const DecoderStreamRow_t& row : rows) {
        SCOPED_TRACE(row.name);
        Recall({{"Dolby", "DolbyDecoder", 1, 1, 1, 0, 0, "Left"}, {"Dolby", "DolbyDecoder", 1, 1, 2, 0, 0, "Right"}},
               R"("DolbyInputSource":{"Type":"SDI","ConnectorType":"BNC","Cage":1,"InputNo":1,"Pair":3})");
        RequestClock(SCT_INTERNAL);
        ASSERT_TRUE(mpClock->IsLockedToRequest());
        // The player watches the decoder's source; its first word routes the meters.
        Player().ZoomDecoderInput() = true;
        Player().SelectZoomDecoderInput();
        for (size_t n = 0; n < row.words.size(); ++n) {
            const SourceWord_t& w = row.words[n];
            SCOPED_TRACE("word " + std::to_string(n) + ": " + std::to_string(w.word));
            SetReg(20, w.word);
            Player().ProcessDolbyZoom(false);
            if (n == 0) {
                ASSERT_EQ(Dispatch("AppStreamInfo", R"({"Start":true,"ClusterId":1,"MeterSet":0,"CmdTS":)" +
                                                        std::to_string(++cmdTs) + "}"),
                          0);
                for (int i = 0;
                     i < 4 && (mpStream->GetState() != cStreamHandler::kProcessing || mpRequests->mbStreamInfo); ++i)
                    (void)Step();
            } else {
                (void)Step();
            }
            ASSERT_EQ(mpStream->GetState(), cStreamHandler::kProcessing);
            ASSERT_TRUE(mpStream->IsStreamingEnabled());
            EXPECT_EQ(MatrixChannel(0), w.left) << "metered left";
            EXPECT_EQ(MatrixChannel(1), w.right) << "metered right";
            EXPECT_EQ(Reg(kStreamChannelsMap) & 0xFFu, uint32_t(w.left)) << "streamed left";
            EXPECT_EQ((Reg(kStreamChannelsMap) >> 8) & 0xFFu, uint32_t(w.right)) << "streamed right";
        }
    }
}

// Recalls while a cluster of the Dolby decoder streams, through the
// player's machines in the reactor's passes (the decoder's source as in the
// test above). Each recall routes the unit's meters again: an input-matrix
// recall (the application server sends one at start and on every resend)
// and a preset recall of the same meters must keep them, and the stream
// with them, on what the source carries, at every pass and ten seconds
// later; a preset recall that moves the cluster to other inputs takes the
// stream along in the same pass; one that gives the decoder another source
// (SDI pair 4, carrying Dolby) does not take what the old source carried
// for the new one's (its plain pair would stream the encoded bits).
enum class RecallKind { IoMatrix, SamePreset, MadiPreset, OtherSourcePreset };

struct DecoderRecallRow_t {
    const char* name;
    SourceWord_t source; // what it carries, and where the cluster's meters and stream read it
    RecallKind recall;
    SourceWord_t after; // the same once the recall was made
};

TEST_F(StreamRoutesTest, RecallsKeepADecoderClusterOnWhatItsSourceCarries)
{
    const SourceWord_t dolby = {21, 192, 193};
    const SourceWord_t pcm = {0, 132, 133};
    const DecoderRecallRow_t rows[] = {
        {"an input-matrix recall while PCM", pcm, RecallKind::IoMatrix, pcm},
        {"a preset recall while PCM", pcm, RecallKind::SamePreset, pcm},
        {"a preset recall that moves the cluster to MADI 4/5 while Dolby", dolby, RecallKind::MadiPreset, {21, 3, 4}},
        {"a preset recall that gives the decoder another source, carrying Dolby, while PCM", pcm,
         RecallKind::OtherSourcePreset, dolby},
    };
    const std::vector<TestMeter_t> decoder = {{"Dolby", "DolbyDecoder", 1, 1, 1, 0, 0, "Left"},
                                              {"Dolby", "DolbyDecoder", 1, 1, 2, 0, 0, "Right"}};
    auto source = [](int pair) {
        return R"("DolbyInputSource":{"Type":"SDI","ConnectorType":"BNC","Cage":1,"InputNo":1,"Pair":)" +
               std::to_string(pair) + "}";
    };
    ASSERT_EQ(HwRevision(), 0); // fixed crosspoints: SDI on BNC cage 1 is block 0
    cJsonParseSysStatus::SetSysStatusTo(true);
    for (const DecoderRecallRow_t& row : rows) {
        SCOPED_TRACE(row.name);
        Recall(decoder, source(3));
        StartStream();
        Passes(50, row.source.word); // the player has read the source, the stream runs
        const std::vector<uint32_t> before = {uint32_t(row.source.left), uint32_t(row.source.right),
                                              uint32_t(row.source.left), uint32_t(row.source.right)};
        EXPECT_EQ(MeteredAndStreamed(), before) << "metered left, right, streamed left, right";
        EXPECT_TRUE(mpStream->IsStreamingEnabled());
        if (MeteredAndStreamed() != before || !mpStream->IsStreamingEnabled())
            continue;

        switch (row.recall) {
        case RecallKind::IoMatrix: RecallIoMatrix({{"AES", "HD15", 1, 1, 1}, {"AES", "HD15", 1, 1, 2}}); break;
        case RecallKind::SamePreset: Recall(decoder, source(3)); break;
        case RecallKind::MadiPreset:
            Recall({{"MADI", "BNC", 1, 1, 4, 0, 0, "Left"}, {"MADI", "BNC", 1, 1, 5, 0, 0, "Right"}});
            break;
        case RecallKind::OtherSourcePreset: Recall(decoder, source(4)); break;
        }
        const std::vector<uint32_t> after = {uint32_t(row.after.left), uint32_t(row.after.right),
                                             uint32_t(row.after.left), uint32_t(row.after.right)};
        bool moved = false;
        for (int pass = 0; pass < 120; ++pass) {
            Pass(row.after.word);
            const std::vector<uint32_t> now = MeteredAndStreamed();
            moved = moved || now == after;
            EXPECT_EQ(now, moved ? after : before) << (pass + 1) * 100 << " ms after the recall";
            if (now != (moved ? after : before))
                break;
        }
        EXPECT_TRUE(moved);
        EXPECT_TRUE(mpStream->IsStreamingEnabled());
    }
}

// The stream's status and the logic's stream follow whether the stream's
// cluster exists, whatever the order in which the stream information and
// the recalls came: with the cluster (meters 1 and 2 on MADI 4/5) it
// streams (Start 1, logic channels 3 and 4); without it (a preset without
// clusters) it is disabled (Start 0, the stream's gains at 0) under the
// same ClusterId, and a recall that brings the cluster back enables it
// again. An input-matrix recall processes the stream information again.
enum class StreamEvent { PresetWithCluster, PresetWithoutCluster, IoMatrixRecall, StreamInfo };

struct StatusStep_t {
    StreamEvent event;
    int start; // Start published after it; -1 not looked at
};

struct StatusOrderRow_t {
    const char* name;
    std::vector<StatusStep_t> steps;
};

TEST_F(StreamRoutesTest, TheStatusFollowsTheStreamsClusterWhateverTheOrderOfRecalls)
{
    using E = StreamEvent;
    const StatusOrderRow_t rows[] = {
        {"the cluster goes while streaming, an input-matrix recall, the cluster comes back",
         {{E::PresetWithCluster, -1}, {E::StreamInfo, 1}, {E::PresetWithoutCluster, 0}, {E::IoMatrixRecall, 0},
          {E::PresetWithCluster, 1}}},
        {"the stream asked for without the cluster, an input-matrix recall, the cluster comes",
         {{E::PresetWithoutCluster, -1}, {E::StreamInfo, 0}, {E::IoMatrixRecall, 0}, {E::PresetWithCluster, 1}}},
        {"the cluster goes while streaming and comes back, an input-matrix recall",
         {{E::PresetWithCluster, -1}, {E::StreamInfo, 1}, {E::PresetWithoutCluster, 0}, {E::PresetWithCluster, 1},
          {E::IoMatrixRecall, 1}}},
    };
    const std::vector<TestMeter_t> madi = {{"MADI", "BNC", 1, 1, 4, 0, 0, "Left"},
                                           {"MADI", "BNC", 1, 1, 5, 0, 0, "Right"}};
    cJsonParseSysStatus::SetSysStatusTo(true);
    for (const StatusOrderRow_t& row : rows) {
        SCOPED_TRACE(row.name);
        for (size_t n = 0; n < row.steps.size(); ++n) {
            const StatusStep_t& step = row.steps[n];
            SCOPED_TRACE("step " + std::to_string(n));
            switch (step.event) {
            case E::PresetWithCluster: Recall(madi); break;
            case E::PresetWithoutCluster: Recall(madi, "", 0); break;
            case E::IoMatrixRecall: RecallIoMatrix({{"AES", "HD15", 1, 1, 1}, {"AES", "HD15", 1, 1, 2}}); break;
            case E::StreamInfo: StartStream(); break;
            }
            Passes(30, 0);
            if (step.start < 0)
                continue;
            const rapidjson::Document status = LastStatus();
            ASSERT_TRUE(status.IsObject());
            EXPECT_EQ(status["ClusterId"].GetInt(), 1);
            EXPECT_EQ(status["Start"].GetUint(), unsigned(step.start));
            EXPECT_EQ(mpStream->IsStreamingEnabled(), step.start == 1);
            if (step.start == 1) {
                EXPECT_EQ(MeteredAndStreamed(), (std::vector<uint32_t>{3, 4, 3, 4}));
                EXPECT_FALSE(StreamSilent());
            } else {
                EXPECT_TRUE(StreamSilent()) << "a disabled stream streams nothing";
            }
        }
    }
}

} // namespace
