// The garbage generator against small documents whose variants can be
// written out by hand: every kind of change reaches every member, the valid
// document is never among them, and the limits hold.

#include "testsupport/GarbageFlood.h"
#include "testsupport/GarbageVariants.h"
#include "testsupport/LearningPublisher.h"
#include "testsupport/RawZmqSocket.h"

#include <gtest/gtest.h>

#include <zmq.h>

#include <algorithm>
#include <set>

using namespace testsupport;

namespace {

bool Has(const std::vector<std::string>& variants, const std::string& text)
{
    return std::find(variants.begin(), variants.end(), text) != variants.end();
}

// Works through one number, one string and one boolean. Has only asks whether a variant is
// present, so the generator may produce more than is listed, but removing or changing a listed one
// fails the test.
TEST(GarbageVariants, EveryMemberIsRemovedRetypedAndPushedOutOfRange)
{
    const std::string valid = R"({"Value":400,"Name":"Main","Mute":false})";
    const std::vector<std::string> v = JsonVariants(valid);
    const std::string expected[] = {
        R"({"Name":"Main","Mute":false})",
        R"({"Value":null,"Name":"Main","Mute":false})",
        R"({"Value":"Zq-unknown","Name":"Main","Mute":false})",
        R"({"Value":-1,"Name":"Main","Mute":false})",
        R"({"Value":17,"Name":"Main","Mute":false})",
        R"({"Value":-2147483648,"Name":"Main","Mute":false})",
        R"({"Value":4294967296,"Name":"Main","Mute":false})",
        R"({"Value":18446744073709551615,"Name":"Main","Mute":false})",
        R"({"Value":1e300,"Name":"Main","Mute":false})",
        R"({"Value":0.5,"Name":"Main","Mute":false})",
        R"({"Value":400,"Mute":false})",
        R"({"Value":400,"Name":7,"Mute":false})",
        R"({"Value":400,"Name":"","Mute":false})",
        R"({"Value":400,"Name":"Zq-unknown","Mute":false})",
        R"({"Value":400,"Name":"\u001B[2J\u001B]0;Zq\u0007\r\nZq)" "\x7F" R"(","Mute":false})",
        R"({"Value":400,"Name":"Main","Mute":"Zq-unknown"})",
        R"({"Value":400,"Name":"Main"})",
        "", "null", "[]", "[" + valid + "]",
        R"({"Value":400,"Name":"Main","Mute":false,"Zq-unknown":1})",
    };
    for (const std::string& e : expected)
        EXPECT_TRUE(Has(v, e)) << e;
    // Two size attacks on a parser: a 4000-character string where a boolean belongs, and arrays
    // nested 1000 deep where a number belongs.
    EXPECT_TRUE(Has(v, R"({"Value":400,"Name":"Main","Mute":")" + std::string(4000, 'W') + "\"}"));
    EXPECT_TRUE(Has(v, R"({"Value":)" + std::string(1000, '[') + std::string(1000, ']') +
                           R"(,"Name":"Main","Mute":false})"));
    EXPECT_FALSE(Has(v, valid));
    EXPECT_FALSE(Has(v, R"({"Value":400,"Name":"Main","Mute":false})"));
    EXPECT_EQ(std::set<std::string>(v.begin(), v.end()).size(), v.size()) << "no repeats";
    EXPECT_EQ(JsonVariants(valid), v) << "the same every time";
}

TEST(GarbageVariants, NestedMembersAndArraysAreVariedAtEveryDepth)
{
    const std::string valid = R"({"Src":{"Cage":3},"Gains":[6,-12]})";
    const std::vector<std::string> v = JsonVariants(valid);
    // Changes must reach the member inside Src and the elements of Gains, and also the containers
    // themselves, which are emptied or swapped between object and array.
    for (const char* e : {R"({"Src":{},"Gains":[6,-12]})", R"({"Src":[1],"Gains":[6,-12]})",
                                 R"({"Src":{"Cage":-1},"Gains":[6,-12]})", R"({"Src":{"Cage":3},"Gains":[-12]})",
                                 R"({"Src":{"Cage":3},"Gains":[65536,-12]})", R"({"Src":{"Cage":3},"Gains":[]})",
                                 R"({"Src":{"Cage":3},"Gains":{"Zq-unknown":1}})"})
        EXPECT_TRUE(Has(v, e)) << e;
    // Two elements are there already and the loop adds 998 copies of the first, so the expected
    // array has 1000.
    std::string longArray = R"({"Src":{"Cage":3},"Gains":[6,-12)";
    for (int i = 2; i < 1000; ++i)
        longArray += ",6";
    EXPECT_TRUE(Has(v, longArray + "]}"));
}

TEST(GarbageVariants, OnlyTheFirstContainersOfAnObjectAreVariedWithinAndTheCountIsCapped)
{
    // Builds sixteen members of the form "m":{"VolumeDb":-m}, from 1 to 16.
    std::string meters = "{";
    for (int m = 1; m <= 16; ++m)
        meters += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) + "\":{\"VolumeDb\":-" + std::to_string(m) +
                  "}";
    meters += "}";
    GarbageLimits limits;
    limits.containersPerObject = 2;
    limits.most = 0; // no cap
    const std::vector<std::string> v = JsonVariants(meters, limits);
    // With a limit of two containers, meter 2 is still varied inside, so its -2 becomes 17, while
    // meter 3 keeps its -3. The closing brace in the search text ties the match to the whole
    // number.
    EXPECT_TRUE(Has(v, std::string(meters).replace(meters.find("-2}"), 3, "17}")));
    EXPECT_FALSE(Has(v, std::string(meters).replace(meters.find("-3}"), 3, "17}"))) << "the third meter stands";
    // The 15 characters replaced are the whole object of meter 3: the limit stops changes within
    // it, not changes to it as a value.
    EXPECT_TRUE(Has(v, std::string(meters).replace(meters.find("{\"VolumeDb\":-3}"), 15, "{}")))
        << "but is varied whole";
    limits.most = 40;
    const std::vector<std::string> capped = JsonVariants(meters, limits);
    EXPECT_EQ(capped.size(), 40u);
    // The cap leaves the start of the list alone: the first variant is the same with and without
    // it.
    EXPECT_EQ(capped.front(), v.front());
}

TEST(GarbageVariants, TextThatIsNoJsonGetsTheWholeDocumentVariants)
{
    const std::vector<std::string> v = JsonVariants("ok 12345");
    EXPECT_TRUE(Has(v, ""));
    // The first half of the text: 4 of its 8 characters.
    EXPECT_TRUE(Has(v, "ok 1"));
    EXPECT_TRUE(Has(v, "[ok 12345]"));
    EXPECT_FALSE(Has(v, "ok 12345"));
    EXPECT_EQ(v.size(), 7u) << "nothing within to vary";
}

TEST(GarbageVariants, BinaryMessagesLoseGainAndBreakEachFrame)
{
    // Lengths are given explicitly because a std::string built from a bare literal stops at the
    // first zero byte, which would empty the "\x00\x80" frame below.
    const std::vector<std::string> valid = {std::string("\x01\x02", 2), std::string("\x03", 1)};
    const std::vector<std::vector<std::string>> v = FrameVariants(valid);
    using F = std::vector<std::string>;
    // In order: each frame dropped, then the first one cut by a byte, grown by a byte, emptied,
    // filled with 0xFF, filled with 0x80 and blown up to 32 KiB; then the last one emptied and
    // repeated. The word cases read as little-endian 16-bit values: 00 80 is -32768 and FF 7F is
    // 32767. The final entry is a message with no frames at all.
    const F expected[] = {
        F{std::string("\x03", 1)},
        F{std::string("\x01\x02", 2)},
        F{std::string("\x01", 1), std::string("\x03", 1)},
        F{std::string("\x01\x02\xFF", 3), std::string("\x03", 1)},
        F{std::string(), std::string("\x03", 1)},
        F{std::string("\xFF\xFF", 2), std::string("\x03", 1)},
        F{std::string("\x80\x80", 2), std::string("\x03", 1)},
        F{std::string(32 * 1024, '\x80'), std::string("\x03", 1)},
        F{std::string("\x01\x02", 2), std::string()},
        F{std::string("\x01\x02", 2), std::string("\x03", 1), std::string("\x03", 1)},
        F{std::string("\x00\x80", 2), std::string("\x03", 1)}, // the first word at its most negative
        F{std::string("\xFF\x7F", 2), std::string("\x03", 1)}, // and most positive
        F{},
    };
    for (const F& e : expected)
        EXPECT_NE(std::find(v.begin(), v.end(), e), v.end()) << ::testing::PrintToString(e);
    EXPECT_EQ(std::find(v.begin(), v.end(), valid), v.end());
}

// A line per document fails the rate gate's figure; the first lines of a
// flood and nearly nothing after them hold it.
TEST(GateFigure, TheFirstPassesMayWriteEachKindOnceAndTheRestNearlyNothing)
{
    // The output figures are running totals, not amounts per pass, so the check works on
    // differences.
    const auto pass = [](double seconds, size_t console, size_t records) {
        GarbagePass p;
        p.seconds = seconds;
        p.output.consoleBytes = console;
        p.output.logRecords = records;
        return p;
    };
    // Totals before the flood, which are subtracted from the first passes. In the first case
    // below, the two opening passes add 9500 - 1000 = 8500 console bytes, under 32 * 512 = 16384,
    // and 22 - 10 = 12 records. The passes after them add only 100 bytes and one record.
    const ProgramOutput before{1000, 10, 0};
    // Two topics: at most 32 kinds of 512 bytes in the first two passes.
    EXPECT_EQ(CheckGateFigure({pass(1, 9000, 20), pass(2, 9500, 22), pass(3, 9600, 23), pass(4, 9600, 23)}, 2,
                              before),
              "");
    const std::string lineADocument =
        CheckGateFigure({pass(1, 9000, 20), pass(2, 9500, 22), pass(3, 19500, 23), pass(4, 29500, 23)}, 2, before);
    // From the second pass to the fourth the total grows by 29500 - 9500 = 20000 bytes, far over
    // the 4096 allowed, and the message has to name both figures.
    EXPECT_NE(lineADocument.find("the 2 after them 20000 console bytes (at most 4096)"), std::string::npos)
        << lineADocument;
    EXPECT_NE(CheckGateFigure({pass(1, 50000, 20), pass(2, 50000, 20)}, 2, before), "") << "too much at first";
    // Console output stands still here, so the 20 records added by the third pass must be enough
    // to fail on their own.
    EXPECT_NE(CheckGateFigure({pass(1, 2000, 20), pass(2, 2000, 20), pass(3, 2000, 40)}, 2, before), "")
        << "a record a document";
    // A flood past the interval lets each kind out once more, with its count.
    EXPECT_EQ(CheckGateFigure({pass(1, 9000, 20), pass(2, 9000, 20), pass(11, 25000, 40)}, 2, before), "");
    // No passes at all is a failure, so a flood that never ran cannot meet the figure.
    EXPECT_NE(CheckGateFigure({}, 2, before), "");
}

// The publisher learns what a subscriber asks for and, with the
// subscriber's queue full, waits instead of dropping: every message
// arrives, in order, once the subscriber reads.
TEST(LearningPublisher, LearnsTheSubscriptionsAndDropsNothing)
{
    const std::string endpoint = "inproc://learning-publisher-test";
    cLearningPublisher pub(endpoint);
    ASSERT_TRUE(pub.Ready());
    cRawZmqSocket sub(ZMQ_SUB);
    const int queue = 4;
    // Set before Connect, because ZeroMQ applies a high-water mark only to connections made
    // afterwards.
    zmq_setsockopt(sub.Handle(), ZMQ_RCVHWM, &queue, sizeof queue);
    ASSERT_TRUE(sub.Connect(endpoint));
    ASSERT_TRUE(sub.Subscribe("Topic"));
    // Each round calls Pump before looking at Topics, so that the publisher can take in the
    // subscription, which arrives asynchronously.
    ASSERT_TRUE(WaitUntil([&] {
        pub.Pump();
        return pub.Topics().count("Topic") == 1;
    }, Millis(5000)));
    size_t sent = 0;
    // Nobody reads during this loop, so it ends when a send finds no room for 100 ms. That failed
    // send is not counted, and sent is exactly the number of messages that must arrive.
    while (pub.Send({"Topic", std::to_string(sent)}, Millis(100)))
        ++sent;
    EXPECT_GE(sent, size_t(queue)) << "sends wait once the queue is full, and then give up";
    // The bodies are the numbers from 0 upwards, so a dropped, repeated or reordered message shows
    // at its index.
    for (size_t i = 0; i < sent; ++i) {
        const std::vector<std::string> m = sub.Recv(Millis(5000));
        ASSERT_EQ(m.size(), 2u) << i;
        EXPECT_EQ(m[1], std::to_string(i));
    }
    // Reading has made room again, so the earlier timeout must not have left the publisher unable
    // to send.
    EXPECT_TRUE(pub.Send({"Topic", "after"}, Millis(1000)));
    // A subscription made on a connection already in use must be learned too, next to the first
    // one.
    ASSERT_TRUE(sub.Subscribe("Other"));
    ASSERT_TRUE(WaitUntil([&] {
        pub.Pump();
        return pub.Topics().size() == 2;
    }, Millis(5000)));
}

} // namespace
