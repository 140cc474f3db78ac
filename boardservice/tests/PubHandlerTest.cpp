// The hardware manager's publisher as the drivers' state sink: a driver's
// state document reaches a subscriber of the states endpoint over a real
// socket; an unbound publisher sends nothing; deleting it uninstalls it.

#include "MqEndpoint.h"
#include "MqNames.h"
#include "ServiceFixture.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/Wait.h"

#include <zmq.h>

namespace {

using rackd::cPubHandler;
using testsupport::Millis;

constexpr uint32_t kPubMapGpioIrqCount = 81;

class PubHandlerTest : public cServiceFixture
{
protected:
    int Expander() { return Slot("/dev/i2c-1", 0x21); }
};

TEST_F(PubHandlerTest, HeadphoneStatusReachesASubscriberOfTheStatesEndpoint)
{
    cPubHandler* pub = cPubHandler::GetInstance();
    ASSERT_NE(pub, nullptr);
    pub->BindStatesSocket(nullptr); // the local endpoint only
    ASSERT_TRUE(pub->IsIpcBound());
    cStateSink::Install(pub); // the program's start-up
    testsupport::cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(sub.Subscribe(mqnames::kTopicHwmHeadPhoneStatus));
    ASSERT_TRUE(sub.Connect(MqIpcEndpoint(mqnames::kHwmStatesIpc)));

    cAmpClientInterface* amp = cAmpClientInterface::GetInstance();
    ASSERT_NE(amp, nullptr);
    amp->SetSpeakerMode(0);
    ChipInput(Expander(), {"pin", "0", "6", "0"}); // headphones out
    uint32_t irqCount = 0;
    std::vector<std::string> frames;
    const bool received = testsupport::ResendUntil(
        [&] {
            SetReg(kPubMapGpioIrqCount, ++irqCount); // each step with a new count reads and publishes again
            amp->Update();
        },
        [&] {
            frames = sub.Recv(Millis(20));
            return !frames.empty();
        },
        Millis(5000), Millis(50));
    ASSERT_TRUE(received);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], "HwmHeadPhoneStatus");
    EXPECT_EQ(frames[1], "{\"IsHeadPhonePlugged\":false,\"SpeakerMute\":0}");
}

TEST_F(PubHandlerTest, UnboundPublisherSendsNothingAndDeletingItUninstallsIt)
{
    cPubHandler* pub = cPubHandler::GetInstance();
    ASSERT_NE(pub, nullptr);
    cStateSink::Install(pub);
    ASSERT_EQ(&cStateSink::Current(), pub);
    EXPECT_FALSE(cStateSink::Current().Publish("HwmHeadPhoneStatus", "{}")); // no socket yet
    cPubHandler::DeleteInstance();
    // The dropping sink again: under the address sanitizer a publisher left
    // installed would be used after it was freed.
    EXPECT_FALSE(cStateSink::Current().Publish("HwmHeadPhoneStatus", "{}"));
    EXPECT_EQ(cStateSink::Install(nullptr), nullptr);
}

} // namespace
