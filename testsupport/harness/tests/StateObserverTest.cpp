// The observer records every message of every watched endpoint with its
// endpoint and judges it by that endpoint's table.

#include "harness/StateObserver.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/TopicPublisher.h"

#include "MqEndpoint.h"

#include <gtest/gtest.h>

using namespace harness;
using namespace testsupport;

namespace {

// Runs one observer on two IPC sockets, each paired with a table of its own, and checks what it
// records and which departures it reports. Conforming messages go first and are repeated until
// recorded, which also proves that both subscriptions have joined. After that, three departing
// messages can be sent once each and their reports compared.
constexpr Millis kTimeout(10000);

class StateObserverTest : public cRunRootTest
{
};

TEST_F(StateObserverTest, RecordsEachEndpointsMessagesAndItsDepartures)
{
    auto states = std::make_shared<cConformanceTable>();
    states->Json("State", Object({Member("Value", Uint())}));
    auto meters = std::make_shared<cConformanceTable>();
    meters->Binary("Meters", {2});
    const std::string a = MqIpcEndpoint("observerA.ipc");
    const std::string b = MqIpcEndpoint("observerB.ipc");

    cTopicPublisher pubA, pubB;
    ASSERT_TRUE(pubA.Bind({a})) << pubA.Error();
    ASSERT_TRUE(pubB.Bind({b})) << pubB.Error();
    cStateObserver observer;
    ASSERT_TRUE(observer.Start({{a, states}, {b, meters}}));

    ASSERT_TRUE(ResendUntil([&] { pubA.PublishJson("State", R"({"Value":1})"); },
                            [&] { return observer.Count(TopicIs("State")) > 0; }, kTimeout));
    ASSERT_TRUE(ResendUntil([&] { pubB.Publish("Meters", {std::string("\x01\x02", 2)}); },
                            [&] { return observer.Count(TopicIs("Meters")) > 0; }, kTimeout));
    EXPECT_TRUE(observer.Departures().empty());

    // Marks the end of the warm-up, whose number of messages varies with the resending; the count
    // and the last wait below start from here.
    const size_t from = observer.Size();
    pubA.PublishJson("State", R"({"Value":"one"})");
    pubB.Publish("Meters", {std::string("\x01", 1)});
    // The body "{}" is two bytes long, just what the Meters entry asks for, so this message would
    // conform if it were judged by the table of endpoint b.
    pubA.PublishJson("Meters", "{}"); // a topic of the other socket
    ASSERT_TRUE(WaitUntil([&] { return observer.Size() >= from + 3; }, kTimeout));

    // The two sockets' messages may interleave either way.
    const std::vector<std::string> departures = observer.Departures();
    ASSERT_EQ(departures.size(), 3u);
    const std::vector<std::string> expected = {
        a + " State: $.Value: expected an unsigned integer | {\"Value\":\"one\"}",
        b + " Meters: frame 2 holds 1 bytes, expected 2",
        a + " topic \"Meters\" is not in the conformance table",
    };
    for (const std::string& line : expected) {
        bool found = false;
        for (const std::string& d : departures)
            found = found || d.find(line) != std::string::npos;
        EXPECT_TRUE(found) << line << "\n" << ::testing::PrintToString(departures);
    }
    // Meters has now been sent on both sockets, so the topic alone would not pick out one message.
    // The one on b has two frames, the topic and a single payload byte.
    const auto onB = observer.WaitFor(TopicOn("Meters", b), kTimeout, from);
    ASSERT_TRUE(onB.has_value());
    EXPECT_EQ(onB->frames.size(), 2u);
    EXPECT_EQ(onB->frames[1], std::string("\x01", 1));
}

} // namespace
