// fake-logsink and fake-hbmon as the demo runs them: real processes in a run
// root, talked to over the real endpoints.
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <czmq.h>
#include <gtest/gtest.h>

#include <csignal>

using namespace testsupport;

namespace {

// The sockets live in the fixture so that TearDown closes them even when a fatal assertion leaves
// a test early. The child processes are locals of the tests and are gone by then.
class FakeToolsTest : public cRunRootTest
{
protected:
    void TearDown() override
    {
        zsock_destroy(&mPush);
        zsock_destroy(&mSub);
    }

    zsock_t* mPush = nullptr;
    zsock_t* mSub = nullptr;
};

TEST_F(FakeToolsTest, LogSinkPrintsEachRecordAndEndsOnSigterm)
{
    cProcess sink;
    ASSERT_TRUE(sink.Start({FAKE_LOGSINK}));
    // Waiting for the announced endpoint proves that the process is up and uses this test's run
    // root, before anything is sent to it.
    ASSERT_TRUE(sink.WaitForOutput("listening on ipc://" + mRunRoot.Path(), Millis(10000)))
        << sink.Describe();
    mPush = zsock_new_push(nullptr);
    ASSERT_EQ(zsock_connect(mPush, "%s", MqIpcEndpoint(mqnames::kLoggerSink).c_str()), 0);
    // The raw literal keeps the backslashes, so they are JSON escapes: the decoded message ends in
    // "x" with plain quotes. Level 40 is expected to print as ERROR.
    zstr_send(mPush, R"({"MsgType":0,"Level":40,"Name":"Rackd","Message":"1|Rackd|ERROR|a.cpp|2|\"x\""})");
    zstr_send(mPush, "not json");
    EXPECT_TRUE(sink.WaitForOutput("Rackd ERROR 1|Rackd|ERROR|a.cpp|2|\"x\"\n", Millis(5000)))
        << sink.Describe();
    EXPECT_TRUE(sink.WaitForOutput("malformed: not json\n", Millis(5000))) << sink.Describe();

    auto status = sink.Stop(Millis(5000));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->CleanExit()) << sink.Describe();
    // The total is looked for only after Stop, once the process has ended. It is 2 because the
    // malformed line counts as a record too.
    EXPECT_NE(sink.Stdout().find("fake-logsink: 2 records"), std::string::npos) << sink.Describe();
}

TEST_F(FakeToolsTest, HbMonPrintsBeatsAndSendsTypedCommands)
{
    cProcess::Options options;
    // WriteStdin below needs this pipe; the commands are typed through it.
    options.stdinPipe = true;
    cProcess mon;
    ASSERT_TRUE(mon.Start({FAKE_HBMON, "--status", "Okay"}, options));
    ASSERT_TRUE(mon.WaitForOutput("fake-hbmon: listening", Millis(10000))) << mon.Describe();

    mPush = zsock_new_push(nullptr);
    ASSERT_EQ(zsock_connect(mPush, "%s", MqIpcEndpoint(mqnames::kHbMonPull).c_str()), 0);
    zstr_sendx(mPush, "HbProc", R"({"HbKey":"Loudd","Version":"3.0","State":1})", nullptr);
    EXPECT_TRUE(mon.WaitForOutput("beat Loudd version \"3.0\" state 1\n", Millis(5000)))
        << mon.Describe();

    mSub = zsock_new_sub(nullptr, "Hb");
    ASSERT_EQ(zsock_connect(mSub, "%s", MqIpcEndpoint(mqnames::kHbMonPub).c_str()), 0);
    zsock_set_rcvtimeo(mSub, 20);
    // Takes one message and reports whether it had the wanted topic. Others are discarded, so a
    // caller that polls steps over leftovers from earlier resends. The body is written only on a
    // match.
    auto receive = [this](const char* wanted, std::string& body) {
        char* topic = nullptr;
        char* text = nullptr;
        // The null checks must come before the std::string is built, since a message with a
        // missing frame leaves its pointer null. Both strings are freed below whatever the
        // outcome.
        bool got = zstr_recvx(mSub, &topic, &text, nullptr) >= 0 && topic && text &&
                   std::string(topic) == wanted;
        if (got)
            body = text;
        zstr_free(&topic);
        zstr_free(&text);
        return got;
    };

    // Typed command; resent until the subscription has joined.
    std::string body;
    ASSERT_TRUE(ResendUntil([&] { mon.WriteStdin("cmd 9\n"); },
                            [&] { return receive("HbAppCmd", body); }, Millis(5000)))
        << mon.Describe();
    EXPECT_EQ(body, R"({"Command":9})");

    // A program's republish request makes it publish the status now.
    ASSERT_TRUE(ResendUntil([&] { zstr_send(mPush, "HbReqRepubSysStatus"); },
                            [&] { return receive("HbSysStatusEvent", body); }, Millis(5000)));
    EXPECT_EQ(body, R"({"SystemStatus":"Okay"})");
    EXPECT_TRUE(mon.WaitForOutput("republish request", Millis(5000)));

    // A bad argument is reported and the tool keeps running, as the quit after it shows.
    mon.WriteStdin("cmd nine\n");
    EXPECT_TRUE(mon.WaitForOutput("not a number: nine", Millis(5000))) << mon.Describe();
    mon.WriteStdin("quit\n");
    // WaitExit sends no signal, so a clean exit here is the result of the typed quit.
    auto status = mon.WaitExit(Millis(5000));
    ASSERT_TRUE(status) << mon.Describe();
    EXPECT_TRUE(status->CleanExit()) << mon.Describe();
}

// The counterpart to the typed quit: no stdin pipe is requested here and Stop ends the process,
// which must still count as a clean exit.
TEST_F(FakeToolsTest, HbMonEndsOnSigterm)
{
    cProcess mon;
    ASSERT_TRUE(mon.Start({FAKE_HBMON}));
    ASSERT_TRUE(mon.WaitForOutput("fake-hbmon: listening", Millis(10000))) << mon.Describe();
    auto status = mon.Stop(Millis(5000));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->CleanExit()) << mon.Describe();
}

// Both tools must end by themselves with code 2 and a usage text on stderr, instead of ignoring
// the option and starting to listen.
TEST_F(FakeToolsTest, ToolsRefuseUnknownOptions)
{
    for (const char* tool : {FAKE_LOGSINK, FAKE_HBMON}) {
        cProcess p;
        ASSERT_TRUE(p.Start({tool, "--bogus"}));
        auto status = p.WaitExit(Millis(10000));
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, 2) << tool;
        EXPECT_NE(p.Stderr().find("usage"), std::string::npos) << tool;
    }
}

} // namespace
