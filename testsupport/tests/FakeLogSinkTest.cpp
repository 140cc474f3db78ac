/*
 * Runs the log sink against plain PUSH sockets that send JSON records, garbage and multi-frame
 * messages. Each message becomes one record, valid or not, and is both stored and handed to the
 * observer given to Start. The tests then read the stored records by index, by text or by
 * predicate, waiting with a deadline because arrival is asynchronous.
 */
#include "testsupport/FakeLogSink.h"
#include "testsupport/RunRootTest.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <czmq.h>
#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

using namespace testsupport;

namespace {

class FakeLogSinkTest : public cRunRootTest
{
protected:
    // A program's side, as raw as it gets: a PUSH socket connected to the sink.
    zsock_t* Connect()
    {
        zsock_t* push = zsock_new_push(nullptr);
        EXPECT_EQ(zsock_connect(push, "%s", MqIpcEndpoint(mqnames::kLoggerSink).c_str()), 0);
        return push;
    }

    cFakeLogSink mSink;
};

TEST_F(FakeLogSinkTest, RecordsWhatAProgramPushesInOrder)
{
    // Atomic, so that the count stays correct if the observer runs on a thread other than the
    // test's.
    std::atomic<int> observed{0};
    ASSERT_TRUE(mSink.Start([&](const SinkRecord&) { ++observed; })) << mSink.Error();
    EXPECT_EQ(mSink.Endpoint(), "ipc://" + mRunRoot.Path() + "/run/shm/mq/loggerSinkMq.ipc");
    zsock_t* push = Connect();
    zstr_send(push, R"({"MsgType":0,"Level":40,"Name":"Rackd","Message":"first"})");
    zstr_send(push, "garbage");
    zstr_send(push, R"({"MsgType":1,"Level":20,"Name":"Rackd","Message":"third","Title":"T"})");
    // zstr_sendm marks the frame as having more to follow, so "tail" becomes the second frame of
    // the same message. Five sends therefore give four records, the last one invalid although its
    // first frame is good JSON.
    zstr_sendm(push, R"({"MsgType":0,"Level":20,"Name":"Rackd","Message":"two frames"})");
    zstr_send(push, "tail");

    ASSERT_TRUE(WaitUntil([&] { return mSink.Count() == 4; }, Millis(5000)));
    auto records = mSink.Records();
    EXPECT_TRUE(records[0].valid);
    EXPECT_EQ(records[0].level, 40);
    EXPECT_EQ(records[0].message, "first");
    EXPECT_FALSE(records[1].valid);
    EXPECT_EQ(records[1].raw, "garbage");
    EXPECT_TRUE(records[2].valid);
    ASSERT_TRUE(records[2].title);
    EXPECT_EQ(*records[2].title, "T");
    EXPECT_FALSE(records[3].valid) << "a record is one frame";
    // A stored record does not prove that the observer has been called for it, so the observer's
    // count gets its own wait.
    EXPECT_TRUE(WaitUntil([&] { return observed.load() == 4; }, Millis(1000)));
    zsock_destroy(&push);
}

TEST_F(FakeLogSinkTest, WaitsForAMatchingRecordOrTheDeadline)
{
    ASSERT_TRUE(mSink.Start());
    zsock_t* push = Connect();
    zstr_send(push, R"({"MsgType":0,"Level":20,"Name":"Loudd","Message":"1|Loudd|INFO|Connected to x"})");
    auto found = mSink.WaitForText("Connected to", Millis(5000));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Loudd");

    // The only record has level 20, so nothing can match level 50 and the call must use up its
    // full 100 ms before it returns empty.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mSink.WaitFor([](const SinkRecord& r) { return r.level == 50; }, Millis(100)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, Millis(100));
    EXPECT_EQ(mSink.Count([](const SinkRecord& r) { return r.name == "Loudd"; }), 1u);
    zsock_destroy(&push);
}

TEST_F(FakeLogSinkTest, RecordsSentBeforeTheSinkBindsArriveOnceItDoes)
{
    // A program may start before its sink: its connect queues the records.
    zsock_t* push = Connect();
    zstr_send(push, R"({"MsgType":0,"Level":20,"Name":"Early","Message":"queued"})");
    ASSERT_TRUE(mSink.Start());
    EXPECT_TRUE(mSink.WaitForText("queued", Millis(5000)));
    zsock_destroy(&push);
}

TEST_F(FakeLogSinkTest, StartFailsWithAReasonWhenTheFolderIsMissing)
{
    // rmdir removes only empty folders, so this also requires that nothing was put there before.
    // An ipc bind has to create its socket file in this folder and fails without it.
    ASSERT_EQ(rmdir(MqIpcFolder().c_str()), 0);
    EXPECT_FALSE(mSink.Start());
    EXPECT_NE(mSink.Error().find("loggerSinkMq.ipc"), std::string::npos) << mSink.Error();
}

} // namespace
