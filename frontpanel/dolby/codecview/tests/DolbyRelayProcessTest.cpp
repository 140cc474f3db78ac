// The decoder status across the Dolby programs: the real Metaview reads the
// decoder's metadata and publishes the status, the real Codecview lays its
// meters out by it and passes the same record on to the menu (played here by
// a recorder), and the programme the operator steps to on Codecview goes
// back towards the decoder while the status keeps coming. Both programs run
// offscreen in one run root; the decoder is a stand-in that writes its
// metadata message word by word from the message description.

#include "DolbyStatusBytes.h"
#include "FpMessagingTest.h"
#include "FpProbeReader.h"
#include "MqNames.h"

#include "testsupport/Process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using fptest::FpRecordedMessage;
using fptest::Ms;
using namespace mqnames;

namespace {

// "DolbyMetadataEvent" frame 2 of a Dolby E stream: 32-bit little-endian
// words; 0 the protocol version (3), 1 the SMPTE ST 338 data type (28,
// Dolby E), 2 the program configuration, 3 and 4 the frame rates, 5 the
// sub-segment, 6 the program count, 7 the current program, then eight
// 55-word program records from word 9.
std::string DolbyEMetadata(int32_t programConfig, int32_t programs)
{
    std::vector<int32_t> words(9 + 8 * 55, 0);
    words[0] = 3;
    words[1] = 28;
    words[2] = programConfig;
    words[3] = 3;
    words[4] = 3;
    words[6] = programs;
    words[7] = 0;
    for (int record = 0; record < 8; ++record)
        words[9 + 55 * size_t(record)] = record;
    std::string frame;
    for (int32_t word : words) {
        const uint32_t u = static_cast<uint32_t>(word);
        for (int shift = 0; shift < 32; shift += 8)
            frame.push_back(static_cast<char>((u >> shift) & 0xFF));
    }
    return frame;
}

int32_t Le32(const std::string& bytes, size_t at)
{
    uint32_t u = 0;
    for (size_t b = 0; b < 4; ++b)
        u |= uint32_t(uint8_t(bytes[at + b])) << (8 * b);
    return int32_t(u);
}

class DolbyRelayTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mDecoder.BindIpc(kDlbMetadataPub));
        ASSERT_TRUE(mHwm.BindIpc(kHwmStatesIpc));
        ASSERT_TRUE(mMenu.StartIpc({kCodecviewPub}));
        ASSERT_TRUE(mMetaviewOut.StartIpc({kMetaviewPub}));
        Start(mMetaview, METAVIEW_PATH, {});
        Start(mCodecview, CODECVIEW_PATH, {"UNIT_FP_PROBE=" + mRunRoot.Path() + "/probe", "UNIT_FP_INPUT=1"});
    }

    void TearDown() override
    {
        mStreaming = false;
        if (mDecoderThread.joinable())
            mDecoderThread.join();
        mCodecview.Stop();
        mMetaview.Stop();
    }

    void Start(testsupport::cProcess& program, const char* path, std::vector<std::string> env)
    {
        testsupport::cProcess::Options options;
        env.push_back("QT_QPA_PLATFORM=offscreen");
        options.env = env;
        options.stdinPipe = true;
        ASSERT_TRUE(program.Start({path}, options)) << program.StartError();
    }

    fptest::cFpFakePublisher mDecoder;
    fptest::cFpFakePublisher mHwm;
    fptest::cFpPeerRecorder mMenu;
    fptest::cFpPeerRecorder mMetaviewOut;
    testsupport::cProcess mMetaview;
    testsupport::cProcess mCodecview;
    std::thread mDecoderThread;
    std::atomic<bool> mStreaming{false};
};

TEST_F(DolbyRelayTest, TheDecoderStatusReachesTheMenuThroughBothProgramsAndTheProgrammeStepsBack)
{
#ifdef CODECVIEW_NO_TEST_INPUT
    GTEST_SKIP() << "Codecview was built without its test input hook (UNIT_FP_TEST_INPUT)";
#endif
    ASSERT_TRUE(mCodecview.WaitForOutput("DovEvuZira: Starting event loop.", Ms(30000))) << mCodecview.Describe();

    // The decoder publishes its metadata 30 times a second.
    const std::string metadata = DolbyEMetadata(3, 4);
    mStreaming = true;
    mDecoderThread = std::thread([&] {
        while (mStreaming) {
            mDecoder.Publish({kTopicDolbyMetadataEvent, metadata});
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    });

    const auto relayed = mMenu.WaitFor(kTopicDolbyDecoderStatus, Ms(30000));
    ASSERT_TRUE(relayed) << mMetaview.Describe() << "\n" << mCodecview.Describe();
    ASSERT_EQ(relayed->body.size(), 56u);
    EXPECT_EQ(std::string(relayed->body.c_str() + 0), "Decoding");
    EXPECT_EQ(std::string(relayed->body.c_str() + 16), "E");
    EXPECT_EQ(uint8_t(relayed->body[32]), 4); // programs
    EXPECT_EQ(Le32(relayed->body, 36), 1);    // Dolby E
    EXPECT_EQ(Le32(relayed->body, 52), 3);    // program configuration 4+2+2

    // Codecview passes on the record Metaview sent, unchanged. (The first
    // records flag the change of stream; a recorder may have joined after
    // them, so a later record is compared.)
    ASSERT_TRUE(testsupport::WaitUntil([&] { return mMenu.Count(kTopicDolbyDecoderStatus) >= 10; }, Ms(10000)));
    std::string later;
    for (const FpRecordedMessage& m : mMenu.Messages()) {
        if (m.topic == kTopicDolbyDecoderStatus)
            later = m.body;
    }
    EXPECT_EQ(later[44], 0) << "a later record does not flag a change";
    EXPECT_TRUE(mMetaviewOut.WaitFor(
        [&](const FpRecordedMessage& m) { return m.topic == kTopicDolbyDecoderStatus && m.body == later; }, Ms(5000)));

    // On Codecview's metadata page, one short press of the left-bottom knob
    // asks the decoder for the second programme.
    ASSERT_TRUE(mCodecview.WriteStdin("page 3\n"));
    ASSERT_TRUE(fptest::cFpProbeReader(mCodecview).WaitFor(fptest::PageShown(3), Ms(10000))) << mCodecview.Describe();
    const size_t from = mMenu.Size();
    ASSERT_TRUE(testsupport::ResendUntil(
        [&] {
            mHwm.Publish(kTopicHwmEncoderLeftBottom,
                         R"({"CountAbsolute":0,"CountChange":0,"SwitchChange":4,"SwitchAbsolute":0})");
        },
        [&] { return mMenu.Count(kTopicDolbyFpControl) > 0; }, Ms(20000), Ms(4000)))
        << mCodecview.Describe();
    const auto request = mMenu.WaitFor(kTopicDolbyFpControl, Ms(0), from);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->body, R"({"DeProgramSelect":1})");
    EXPECT_TRUE(request->formOk) << request->formWhy;
    EXPECT_TRUE(mMetaview.Running());
    EXPECT_TRUE(mCodecview.Running());
}

} // namespace
