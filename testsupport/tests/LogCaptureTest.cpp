/*
 * Logs through the process-wide Logger while a capture is alive and reads it back in three forms:
 * message texts, parsed records and raw frames. The fixture prepares the run root first, then sets
 * the logger's level and detaches its console. The logger's queue is attached while a capture
 * lives and detached once it is destroyed.
 */
#include "testsupport/LogCapture.h"

#include "testsupport/RunRootTest.h"

#include "Logger.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class LogCaptureTest : public cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        mLog = Logger::GetInstance();
        mLog->SetLogLevel(MsgLevel_Warn);
        mLog->DetachConsole();
    }

    Logger* mLog = nullptr;
};

TEST_F(LogCaptureTest, EachCallHoldsEverythingLoggedBeforeItInOrder)
{
    cLogCapture capture;
    ASSERT_TRUE(capture.Ok()) << capture.Error();
    mLog->Error("%s|%u|\"%s\"", "Probe.cpp", 1u, "first");
    mLog->Warn("%s|%u|\"%s\"", "Probe.cpp", 2u, "second");
    std::vector<std::string> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("|ERROR|Probe.cpp|1|\"first\""), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("|WARN|Probe.cpp|2|\"second\""), std::string::npos) << messages[1];

    // This arrives although SetUp set the level to Warn, and as the bare text, without the level
    // and source fields that Error and Warn put before theirs.
    mLog->Notify(MsgLevel_Info, "Title", "third");
    messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2], "third");
    EXPECT_EQ(capture.Count("\"second\""), 1u);
    EXPECT_EQ(capture.Count("Probe.cpp"), 2u);
    EXPECT_EQ(capture.Count("marker"), 0u);
}

TEST_F(LogCaptureTest, RawRecordsAreTheFramesTheLoggerSent)
{
    cLogCapture capture;
    mLog->Notify(MsgLevel_Warn, "T", "note");
    const std::vector<std::string> raw = capture.RawRecords();
    ASSERT_EQ(raw.size(), 1u);
    const std::string name = mLog->GetModuleName();
    EXPECT_EQ(raw[0], "{\"MsgType\":1,\"Level\":30,\"Name\":\"" + name +
                          "\",\"Message\":\"note\",\"Title\":\"T\"}");
    const std::vector<SinkRecord> records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].valid);
}

TEST_F(LogCaptureTest, LoggerIsDetachedAfterwards)
{
    {
        cLogCapture capture;
        EXPECT_TRUE(mLog->isMqAttached());
    }
    EXPECT_FALSE(mLog->isMqAttached());
}

TEST_F(LogCaptureTest, WithoutAMessageFolderQueriesFail)
{
    ASSERT_EQ(RemoveTree(mRunRoot.Under("/run/shm/mq")), 0);
    cLogCapture capture;
    EXPECT_FALSE(capture.Ok());
    EXPECT_FALSE(capture.Error().empty());
    // The macro wants exactly one failure, holding "log sink": the one Messages raises. A list
    // that is not empty would add a second and fail the test.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(capture.Messages().empty()), "log sink");
}

} // namespace
