/*
 * Checks that cZmqSubsNotification turns a published notification into a record and reports what
 * it cannot use. The handler in the fixture writes level, title and message as one text joined by
 * colons, and the tests compare that text or the captured standard output. Refused messages must
 * do both: print their line and emit no signal.
 */
#include "ZmqSubsNotification.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

class NotificationTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(mqnames::kNotificationPub));
        mSub.SetupAndRun(mqnames::kNotificationPub);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 100);
        QObject::connect(&mSub, &cZmqSubsNotification::sigNotificationMsg, &mSub,
                         [&](Notification_s* n) {
                             mKept = *n; // a page copies what it keeps
                             mExchange.events.push_back(std::to_string(n->Level) + ":" + n->Title +
                                                        ":" + n->Msg);
                         });
        // Needs the handler above to be connected, since the marker is recognised by the text
        // "20:M:m" that it writes.
        ASSERT_TRUE(mExchange.Settle());
    }

    fptest::cFpFakePublisher mPub;
    fptest::cMarkedExchange mExchange{mPub,
                                      {"AppNotification", R"({"Level":20,"Title":"M","Msg":"m"})"},
                                      "20:M:m",
                                      Ms(cZmqSubsNotification::kPollMs)};
    cZmqSubsNotification mSub;
    Notification_s mKept{};
};

// The markup in the title must arrive unchanged, neither escaped nor stripped. The two raw
// literals form a single JSON document.
TEST_F(NotificationTest, DocumentReachesThePageAsARecord)
{
    EXPECT_EQ(
        mExchange.Exchange({"AppNotification",
                            R"({"Level":50,"Title":"Fan <b>2</b>","Msg":"Stopped",)"
                            R"("ShortMessage":"Fan","OnMetersPage":true,"DisplayTimeSecs":5})"}),
        (std::vector<std::string>{"50:Fan <b>2</b>:Stopped"}));
}

TEST_F(NotificationTest, TextThatIsNotJsonIsReportedAndEmitsNothing)
{
    std::vector<std::string> events;
    const std::string out = testsupport::StdoutOf([&] {
        events = mExchange.Exchange({"AppNotification", "{oops"});
    });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZUZ ERROR : Preset json string did not contain a valid Notification Message.\n");
}

// "AppNotificationX" gets through because subscriptions match by prefix; the second message has
// the right topic but no data frame. Each gives its own line.
TEST_F(NotificationTest, OtherTopicsAndMissingFramesAreReported)
{
    std::vector<std::string> events;
    std::string out = testsupport::StdoutOf([&] {
        events = mExchange.Exchange({"AppNotificationX", "{}"});
    });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZEV_ERROR : Notification Message - Unhandled topic: AppNotificationX\n");
    out = testsupport::StdoutOf([&] { events = mExchange.Exchange({"AppNotification"}); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZUZ ERROR : Metadata message returned null elements.\n");
}

} // namespace
