#include "ZmqSubNetworkSettings.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

// Every message here changes the records, so no marker message is used:
// the first message is resent until it shows (the subscription is through),
// later ones are published once and their events awaited.
class NetworkSettingsTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(mqnames::kSysSettings));
        mSub.SetupAndRun(mqnames::kSysSettings);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 500);
        QObject::connect(&mSub, &cZmqSubNetworkSettings::sigNewNetworkSettings, &mSub,
                         [this](const IpStatusString_s* n) {
                             mEvents.push_back(std::string("net:") + n->Iface + ":" + n->IpAddress + ":" +
                                               n->Netmask + ":" + std::to_string(n->Dhcp));
                         });
        QObject::connect(&mSub, &cZmqSubNetworkSettings::sigNewSystemInfo, &mSub, [this](const SystemInfo_s* s) {
            mEvents.push_back(std::string("sys:") + s->SystemVersion + ":" + std::to_string(s->ValidState) + ":" +
                              s->IpAddress + ":" + std::to_string(s->CardCount));
        });
    }

    // The events of one message, which gives `count` of them.
    std::vector<std::string> Exchange(const std::string& topic, const std::string& body, size_t count,
                                      std::string* out = nullptr)
    {
        mEvents.clear();
        const std::string printed = testsupport::StdoutOf([&] {
            if (mFirst)
                EXPECT_TRUE(fptest::ResendWithEvents([&] { mPub.Publish(topic, body); },
                                                     [&] { return !mEvents.empty(); }, Ms(20000), Ms(1200)));
            else
                mPub.Publish(topic, body);
            mFirst = false;
            EXPECT_TRUE(fptest::WaitWithEvents([&] { return mEvents.size() >= count; }, Ms(10000)));
            fptest::RunEventsFor(Ms(1200)); // resends and strays would show by now
        });
        if (out != nullptr)
            *out = printed;
        std::vector<std::string> events = mEvents;
        // Resends of the first message repeat its events.
        if (events.size() > count && events.size() % count == 0)
            events.resize(count);
        return events;
    }

    fptest::cFpFakePublisher mPub;
    cZmqSubNetworkSettings mSub;
    std::vector<std::string> mEvents;
    bool mFirst = true;
};

TEST_F(NetworkSettingsTest, SoftwareFirstHasNoAddressThenNetworkCarriesTheSoftwareRecord)
{
    EXPECT_EQ(Exchange("SysSoftwareSettings",
                       R"({"SystemVersion":"4.1","ValidState":true,"Cards":[{"Version":"1"},{"Version":"2"}]})", 1),
              (std::vector<std::string>{"sys:4.1:1::2"}));
    EXPECT_EQ(Exchange("SysNetworkSettings", R"({"Iface":"eth0","IpAddress":"10.1.2.3","Netmask":"","Dhcp":false})", 2),
              (std::vector<std::string>{"net:eth0:10.1.2.3:0.0.0.0:0", "sys:4.1:1:10.1.2.3:2"}));
    // A software message without version or validity keeps the last ones
    // and carries the last address; its cards are its own.
    EXPECT_EQ(Exchange("SysSoftwareSettings", R"({"Cards":[]})", 1),
              (std::vector<std::string>{"sys:4.1:1:10.1.2.3:0"}));
}

TEST_F(NetworkSettingsTest, BrokenDocumentsStillEmitTheirRecordsAndOtherTopicsAreReported)
{
    std::string out;
    EXPECT_EQ(Exchange("SysNetworkSettings", "[", 2, &out), (std::vector<std::string>{"net::::0", "sys::0::0"}));
    EXPECT_NE(out.find("ZUZ ERROR : Network Settings json string did not contain a valid Json Object."),
              std::string::npos);
    mEvents.clear();
    out = testsupport::StdoutOf([&] {
        mPub.Publish("SysNetworkSettingsX", "{}");
        fptest::RunEventsFor(Ms(1500));
    });
    EXPECT_TRUE(mEvents.empty());
    EXPECT_EQ(out, "ZUZ ERROR : JsonParseWebBase received an unhandled topic: SysNetworkSettingsX\n");
}

} // namespace
