// The menu's state holder: merges from pages and meter displays, and the
// whole record sent each time, over real sockets (hardware-manager
// requests, the Dolby zoom pair and the application server's requests).

#include "shell/PeerCommHandler.h"

#include "FpMessagingTest.h"
#include "MenuTestSupport.h"
#include "JsonPublishWeb.h"
#include "MqNames.h"
#include "Singleton.h"
#include "ZmqQtPublisher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace touchdeck;
using fptest::Ms;

namespace {

constexpr const char* kZoom = "ZoomUnderTest.ipc";

class PeerCommTest : public fptest::cFpMessagingTest
{
protected:
    // The publishers' sockets are set up and handed to the handler before the recorder starts. One
    // message is then pushed through each of the three endpoints, so that a late connection cannot
    // swallow the first message a test counts on.
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        mHwmPub.InitSocket(mqnames::kFpMeterPub);
        mZoomPub.InitSocket(kZoom);
        mHandler.InitPublishers(&mHwmPub);
        mHandler.InitDolbyZoomPublisher(&mZoomPub);
        ASSERT_TRUE(mRecorder.StartIpc({mqnames::kFpRequest, mqnames::kFpMeterPub, kZoom}));
        // Through on all three endpoints before anything counts.
        mNext = menutest::ThroughEach(mRecorder, {{[&] { mHandler.sltShowVideo(true); }, menutest::FenceOn(mHwmPub)},
                                                  {[&] { mHandler.sltPublishDolbyPair(9); }, menutest::FenceOn(mZoomPub)},
                                                  {[&] {
                                                       UnitSettings_s unit = InitialUnitSettings();
                                                       mHandler.sltSetUnitSettings(&unit, PAGE_HDMI_SETTINGS);
                                                   },
                                                   menutest::WebSocketFence::Put}});
        ASSERT_GT(mNext, 0u);
    }
    // Resets the singletons so that no state reaches the next test through them.
    void TearDown() override { SingletonRegistry::ResetAll(); }

    // The next message's topic and body (checked against the table).
    std::vector<std::string> Next() { return menutest::NextChecked(mRecorder, &mNext); }
    // Nothing more arrives (a short look after a marker).
    void ExpectNothingMore()
    {
        // Sends a marker and expects it as the next message. Anything recorded ahead of it would
        // come out of Next() in its place and fail the comparison, so no long wait for silence is
        // needed.
        mHandler.sltShowVideo(false);
        EXPECT_EQ(Next(), (std::vector<std::string>{"FpSwitchVideo", R"({"ShowVideo":false})"}));
    }

    cZmqQtPublisher mHwmPub;
    cZmqQtPublisher mZoomPub;
    // Declared after the two publishers it holds pointers to, so it is destroyed before them.
    cPeerCommHandler mHandler;
    fptest::cFpPeerRecorder mRecorder;
    // Position of the next unread message in the recorder. Next() moves it on; a test that reads
    // the recorder directly has to do so itself.
    size_t mNext = 0;
};

// Writes the values without spaces, as the bodies are compared as text. It reads indexes 0 to 15,
// so the vector must hold at least 16 values.
std::string Array16(const std::vector<int>& values)
{
    std::string out = "[";
    for (size_t i = 0; i < 16; ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out + "]";
}

TEST_F(PeerCommTest, MuteRangeKeepsTheOtherChannelsAndSendsAllSixteen)
{
    uint8_t in[16] = {};
    // The range excludes its end: 4 to 8 copies channels 4, 5, 6 and 7. The other channels show 1,
    // the mute value the handler starts with.
    mHandler.sltPublishMute(in, 4, 8);
    EXPECT_EQ(Next(), (std::vector<std::string>{
                          "FpReqMuteSettings",
                          R"({"MuteSettings":)" + Array16({1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}) + "}"}));
    mHandler.sltPublishMute(in, 3, 3); // an empty range sends the stored mutes
    EXPECT_EQ(Next()[1], R"({"MuteSettings":)" + Array16({1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}) + "}");
    uint8_t all[16];
    std::memset(all, 0, sizeof(all));
    mHandler.sltPublishMute(all, -5, 30); // indexes outside 0..15 are never copied
    EXPECT_EQ(Next()[1], R"({"MuteSettings":)" + Array16(std::vector<int>(16, 0)) + "}");
}

TEST_F(PeerCommTest, GainsAndRoutesAreStoredAndSentOnlyWhenAsked)
{
    int16_t gains[16] = {};
    gains[2] = -6;
    gains[3] = 12;
    // Stores channel 2 as -6 and sends nothing, the last argument being false.
    mHandler.sltPublishVolumeGain(gains, 2, 3, false);
    gains[2] = 0;
    // The input now has 0 for channel 2, but the range 3 to 4 copies channel 3 alone. The message
    // must therefore carry the stored -6 next to the new 12.
    mHandler.sltPublishVolumeGain(gains, 3, 4, true);
    std::vector<int> expected(16, 0);
    expected[2] = -6;
    expected[3] = 12;
    EXPECT_EQ(Next(), (std::vector<std::string>{"FpChannelGainDb", R"({"ChannelGain":)" + Array16(expected) + "}"}));
    uint8_t routes[16] = {1, 2, 3};
    // Takes routes 0 and 1; the 3 at index 2 lies outside the range and must not appear in the
    // message.
    mHandler.sltPublishSpeakerRoute(routes, 0, 2, true);
    EXPECT_EQ(Next(), (std::vector<std::string>{"FpSpeakerAssign",
                                                R"({"SpeakerRoutes":)" + Array16({1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "}"}));
    mHandler.sltPublishSpeakerRoute(routes, 0, 16, false);
    ExpectNothingMore();
}

TEST_F(PeerCommTest, ZoomPairOnItsOwnEndpointAndPeerDocumentsUnchanged)
{
    mHandler.sltPublishDolbyPair(0);
    const auto zoom = mRecorder.WaitFor(mqnames::kTopicDolbyZoomPair, Ms(5000), mNext);
    ASSERT_TRUE(zoom);
    EXPECT_EQ(zoom->body, R"({"Pair":0})");
    // WaitFor() was given the position by value, so the zoom message has to be stepped over by
    // hand before Next() is used again.
    ++mNext;
    // Shares its topic with the handler's own speaker routes, yet the body must come out character
    // for character as it was given.
    mHandler.sltSendPeerMsgsToBarviewIPC("FpSpeakerAssign", R"({"MeterNumber":1,"SpeakerAssignmentStr":"L","SpeakerAssignment":1})");
    EXPECT_EQ(Next(), (std::vector<std::string>{"FpSpeakerAssign",
                                                R"({"MeterNumber":1,"SpeakerAssignmentStr":"L","SpeakerAssignment":1})"}));
}

ToneControl_s ToneIn()
{
    ToneControl_s in{};
    in.TrebleDb = 5;
    in.BassDb = -4;
    in.DelayMs = 30;
    in.AlwaysOn = 1;
    in.VolumeReference = -12;
    in.LowCutOn = 1;
    in.OriginFromFp = 1;
    in.Save = 0;
    std::strcpy(in.SpeakerMute, "Never Mute");
    return in;
}

TEST_F(PeerCommTest, ToneMergesOnlyTheFieldsOfThePage)
{
    ToneControl_s in = ToneIn();
    // The input also has AlwaysOn, LowCutOn and OriginFromFp set, but they do not belong to this
    // page, so the message still shows 0 and false for them.
    mHandler.sltSetToneControl(&in, PAGE_SPEAKER_OPTIONS);
    EXPECT_EQ(Next(), (std::vector<std::string>{
                          "FpReqSpeakerOptions",
                          R"({"TrebleDb":5,"BassDb":-4,"DelayMs":30,"VolumeReference":-12,"AlwaysOn":0,"LowCutOn":false,)"
                          R"("Save":false,"OriginFromFp":false,"SpeakerMute":"Never Mute"})"}));
    in = ToneControl_s{};
    in.AlwaysOn = 1;
    in.LowCutOn = 1;
    in.Save = 1;
    std::strcpy(in.SpeakerMute, "Always Mute");
    // The rest of the input is zero here. Treble 5, bass -4, delay 30 and volume reference -12
    // must survive from the first call, as this page does not supply them.
    mHandler.sltSetToneControl(&in, PAGE_SPEAKER_SETTINGS);
    EXPECT_EQ(Next()[1], R"({"TrebleDb":5,"BassDb":-4,"DelayMs":30,"VolumeReference":-12,"AlwaysOn":1,"LowCutOn":true,)"
                         R"("Save":true,"OriginFromFp":false,"SpeakerMute":"Always Mute"})");
}

TEST_F(PeerCommTest, WholeToneFromElsewhereIsSentOnlyFromThePanel)
{
    ToneControl_s in = ToneIn();
    in.OriginFromFp = 0;
    // The main menu page stands for a whole record. With OriginFromFp at 0 it is stored, as the
    // treble check shows, but not sent.
    mHandler.sltSetToneControl(&in, PAGE_MAIN_MENU);
    ExpectNothingMore();
    EXPECT_EQ(mHandler.Tone().TrebleDb, 5);
    in.OriginFromFp = 1;
    mHandler.sltSetToneControl(&in, PAGE_MAIN_MENU);
    EXPECT_EQ(Next()[1], R"({"TrebleDb":5,"BassDb":-4,"DelayMs":30,"VolumeReference":-12,"AlwaysOn":1,"LowCutOn":true,)"
                         R"("Save":false,"OriginFromFp":true,"SpeakerMute":"Never Mute"})");
    // Saving sends once with Save set; saving again without a change sends nothing.
    mHandler.sltSaveToneControl();
    EXPECT_EQ(Next()[1], R"({"TrebleDb":5,"BassDb":-4,"DelayMs":30,"VolumeReference":-12,"AlwaysOn":1,"LowCutOn":true,)"
                         R"("Save":true,"OriginFromFp":true,"SpeakerMute":"Never Mute"})");
    // Save is already set in the stored record, so there is no change to send.
    mHandler.sltSaveToneControl();
    ExpectNothingMore();
    // A record of the panel's own is not overwritten by the server's.
    ToneControl_s server{};
    server.TrebleDb = -9;
    // The stored record has OriginFromFp set, so the server's -9 is dropped and the treble stays
    // at 5.
    mHandler.sltSetValues(&server);
    EXPECT_EQ(mHandler.Tone().TrebleDb, 5);
}

TEST_F(PeerCommTest, ServerToneIsTakenWithoutPublishing)
{
    ToneControl_s server = ToneIn();
    server.OriginFromFp = 0;
    // Set in the input to show that it is not taken over: the stored record keeps Save at 0 while
    // the other values arrive.
    server.Save = 1;
    mHandler.sltSetValues(&server);
    EXPECT_EQ(mHandler.Tone().TrebleDb, 5);
    EXPECT_EQ(mHandler.Tone().Save, 0);
    ExpectNothingMore();
}

TEST_F(PeerCommTest, UnitSettingsFromTheServerAreNeverSent)
{
    UnitSettings_s in{};
    in.Brightness = 70;
    in.RotarySourceSelect = 2;
    in.HdmiDisplay = 1;
    std::strcpy(in.PixelFormat, "YCbCr422");
    in.Save = 1;
    // The second argument marks the source as the server instead of a page; the record is stored
    // without a message, even with Save set.
    mHandler.sltSetUnitSettings(&in, kUnitSettingsFromServer);
    ExpectNothingMore();
    EXPECT_EQ(mHandler.Unit().Brightness, 70);
    UnitSettings_s lcd{};
    lcd.Brightness = 40;
    lcd.EightMetersMode = 1;
    lcd.HdmiDisplay = 0; // not this page's field
    lcd.Save = 1;
    // Brightness 40 and the eight meters mode come from this page, while HdmiDisplay and the pixel
    // format stay as the server gave them. The message says OriginFromFp true although the input
    // left it at zero.
    mHandler.sltSetUnitSettings(&lcd, PAGE_UNIT_CONFIG);
    EXPECT_EQ(Next(), (std::vector<std::string>{
                          "FpUnitSettings",
                          R"({"Brightness":40,"RetainUserMutes":false,"AesTermination":false,"8MetersMode":true,)"
                          R"("RotarySourceSelect":0,"OSDVideoInfo":0,"HDMISettings":{"HdmiDisplay":true,"UseEdid":false,)"
                          R"("PixelFormat":"YCbCr422"},"Save":true,"OriginFromFp":true})"}));
}

TEST(PeerCommHandler, WithoutPublishersNothingIsSentOrBroken)
{
    // Neither publisher is set, so the sending calls have nowhere to send. The merges must happen
    // all the same: mute 0 and treble 5 are read back at the end.
    cPeerCommHandler handler;
    uint8_t mutes[16] = {};
    handler.sltPublishMute(mutes, 0, 16);
    handler.sltShowVideo(true);
    handler.sltPublishDolbyPair(1);
    handler.sltSendPeerMsgsToBarviewIPC("x", "y");
    ToneControl_s tone = ToneIn();
    handler.sltSetToneControl(&tone, PAGE_SPEAKER_OPTIONS);
    EXPECT_EQ(handler.Mutes()[0], 0);
    EXPECT_EQ(handler.Tone().TrebleDb, 5);
}

} // namespace
