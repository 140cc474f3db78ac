// Rackd's version documents and streaming state as a process on the
// simulated board, judged by the state observer: "HwmVersionInfo" and
// "HwmZORVIKOptCardInfo" for the option card the board names and for an
// identity with damaged board records, and "HwmStreamingStatus" through the
// supervisor's status and a stream information waiting for the audio clock.

#include "RackdProcessFixture.h"
#include "testsupport/BoardProfile.h"

namespace {

using namespace testsupport;
using harness::ObservedMessage;
using harness::TopicIs;

class RackdVersionStreamingTest : public cRackdProcessTest
{
protected:
    static rapidjson::Document Parse(const std::string& text)
    {
        rapidjson::Document d;
        d.Parse(text.c_str());
        EXPECT_FALSE(d.HasParseError()) << text;
        return d;
    }
    // A document of topic on the local states endpoint whose text contains
    // every piece, observed after the message numbered from.
    std::optional<ObservedMessage> WaitForText(const std::string& topic, const std::vector<std::string>& pieces,
                                               size_t from = 0)
    {
        const std::string endpoint = StatesIpc();
        return observer.WaitFor(
            [&](const ObservedMessage& m) {
                if (m.Topic() != topic || m.endpoint != endpoint)
                    return false;
                for (const std::string& p : pieces)
                    if (m.Body().find(p) == std::string::npos)
                        return false;
                return true;
            },
            kTimeout, from);
    }
    // Both version documents, asked for by the supervisor's status until
    // they arrive (whatever the observer's subscription missed at start);
    // true once both were observed.
    bool WaitForVersionDocuments()
    {
        return ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                           [&] {
                               return observer.Count(TopicIs("HwmVersionInfo")) > 0 &&
                                      observer.Count(TopicIs("HwmZORVIKOptCardInfo")) > 0;
                           },
                           kTimeout, Millis(300));
    }
};

struct CardCase_t {
    int type;
    const char* qpn; // "" for no "OptionCard" member
    bool detected;
    bool present;
};

class RackdVersionPerCardTest : public RackdVersionStreamingTest, public ::testing::WithParamInterface<CardCase_t>
{
};

TEST_P(RackdVersionPerCardTest, VersionDocumentsNameTheBoardsOptionCard)
{
    const CardCase_t& c = GetParam();
    Options options;
    options.profile = Profile(c.type);
    StartRackd(options);
    ASSERT_TRUE(WaitForVersionDocuments()) << rackd.Describe();
    const auto info = observer.WaitFor(TopicIs("HwmVersionInfo"), Millis(0));
    ASSERT_TRUE(info.has_value());
    const rapidjson::Document d = Parse(info->Body());
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(d["Slot"].GetInt(), 0);
    EXPECT_EQ(d["HwmVersion"].GetString(), std::string("KespOne-v1.7.0"));
    EXPECT_EQ(d["ModulePresent"][0].GetBool(), c.present);
    const rapidjson::Value& pcb = d["PcbInfo"];
    EXPECT_EQ(pcb["Motherboard"]["QPN"].GetString(), std::string("604283"));
    if (*c.qpn == '\0') {
        EXPECT_FALSE(pcb.HasMember("OptionCard"));
    } else {
        ASSERT_TRUE(pcb.HasMember("OptionCard"));
        EXPECT_EQ(pcb["OptionCard"]["QPN"].GetString(), std::string(c.qpn));
    }
    const auto detected = observer.WaitFor(TopicIs("HwmZORVIKOptCardInfo"), Millis(0));
    ASSERT_TRUE(detected.has_value());
    EXPECT_EQ(detected->Body(), std::string("{\"Detected\" : ") + (c.detected ? "true" : "false") + "}");
}

INSTANTIATE_TEST_SUITE_P(Cards, RackdVersionPerCardTest,
                         ::testing::Values(CardCase_t{1, "604859", false, true}, CardCase_t{5, "604217", true, true},
                                           CardCase_t{7, "", false, false}));

// Board records holding bytes that are not UTF-8, as a damaged EEPROM holds
// them: both documents are still published, valid UTF-8, without the record
// whose name is damaged and with U+FFFD in another's part number, and the
// damage reaches the log.
TEST_F(RackdVersionStreamingTest, DamagedBoardRecordsStillLetBothDocumentsOut)
{
    Options options;
    options.profile = MainProfile(
        "{\"serial\":\"100001\",\"managementMac\":\"02:00:00:10:00:01\",\"boards\":["
        "{\"name\":\"Motherboard\",\"qpn\":\"604283\",\"artRev\":\"A\",\"assyRev\":\"1\"},"
        "{\"name\":\"LCD \xFF\xFE\",\"qpn\":\"Empty\"},{\"name\":\"Ovrel Option Card\",\"qpn\":\"Empty\"},"
        "{\"name\":\"Reserved   \",\"qpn\":\"Emp\xFFy\"}]}");
    StartRackd(options);
    ASSERT_TRUE(WaitForVersionDocuments()) << rackd.Describe();
    const auto info = observer.WaitFor(TopicIs("HwmVersionInfo"), Millis(0));
    ASSERT_TRUE(info.has_value());
    rapidjson::Document d;
    d.Parse<rapidjson::kParseValidateEncodingFlag>(info->Body().c_str());
    ASSERT_FALSE(d.HasParseError()) << info->Body();
    const rapidjson::Value& pcb = d["PcbInfo"];
    std::vector<std::string> boards;
    for (auto it = pcb.MemberBegin(); it != pcb.MemberEnd(); ++it)
        boards.emplace_back(it->name.GetString());
    EXPECT_EQ(boards, (std::vector<std::string>{"Motherboard", "Reserved   ", "OptionCard"})) << info->Body();
    EXPECT_EQ(pcb["Motherboard"]["QPN"].GetString(), std::string("604283"));
    EXPECT_EQ(pcb["Reserved   "]["QPN"].GetString(), std::string("Emp\xEF\xBF\xBDy"));
    EXPECT_EQ(d["SfpInfo"].Size(), 4u);
    EXPECT_TRUE(WaitUntil([&] { return Logged("texts not valid UTF-8") > 0; }, kTimeout));
}

TEST_F(RackdVersionStreamingTest, StreamingStateFollowsStatusAndStreamInformation)
{
    StartRackd({});
    ASSERT_TRUE(WaitForText("HwmStreamingStatus", {"\"Streaming\":\"Initializing\""}).has_value())
        << "before the supervisor's status";
    ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                            [&] {
                                return observer.Count([&](const ObservedMessage& m) {
                                           return m.Topic() == "HwmStreamingStatus" &&
                                                  m.Body().find("\"Streaming\":\"Disabled\"") != std::string::npos;
                                       }) > 0;
                            },
                            kTimeout, Millis(300)));

    // The audio clock cannot lock before the player has set up its
    // multiplier: the stream waits for the lock (its processing is shown on
    // the simulated board by the stream handler's own tests).
    ASSERT_TRUE(peers.appServer.PublishUntil(
        "AppStreamInfo", R"({"Start":true,"ClusterId":0,"MeterSet":0,"CmdTS":4242,"UserID":7})",
        [&] {
            return observer.Count([&](const ObservedMessage& m) {
                       return m.Topic() == "HwmStreamingStatus" &&
                              m.Body().find("\"Streaming\":\"Waiting\"") != std::string::npos;
                   }) > 0;
        },
        kTimeout, Millis(1500)));

    // Repeated while nothing changes: every two seconds on the board; the
    // bound allows for a loaded machine running sanitizer builds, and still
    // tells a periodic document from one sent only on a change (which would
    // not come again at all).
    const auto a = WaitForText("HwmStreamingStatus", {"\"Streaming\":\"Waiting\""}, observer.Messages().size());
    ASSERT_TRUE(a.has_value());
    const rapidjson::Document d = Parse(a->Body());
    EXPECT_EQ(d["ClockSignalStatus"].GetInt(), 0);
    EXPECT_EQ(d["Start"].GetUint(), 0u);
    EXPECT_EQ(d["SignalStatusStr"].GetString(), std::string("Signal Unlocked"));
    const auto b = WaitForText("HwmStreamingStatus", {"\"Streaming\":\"Waiting\""}, observer.Messages().size());
    ASSERT_TRUE(b.has_value());
    EXPECT_LE(std::chrono::duration_cast<Millis>(b->at - a->at).count(), 6000);
}

} // namespace
