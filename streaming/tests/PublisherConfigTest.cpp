// The external streaming configuration: which documents are taken and which
// are refused (whole), the values derived from a taken one, the reset after
// a refusal, and the publish token's known answer.

#include "PublishToken.h"
#include "PublisherConfig.h"
#include "RelaySettings.h"

#include "testbed/GstTestEnv.h"

#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <gst/gst.h>
#include <unistd.h>

using testsupport::cRunRootTest;

namespace {

// A valid document; a case replaces one "key":value pair or drops it.
const std::string kValid = R"({"CustomerDetails":{"CustomerID":7,"CreatedForProbeID":"U1"},)"
                           R"("ZorvikStreams":{"Host":"media.example.net","Port":5443,)"
                           R"("WS_AudioStream_Endpoint":"/WebRTCAppEE/websocket","StreamToken":"s3cr3t"}})";

std::string Replace(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.substr(0, at) + to + text.substr(at + from.size());
}

class PublisherConfigTest : public cRunRootTest
{
protected:
    std::string Write(const std::string& text)
    {
        const std::string path = mRunRoot.Path() + "/conf.json";
        std::ofstream(path) << text;
        return path;
    }

    bool Load(const std::string& text, std::vector<std::string>* lines = nullptr)
    {
        const std::string path = Write(text);
        return mConfig.Load(path.c_str(), [lines](const std::string& line) {
            if (lines != nullptr)
                lines->push_back(line);
        });
    }

    void ExpectReset()
    {
        EXPECT_FALSE(mConfig.Loaded());
        EXPECT_EQ(mConfig.CustomerId(), 0);
        EXPECT_EQ(mConfig.Unit(), "");
        EXPECT_EQ(mConfig.Host(), "");
        EXPECT_EQ(mConfig.Port(), 443);
        EXPECT_EQ(mConfig.Endpoint(), "");
        EXPECT_TRUE(mConfig.StreamToken().Empty());
        EXPECT_TRUE(mConfig.TurnPassword().Empty());
        EXPECT_FALSE(mConfig.HostIsAddress());
    }

    cPublisherConfig mConfig;
};

TEST_F(PublisherConfigTest, AValidDocumentGivesEveryValue)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(Load(kValid, &lines));
    EXPECT_EQ(mConfig.CustomerId(), 7);
    EXPECT_EQ(mConfig.Unit(), "U1");
    EXPECT_EQ(mConfig.Host(), "media.example.net");
    EXPECT_FALSE(mConfig.HostIsAddress());
    EXPECT_EQ(mConfig.Port(), 5443);
    EXPECT_EQ(mConfig.Endpoint(), "/WebRTCAppEE/websocket");
    EXPECT_EQ(mConfig.StreamToken().View(), "s3cr3t");
    EXPECT_EQ(lines, (std::vector<std::string>{"CustomerDetails: CustomerID 7", "CustomerDetails: CreatedForProbeID U1",
                                                "ZorvikStreams: Host media.example.net", "ZorvikStreams: Port 5443",
                                                "ZorvikStreams: WS_AudioStream_Endpoint /WebRTCAppEE/websocket"}));
}

TEST_F(PublisherConfigTest, DocumentsAreTakenOrRefusedWhole)
{
    struct Case
    {
        const char* what;
        std::string document;
        bool taken;
    } cases[] = {
        {"customer 0", Replace(kValid, "\"CustomerID\":7", "\"CustomerID\":0"), false},
        {"customer as text", Replace(kValid, "\"CustomerID\":7", "\"CustomerID\":\"7\""), false},
        {"no unit", Replace(kValid, ",\"CreatedForProbeID\":\"U1\"", ""), false},
        {"port 0", Replace(kValid, "\"Port\":5443", "\"Port\":0"), false},
        {"port 65536", Replace(kValid, "\"Port\":5443", "\"Port\":65536"), false},
        {"port 65535", Replace(kValid, "\"Port\":5443", "\"Port\":65535"), true},
        {"port -1", Replace(kValid, "\"Port\":5443", "\"Port\":-1"), false},
        {"no port", Replace(kValid, "\"Port\":5443,", ""), false},
        {"empty host", Replace(kValid, "\"Host\":\"media.example.net\"", "\"Host\":\"\""), false},
        {"host with a slash", Replace(kValid, "media.example.net", "media.example.net/x"), false},
        {"host with a blank", Replace(kValid, "media.example.net", "media example"), false},
        {"host with an at sign", Replace(kValid, "media.example.net", "user@media"), false},
        {"dotted host", Replace(kValid, "media.example.net", "10.1.2.3"), true},
        {"no token", Replace(kValid, ",\"StreamToken\":\"s3cr3t\"", ""), false},
        {"empty token", Replace(kValid, "\"StreamToken\":\"s3cr3t\"", "\"StreamToken\":\"\""), false},
        {"unit with an underscore", Replace(kValid, "\"U1\"", "\"U_1\""), false},
        {"unit with a quote", Replace(kValid, "\"U1\"", "\"U\\\"1\""), false},
        {"unit with a slash", Replace(kValid, "\"U1\"", "\"U/1\""), false},
        {"unit with a question mark", Replace(kValid, "\"U1\"", "\"U?1\""), false},
        {"unit with a hash", Replace(kValid, "\"U1\"", "\"U#1\""), false},
        {"unit with a blank", Replace(kValid, "\"U1\"", "\"U 1\""), false},
        {"unit with a tab", Replace(kValid, "\"U1\"", "\"U\\t1\""), false},
        {"unit with a zero byte", Replace(kValid, "\"U1\"", "\"U\\u00001\""), false},
        {"unit of 127", Replace(kValid, "\"U1\"", "\"" + std::string(127, 'u') + "\""), true},
        {"unit of 128", Replace(kValid, "\"U1\"", "\"" + std::string(128, 'u') + "\""), false},
        {"endpoint without a slash", Replace(kValid, "\"/WebRTCAppEE/websocket\"", "\"WebRTCAppEE\""), false},
        {"endpoint with a query", Replace(kValid, "/websocket\"", "/websocket?x=1\""), false},
        {"endpoint with a hash", Replace(kValid, "/websocket\"", "/websocket#x\""), false},
        {"empty STUN counts as absent",
         Replace(kValid, "\"StreamToken\"", "\"Stun_Server\":\"\",\"StreamToken\""), true},
        {"STUN with a port", Replace(kValid, "\"StreamToken\"", "\"Stun_Server\":\"stun.example:3478\",\"StreamToken\""),
         true},
        {"STUN with a bad port",
         Replace(kValid, "\"StreamToken\"", "\"Stun_Server\":\"stun.example:99999\",\"StreamToken\""), false},
        {"TURN without user or password",
         Replace(kValid, "\"StreamToken\"", "\"Turn_Server\":\"turn.example:3478\",\"StreamToken\""), false},
        {"TURN with an empty password",
         Replace(kValid, "\"StreamToken\"",
                 "\"Turn_Server\":\"t.example\",\"Username\":\"u\",\"Password\":\"\",\"StreamToken\""),
         false},
        {"TURN with user and password",
         Replace(kValid, "\"StreamToken\"",
                 "\"Turn_Server\":\"t.example\",\"Username\":\"u\",\"Password\":\"p@ss word ! x\",\"StreamToken\""),
         true},
        {"empty TURN: user and password not read",
         Replace(kValid, "\"StreamToken\"", "\"Turn_Server\":\"\",\"Username\":7,\"StreamToken\""), true},
        {"relative CA file", Replace(kValid, "\"StreamToken\"", "\"Ca_File\":\"ca.pem\",\"StreamToken\""), false},
        {"absolute CA file", Replace(kValid, "\"StreamToken\"", "\"Ca_File\":\"/etc/ca.pem\",\"StreamToken\""),
         true},
        {"unknown keys", Replace(kValid, "\"StreamToken\"", "\"Extra\":[1,2],\"StreamToken\""), true},
        {"no CustomerDetails", Replace(kValid, "\"CustomerDetails\"", "\"Customer\""), false},
        {"no ZorvikStreams", Replace(kValid, "\"ZorvikStreams\"", "\"Streams\""), false},
        {"not JSON", "{\"CustomerDetails\":", false},
        {"an array", "[1,2]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.document), c.taken) << c.document;
        if (!c.taken)
            ExpectReset();
    }
}

TEST_F(PublisherConfigTest, ARefusedDocumentResetsWhatAnEarlierOneSet)
{
    ASSERT_TRUE(Load(kValid));
    ASSERT_FALSE(Load(Replace(kValid, "\"Port\":5443", "\"Port\":0")));
    ExpectReset();
    ASSERT_FALSE(mConfig.Load((mRunRoot.Path() + "/missing.json").c_str()));
    ExpectReset();
    ASSERT_FALSE(mConfig.Load(mRunRoot.Path().c_str())); // a folder
    ExpectReset();
}

TEST_F(PublisherConfigTest, SecretsNeverReachTheConsoleLines)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(Load(Replace(kValid, "\"StreamToken\"",
                             "\"Turn_Server\":\"t.example\",\"Username\":\"usr-9\",\"Password\":\"pw-9\",\"StreamToken\""),
                     &lines));
    EXPECT_EQ(mConfig.TurnUser().View(), "usr-9");
    EXPECT_EQ(mConfig.TurnPassword().View(), "pw-9");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("usr-9"), std::string::npos) << line;
        EXPECT_EQ(line.find("pw-9"), std::string::npos) << line;
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    }
    lines.clear();
    ASSERT_FALSE(Load(Replace(kValid, ",\"StreamToken\":\"s3cr3t\"", ""), &lines));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ZorvikStreams: StreamToken not found"), lines.end());
}

TEST_F(PublisherConfigTest, RelaysReachWebrtcbinWithUserAndPasswordEscaped)
{
    ASSERT_TRUE(Load(Replace(kValid, "\"StreamToken\"",
                             "\"Stun_Server\":\"stun.example:3478\",\"Turn_Server\":\"turn.example:3478\","
                             "\"Username\":\"u:ser\",\"Password\":\"p@ss word ! filesink location=x\",\"StreamToken\"")));
    EXPECT_EQ(StunUri(mConfig), "stun://stun.example:3478");
    // RFC 3986: everything but the unreserved characters percent-encoded.
    EXPECT_EQ(TurnUri(mConfig).View(),
              "turn://u%3Aser:p%40ss%20word%20%21%20filesink%20location%3Dx@turn.example:3478");
    streamtest::InitGstForTests();
    GstElement* webrtc = gst_element_factory_make("webrtcbin", nullptr);
    ASSERT_NE(webrtc, nullptr);
    ApplyRelays(webrtc, mConfig);
    gchar* stun = nullptr;
    gchar* turn = nullptr;
    g_object_get(webrtc, "stun-server", &stun, "turn-server", &turn, nullptr);
    EXPECT_STREQ(stun, "stun://stun.example:3478");
    // webrtcbin keeps the URI in its own form; its ICE agent splits the user
    // part at the first ':' and unescapes each half.
    ASSERT_NE(turn, nullptr);
    EXPECT_NE(std::string(turn).find("@turn.example:3478"), std::string::npos) << turn;
    EXPECT_EQ(std::string(turn).find(' '), std::string::npos) << turn;
    g_free(stun);
    g_free(turn);
    gst_object_unref(webrtc);
    EXPECT_NE(access("x", F_OK), 0) << "the password built an element";
    ASSERT_TRUE(Load(kValid));
    EXPECT_EQ(StunUri(mConfig), "");
    EXPECT_TRUE(TurnUri(mConfig).Empty());
}

TEST(StreamIdTest, FormsByStreamNumber)
{
    struct Case
    {
        int customer;
        const char* unit;
        int number;
        const char* id;
    } cases[] = {
        {7, "U1", 1, "C7_U1_1_astream"}, {7, "U1", 0, "C7_U1_0_vstream"}, {7, "U1", 5, "C7_U1_5_dstream"},
        {7, "U1", 4, "C7_U1_4_astream"}, {0, "U1", 1, ""},                {7, "", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenerateStreamId(c.customer, c.unit, c.number), c.id) << c.number;
    EXPECT_EQ(GenerateAudioStreamId(7, "U1", 5), "C7_U1_5_astream");
    EXPECT_EQ(GenerateAudioStreamId(7, "U1", 0), "C7_U1_0_astream");
}

TEST(PublishTokenTest, KnownAnswer)
{
    // SHA-256 of "C7_U1_1_astream" "publish" "s3cr3t", computed outside the
    // project.
    const cSecret input = PublishTokenInput("C7_U1_1_astream", cSecret("s3cr3t"));
    EXPECT_EQ(input.View(), "C7_U1_1_astreampublishs3cr3t");
    EXPECT_EQ(PublishToken(input).View(), "8ea65c9874d0d10e3734ff2a8da99bf1993b3cdf07cb8f80c74c9fffcefe139c");
    // FIPS 180-2's example: SHA-256("abc").
    EXPECT_EQ(PublishToken(cSecret("abc")).View(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(SecretTest, CopiesMovesAndClears)
{
    cSecret a("top");
    cSecret b = a;
    EXPECT_EQ(b.View(), "top");
    cSecret c = std::move(a);
    EXPECT_EQ(c.View(), "top");
    EXPECT_TRUE(a.Empty());
    c.Append("-up");
    EXPECT_EQ(c.View(), "top-up");
    c.Clear();
    EXPECT_TRUE(c.Empty());
    EXPECT_STREQ(c.c_str(), "");
}

} // namespace
