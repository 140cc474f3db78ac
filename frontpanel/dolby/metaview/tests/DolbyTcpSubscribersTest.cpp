// The two Dolby subscribers of the decoder's TCP side: the presentation-data
// subscriber (read into its fixed record, emitted) and the dormant metadata
// subscriber (never started by the program; a message only empties its
// store, so it holds nothing however many arrive).

#include "metaview/ZmqSubDolby.h"
#include "metaview/ZmqSubDolbyED2PaData.h"

#include "DolbyPresentationEncoder.h"

#include "FpMessagingTest.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using fptest::Ms;
using metaview::cZmqSubDolby;
using metaview::cZmqSubDolbyED2PaData;
using namespace dolbyproducers;

namespace {

constexpr const char* kEndpointName = "dlbPresentationTest.ipc";

class PresentationSubscriberTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mDecoder.BindIpc(kEndpointName));
        mSub.Run(cZmqQtListenerBase::IpcEndpoint(kEndpointName).c_str());
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 100);
        QObject::connect(&mSub, &cZmqSubDolbyED2PaData::sigDolbyED2PaData, &mSub, [&](dlb_pwk_pa_status* s) {
            mStatus = *s;
            ++miReceived;
        });
    }

    // Sends until the subscriber took a message (slow joiner), then once
    // more and waits for that one.
    bool Deliver(const std::vector<std::string>& frames)
    {
        const int before = miReceived;
        return fptest::ResendWithEvents([&] { mDecoder.Publish(frames); }, [&] { return miReceived > before; },
                                        Ms(10000), Ms(300));
    }

    fptest::cFpFakePublisher mDecoder;
    cZmqSubDolbyED2PaData mSub;
    dlb_pwk_pa_status mStatus{};
    int miReceived = 0;
};

TEST_F(PresentationSubscriberTest, CompleteMessageFillsTheRecord)
{
    EncodedPresentations data;
    data.presentations.resize(2);
    data.presentations[1].name = "Commentary";
    data.presentations[1].speakers = {1, 2, 4};
    data.presentations[1].objects = {{0.25f, -0.5f, 0.75f}};
    data.selected = 1;
    const std::vector<std::string> frames = EncodePresentationMessage(data);
    ASSERT_EQ(frames.size(), 2371u);
    ASSERT_TRUE(Deliver(frames));
    EXPECT_EQ(mStatus.presentation_count, 2);
    EXPECT_EQ(mStatus.selected, 1);
    const dlb_pwk_presentation& p = mStatus.presentations[1];
    EXPECT_STREQ(p.name, "Commentary");
    EXPECT_EQ(p.bed_count, 3);
    EXPECT_EQ(p.beds[2].speaker_index, 4);
    EXPECT_EQ(p.object_count, 1);
    EXPECT_FLOAT_EQ(p.objects[0].x, 0.25f);
    EXPECT_FLOAT_EQ(p.objects[0].y, -0.5f);
    EXPECT_FLOAT_EQ(p.objects[0].z, 0.75f);
}

TEST_F(PresentationSubscriberTest, ShortMessageIsReadOnlyAsFarAsItGoes)
{
    EncodedPresentations data;
    data.presentations.resize(1);
    data.presentations[0].name = "Main";
    data.presentations[0].speakers = {3};
    data.selected = 0;
    ASSERT_TRUE(Deliver(EncodePresentationMessage(data)));
    // The count, the first presentation's header and bed count only.
    data.count = 5;
    data.presentations[0].bedCount = 9;
    std::vector<std::string> frames = EncodePresentationMessage(data);
    frames.resize(4);
    ASSERT_TRUE(Deliver(frames));
    EXPECT_EQ(mStatus.presentation_count, 5);
    EXPECT_EQ(mStatus.presentations[0].bed_count, 9);
    EXPECT_EQ(mStatus.presentations[0].beds[0].speaker_index, 3); // from the first message
    EXPECT_STREQ(mStatus.presentations[0].name, "Main");
}

TEST(DormantDolbySubscriber, IsNeverConnectedAndKeepsNothing)
{
    cZmqSubDolby dormant;
    EXPECT_FALSE(dormant.IsSocketReady());
    EXPECT_FALSE(dormant.IsPolling());
    MqMessage message;
    const std::string topic = mqnames::kTopicDolbyMetadataEvent;
    const std::string body(1796, '\x7f');
    message.Append(topic.data(), topic.size());
    message.Append(body.data(), body.size());
    for (int i = 0; i < 1000; ++i)
        dormant.sltNewMessage(&message);
    EXPECT_TRUE(dormant.Store().isEmpty());
}

} // namespace
