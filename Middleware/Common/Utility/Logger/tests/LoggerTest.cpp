/*
 * Pins down what the Logger writes and returns, both on the console streams and in the records a
 * log sink receives. Most tests go through one fixture, which puts the shared Logger into a known
 * state, captures stdout and stderr around a call and, where records matter, opens a cLogCapture
 * that attaches the Logger to a sink. The order of set-up counts: the level in force when the
 * capture opens decides whether the attach's own Info line becomes the first record. The last
 * tests work on the singleton itself, without the fixture.
 */
#include "Logger.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunRootTest.h"

#include <rapidjson/document.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using testsupport::cLogCapture;

namespace {

// Gives each of its tests the same start: no sink, console detached, threshold Warn, not muted,
// module name "Rackd". The Logger outlives a single test, so whatever a test changes has to be put
// back by Reset.
class LoggerTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        mLog = Logger::GetInstance();
        ASSERT_NE(mLog, nullptr);
        Reset();
    }
    void TearDown() override
    {
        Reset();
    }
    // Runs before and after each test, so neither a setting left by other code nor an open socket
    // carries over.
    void Reset()
    {
        mLog->DetachMq();
        mLog->SetLogLevel(MsgLevel_Default);
        mLog->DetachConsole();
        mLog->EnableAll();
        mLog->SetModuleName("Rackd");
    }

    struct Output
    {
        std::string out;
        std::string err;
        int result;
    };
    // Runs the call with both standard streams captured and keeps its return value, so a test can
    // compare what was printed with what was reported.
    template <typename F>
    Output Capture(F call)
    {
        int result = 0;
        testsupport::CapturedOutput c = testsupport::CaptureStdStreams([&] { result = call(); });
        return Output{c.out, c.err, result};
    }

    Logger* mLog = nullptr;
};

// One level operation as the call sites use it.
struct LevelCase
{
    const char* name;
    MsgLevel_e level;
    const char* colour;
    bool toStderr;
    // A plain function for each level, since the level methods take variable arguments. All five
    // pass the same ones, so one expected text, kText, fits them all.
    int (*call)(Logger*);
};

int CallCritical(Logger* l) { return l->Critical("%s|%u|\"%s\"", "Probe.cpp", 12u, "text"); }
int CallError(Logger* l) { return l->Error("%s|%u|\"%s\"", "Probe.cpp", 12u, "text"); }
int CallWarn(Logger* l) { return l->Warn("%s|%u|\"%s\"", "Probe.cpp", 12u, "text"); }
int CallInfo(Logger* l) { return l->Info("%s|%u|\"%s\"", "Probe.cpp", 12u, "text"); }
int CallDebug(Logger* l) { return l->Debug("%s|%u|\"%s\"", "Probe.cpp", 12u, "text"); }

const LevelCase kLevels[] = {
    {"CRITICAL", MsgLevel_Critical, "\033[1;7m", true, CallCritical},
    {"ERROR", MsgLevel_Error, "\033[1;31m", true, CallError},
    {"WARN", MsgLevel_Warn, "\033[1;33m", true, CallWarn},
    {"INFO", MsgLevel_Info, "\033[1;32m", false, CallInfo},
    {"DEBUG", MsgLevel_Debug, "\033[0;1m", false, CallDebug},
};
// What the five calls format to: 19 characters. The level methods return this length, without the
// time stamp, name and level in front.
const std::string kText = "Probe.cpp|12|\"text\"";

// text == before + a 13-digit millisecond time stamp + after.
::testing::AssertionResult Stamped(const std::string& text, const std::string& before,
                                   const std::string& after)
{
    // Milliseconds since 1970 have 13 digits from 2001 until 2286.
    const size_t digits = 13;
    // The size is compared first: once it matches, the offsets used after it lie inside the text.
    bool ok = text.size() == before.size() + digits + after.size() &&
              text.compare(0, before.size(), before) == 0 &&
              text.compare(before.size() + digits, std::string::npos, after) == 0;
    for (size_t i = 0; ok && i < digits; ++i)
        ok = isdigit(static_cast<unsigned char>(text[before.size() + i])) != 0;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" is not \"" << before
                                         << "<13 digits>" << after << "\"";
}

TEST_F(LoggerTest, ConsoleLineHasColourPrefixTextAndReset)
{
    // At the default threshold Info and Debug would be filtered and their lines never checked.
    mLog->SetLogLevel(MsgLevel_Debug);
    mLog->AttachConsole();
    for (const LevelCase& c : kLevels) {
        Output o = Capture([&] { return c.call(mLog); });
        const std::string& line = c.toStderr ? o.err : o.out;
        // The line must go to its one stream and leave the other empty.
        EXPECT_EQ(c.toStderr ? o.out : o.err, "") << c.name;
        EXPECT_TRUE(Stamped(line, c.colour, std::string("|Rackd|") + c.name + "|" + kText +
                                                "\n\033[0m"))
            << c.name;
        EXPECT_EQ(o.result, static_cast<int>(kText.size())) << c.name;
    }
}

TEST_F(LoggerTest, DefaultThresholdPassesCriticalErrorWarnOnly)
{
    mLog->AttachConsole();
    // Opened at the default threshold, so the attach's Info line is filtered and exactly the three
    // passing levels arrive.
    cLogCapture sink;
    for (const LevelCase& c : kLevels) {
        Output o = Capture([&] { return c.call(mLog); });
        const bool passes = c.level >= MsgLevel_Warn;
        EXPECT_EQ(o.result, passes ? static_cast<int>(kText.size()) : 0) << c.name;
        EXPECT_EQ(o.out.empty() && o.err.empty(), !passes) << c.name;
    }
    const std::vector<std::string> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("|CRITICAL|"), std::string::npos);
    EXPECT_NE(messages[1].find("|ERROR|"), std::string::npos);
    EXPECT_NE(messages[2].find("|WARN|"), std::string::npos);
}

TEST_F(LoggerTest, DetachedConsoleStillShowsCriticalAndSinkGetsBoth)
{
    // Set before the capture opens, so that the attach's Info line passes. The Debug line before
    // it is written while there is no socket yet, so it is not among the records.
    mLog->SetLogLevel(MsgLevel_Debug);
    cLogCapture sink;
    // Error needs the attached console to be printed, Critical does not; the sink gets both.
    Output error = Capture([&] { return CallError(mLog); });
    Output critical = Capture([&] { return CallCritical(mLog); });
    EXPECT_EQ(error.err + error.out, "");
    EXPECT_NE(critical.err.find("|Rackd|CRITICAL|" + kText), std::string::npos);
    // The attach's own Info line already went to the sink.
    const std::vector<std::string> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(Stamped(messages[0], "",
                        "|Rackd|INFO|Connected to " + MqIpcEndpoint(mqnames::kLoggerSink)));
    EXPECT_TRUE(Stamped(messages[1], "", "|Rackd|ERROR|" + kText));
    EXPECT_TRUE(Stamped(messages[2], "", "|Rackd|CRITICAL|" + kText));
}

TEST_F(LoggerTest, SinkRecordIsCompactJsonWithMembersInOrder)
{
    cLogCapture sink;
    // The quote and the tab must come out as JSON escapes. This message carries the time stamp,
    // name and level in its text, whereas a notification's message is the bare text.
    mLog->Error("%s|%u|\"%s\"", "Probe.cpp", 7u, "quote \" and tab \t");
    mLog->Notify(MsgLevel_Info, "Title text", "plain %d", 5);
    const std::vector<std::string> records = sink.RawRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(Stamped(records[0], "{\"MsgType\":0,\"Level\":40,\"Name\":\"Rackd\",\"Message\":\"",
                        "|Rackd|ERROR|Probe.cpp|7|\\\"quote \\\" and tab \\t\\\"\"}"));
    EXPECT_EQ(records[1],
              "{\"MsgType\":1,\"Level\":20,\"Name\":\"Rackd\",\"Message\":\"plain 5\","
              "\"Title\":\"Title text\"}");
}

// A topic from the network as the dispatchers log it: bytes that are no
// UTF-8 and a terminal's escape sequences.
TEST_F(LoggerTest, OutsideBytesReachTheSinkAsValidUtf8AndTheConsoleVisible)
{
    mLog->AttachConsole();
    // FF and FE can start no UTF-8 sequence and become one U+FFFD each. The C3 at the end is a
    // lead byte without its continuation, so it becomes one as well, whether a space or the end of
    // the text follows. Between them stand a screen clear, a title change and a line break that
    // would fake a second log line.
    const std::string topic = "\xFF\xFE\x1B[2J\x1B]0;owned\x07\nfake|ERROR|line\xC3";
    const std::string fffd = "\xEF\xBF\xBD";
    Output o{};
    {
        // The block ends the capture, so the notification after it finds no sink.
        cLogCapture sink;
        o = Capture([&] { return mLog->Error("%s|%u|\"Topic %s not handled\"", "Disp.cpp", 3u, topic.c_str()); });
        mLog->Notify(MsgLevel_Warn, "\xFF", "note %s", topic.c_str());
        // The result counts the bytes as the caller gave them, before any is replaced or escaped.
        // The two spaces in the literal are those around the topic.
        EXPECT_EQ(o.result,
                  static_cast<int>(std::string("Disp.cpp|3|\"Topic  not handled\"").size() + topic.size()));
        const std::vector<std::string> records = sink.RawRecords();
        ASSERT_EQ(records.size(), 2u);
        for (const std::string& record : records) {
            rapidjson::Document doc;
            // RapidJSON does not check the encoding by default; without this flag ill-formed bytes
            // would pass.
            doc.Parse<rapidjson::kParseValidateEncodingFlag>(record.c_str(), record.size());
            EXPECT_FALSE(doc.HasParseError()) << "not valid UTF-8 JSON: " << record;
        }
        EXPECT_NE(records[0].find("Topic " + fffd + fffd + "\\u001B[2J"), std::string::npos) << records[0];
        EXPECT_NE(records[1].find("\"Title\":\"" + fffd + "\""), std::string::npos) << records[1];
    }
    // Without a sink a notification goes to the console.
    Output n = Capture([&] { return mLog->Notify(MsgLevel_Warn, "T", "note %s", topic.c_str()); });

    // Only the line's own colour and reset reach a terminal as escapes.
    for (const std::string& line : {o.err, n.err}) {
        // The closing newline and reset are cut off first, as they are the Logger's own.
        const std::string text = line.substr(0, line.size() - std::string("\n\033[0m").size());
        // The search starts at 1 because the colour's own escape character stands at 0.
        EXPECT_EQ(text.find('\033', 1), std::string::npos) << line;
        EXPECT_EQ(text.find('\n'), std::string::npos) << line;
        EXPECT_EQ(text.find('\x07'), std::string::npos) << line;
        EXPECT_NE(text.find(fffd + fffd + "\\x1B[2J\\x1B]0;owned\\x07\\x0Afake|ERROR|line" + fffd),
                  std::string::npos)
            << line;
    }
}

// The two outputs format separately: the console text grows to any length, while the record is
// built in the fixed 2048-byte mMsg.
TEST_F(LoggerTest, LongMessageIsCutAt2046InSinkButWholeOnConsole)
{
    mLog->AttachConsole();
    cLogCapture sink;
    const std::string body(3000, 'm');
    Output o = Capture([&] { return mLog->Error("%s", body.c_str()); });
    EXPECT_EQ(o.result, 3000); // the length the text would have had
    EXPECT_NE(o.err.find(body + "\n"), std::string::npos);
    const std::vector<std::string> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The formatting is given 2047 bytes less the prefix and spends one on the closing zero, so
    // prefix and text together come to 2046.
    EXPECT_EQ(messages[0].size(), 2046u);
    // The prefix is measured, not assumed; 7 is the length of "|ERROR|".
    const size_t prefix = messages[0].find("|ERROR|") + 7;
    EXPECT_EQ(messages[0].substr(prefix), std::string(2046 - prefix, 'm'));
}

TEST_F(LoggerTest, MuteSilencesLevelsButNotNotify)
{
    mLog->AttachConsole();
    mLog->DisableAll();
    for (const LevelCase& c : kLevels) {
        Output o = Capture([&] { return c.call(mLog); });
        EXPECT_EQ(o.result, 0) << c.name;
        EXPECT_EQ(o.out + o.err, "") << c.name;
    }
    // The mute is checked in Log, which Notify does not pass through. The result 6 is the length
    // of "note 1".
    Output n = Capture([&] { return mLog->Notify(MsgLevel_Error, "T", "note %d", 1); });
    EXPECT_EQ(n.result, 6);
    // A notification has its own colour whatever its level; the level shows only in the prefix.
    EXPECT_TRUE(Stamped(n.err, "\033[0;33m", "|Rackd|ERROR|note 1\n\033[0m"));
    cLogCapture sink;
    EXPECT_EQ(mLog->Notify(MsgLevel_Warn, "T", "sent %s", "too"), 8);
    // Exactly one record: the attach happened while the Logger was muted, so it left no line of
    // its own.
    EXPECT_EQ(sink.Messages(), (std::vector<std::string>{"sent too"}));
}

TEST_F(LoggerTest, NotifyWithoutSinkIgnoresConsoleFlag)
{
    mLog->DetachConsole();
    // Debug is below the threshold, the console is detached and the title is null, yet the line
    // appears: without a sink Notify consults none of the three.
    Output n = Capture([&] { return mLog->Notify(MsgLevel_Debug, nullptr, "x"); });
    EXPECT_NE(n.err.find("|Rackd|DEBUG|x\n"), std::string::npos);
    EXPECT_EQ(n.out, "");
}

TEST_F(LoggerTest, ModuleNameKeepsSixCharacters)
{
    // Seven characters are copied, "TenLett", and the zero then put at index 6 leaves "TenLet".
    mLog->SetModuleName("TenLetters");
    EXPECT_STREQ(mLog->GetModuleName(), "TenLet");
    // A shorter name must leave nothing of the longer one behind, and null must clear it.
    mLog->SetModuleName("Ab");
    EXPECT_STREQ(mLog->GetModuleName(), "Ab");
    mLog->SetModuleName(nullptr);
    EXPECT_STREQ(mLog->GetModuleName(), "");
}

TEST_F(LoggerTest, LevelNames)
{
    const struct
    {
        unsigned level;
        // A number between two levels, and the limits 51 and 1050 that serve as thresholds only,
        // have no name and give an empty text, not null.
        const char* name;
    } cases[] = {{0, "NOTSET"}, {10, "DEBUG"}, {20, "INFO"},  {30, "WARN"}, {40, "ERROR"},
                 {50, "CRITICAL"}, {25, ""},  {51, ""},      {1050, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(Logger::GetLevelName(static_cast<MsgLevel_e>(c.level)), c.name) << c.level;
}

TEST_F(LoggerTest, ThresholdAboveCriticalSilencesEverything)
{
    // Critical ignores the console flag but not the threshold: 51 and 1050 are both above its 50,
    // so Log returns 0 before it writes anything.
    for (MsgLevel_e threshold : {MsgLevel_Max, MsgLevel_None}) {
        mLog->SetLogLevel(threshold);
        Output o = Capture([&] { return CallCritical(mLog); });
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.err, "");
    }
}

TEST_F(LoggerTest, SecondAttachIsRefusedAndKeepsFirstSocket)
{
    mLog->AttachConsole();
    cLogCapture sink; // attached once here
    // The refusal is an Error line, which the default threshold lets through to the attached
    // console.
    Output o = Capture([&] { return mLog->AttachMqOverIpc() ? 1 : 0; });
    EXPECT_EQ(o.result, 0);
    EXPECT_NE(o.err.find("Seems this instance already connected to " +
                         MqIpcEndpoint(mqnames::kLoggerSink) + "\n"),
              std::string::npos)
        << o.err;
    EXPECT_TRUE(mLog->isMqAttached());
    Capture([&] { return CallError(mLog); });
    // The record still arrives, and once only: the first socket remains in use and no second one
    // sends beside it.
    EXPECT_EQ(sink.Count(kText), 1u);
}

TEST_F(LoggerTest, AttachLinesNameTheEndpoints)
{
    mLog->SetLogLevel(MsgLevel_Debug);
    mLog->AttachConsole();
    // Nobody listens here. ZeroMQ connects in the background, so the attach succeeds all the same.
    Output ipc = Capture([&] { return mLog->AttachMqOverIpc() ? 1 : 0; });
    EXPECT_EQ(ipc.result, 1);
    const std::string endpoint = MqIpcEndpoint(mqnames::kLoggerSink);
    EXPECT_NE(ipc.out.find("|DEBUG|Tryig to connect " + endpoint + "\n"), std::string::npos);
    EXPECT_NE(ipc.out.find("|INFO|Connected to " + endpoint + "\n"), std::string::npos);
    // Without this the second attach would be refused as already connected.
    mLog->DetachMq();
    Output tcp = Capture([&] { return mLog->AttachMqOverTcp() ? 1 : 0; });
    EXPECT_EQ(tcp.result, 1);
    // Written out instead of built from the constants, so a change of the sink's address or port
    // shows up here.
    EXPECT_NE(tcp.out.find("|INFO|Connected to tcp://127.0.0.1:9000\n"), std::string::npos);
}

TEST_F(LoggerTest, FailedConnectLeavesLoggerDetached)
{
    mLog->AttachConsole();
    // A run root this long puts the sink's path beyond a Unix socket's 107 bytes.
    const std::string longRoot = mRunRoot.Path() + "/" + std::string(100, 'r');
    setenv("UNIT_ROOT", longRoot.c_str(), 1);
    // Taken while the long root is set, so it is the same endpoint the attach tries.
    const std::string endpoint = MqIpcEndpoint(mqnames::kLoggerSink);
    Output o = Capture([&] { return mLog->AttachMqOverIpc() ? 1 : 0; });
    // Put back at once, because the capture at the end needs a path that can be bound.
    setenv("UNIT_ROOT", mRunRoot.Path().c_str(), 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_FALSE(mLog->isMqAttached());
    EXPECT_NE(o.err.find("|ERROR|Failed to connect to " + endpoint + "\n"), std::string::npos)
        << o.err;
    // The Logger keeps working on the console: 10 is the length of "still logs".
    EXPECT_EQ(Capture([&] { return mLog->Error("%s", "still logs"); }).result, 10);
    cLogCapture sink; // a later attach works
    EXPECT_TRUE(mLog->isMqAttached());
}

TEST_F(LoggerTest, DetachAndSendJsonWithoutSink)
{
    EXPECT_FALSE(mLog->isMqAttached());
    EXPECT_FALSE(mLog->SendJson(MsgType_Logging, MsgLevel_Error, "x", nullptr));
    EXPECT_TRUE(mLog->DetachMq());
    cLogCapture sink;
    EXPECT_TRUE(mLog->isMqAttached());
    // A null message is refused even with a sink, and leaves no record.
    EXPECT_FALSE(mLog->SendJson(MsgType_Logging, MsgLevel_Error, nullptr, nullptr));
    // The title is written only for MsgType_Notify, so here it is dropped, not sent.
    EXPECT_TRUE(mLog->SendJson(MsgType_Logging, MsgLevel_Error, "direct", "ignored title"));
    const std::vector<std::string> records = sink.RawRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "{\"MsgType\":0,\"Level\":40,\"Name\":\"Rackd\",\"Message\":\"direct\"}");
    EXPECT_TRUE(mLog->DetachMq());
    EXPECT_FALSE(mLog->isMqAttached());
}

TEST_F(LoggerTest, AbsentSinkNeverBlocks)
{
    ASSERT_TRUE(mLog->AttachMqOverIpc()); // nobody pulls
    const auto start = std::chrono::steady_clock::now();
    // More than the 1000 messages ZeroMQ queues by default, so the loop goes on after the queue is
    // full and further records are dropped.
    for (int i = 0; i < 3000; ++i)
        mLog->Error("%s|%u|\"%d\"", "Probe.cpp", 1u, i);
    // A blocking send would wait for ever; the bound only has to tell that
    // from a slow, loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(LoggerTest, RecordsFromSeveralThreadsStayWhole)
{
    cLogCapture sink;
    constexpr int kThreads = 4;
    // 4 times 200 gives 800 records, below ZeroMQ's default queue of 1000. A full queue drops
    // records, and then the exact count below would fail.
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    // The thread takes its own copy of t, as the loop goes on changing the variable.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i)
                mLog->Warn("%s|%u|\"thread %d message %d\"", "Probe.cpp", 1u, t, i);
        });
    for (std::thread& t : threads)
        t.join();
    const std::vector<std::string> records = sink.RawRecords();
    ASSERT_EQ(records.size(), static_cast<size_t>(kThreads * kEach));
    for (const std::string& r : records) {
        rapidjson::Document doc;
        doc.Parse(r.c_str());
        ASSERT_TRUE(doc.IsObject()) << r;
        const std::string message = doc["Message"].GetString();
        // All threads format into the one mMsg buffer. Without the mutex one message could
        // overwrite another; a whole one has this head and ends in its closing quote.
        const size_t at = message.find("|WARN|Probe.cpp|1|\"thread ");
        EXPECT_NE(at, std::string::npos) << r;
        EXPECT_EQ(message.back(), '"') << r;
    }
}

TEST_F(LoggerTest, FprintfAddsNewlineAndCountsIt)
{
    // Fprintf returns what was written, newline included: 16 characters and "\n" make 17. The
    // level methods differ, as they return the length of the caller's text alone.
    Output o = Capture([&] { return Logger::Fprintf(stdout, "%s|%u| \"%s\"", "Main.cpp", 3u, "up"); });
    EXPECT_EQ(o.out, "Main.cpp|3| \"up\"\n");
    EXPECT_EQ(o.result, static_cast<int>(o.out.size()));
}

TEST_F(LoggerTest, TimeStampIsWallClockMilliseconds)
{
    // The fine wall clock on both sides (time() reads a coarse clock that may
    // lag it by a tick): whole milliseconds down before, up after.
    using namespace std::chrono;
    const auto sinceEpoch = [] { return system_clock::now().time_since_epoch(); };
    // The stamp is truncated, so the lower bound must be too: read at 1000.7 ms, a stamp taken at
    // 1000.8 is 1000, and a bound rounded up to 1001 would fail.
    const uint64_t before = static_cast<uint64_t>(floor<milliseconds>(sinceEpoch()).count());
    const uint64_t stamp = Logger::GetTimeStampMs();
    const uint64_t after = static_cast<uint64_t>(ceil<milliseconds>(sinceEpoch()).count());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

TEST(LoggerSingleton, DeleteInstanceIsSafeTwiceAndRecreates)
{
    Logger* first = Logger::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Logger::GetInstance(), first);
    Logger::DeleteInstance();
    // Existing looks without creating; GetInstance here would make a new Logger.
    EXPECT_EQ(cSingleton<Logger>::Existing(), nullptr);
    Logger::DeleteInstance();
    Logger* second = Logger::GetInstance();
    ASSERT_NE(second, nullptr);
    // The new instance is recognised by its default settings, not by its address, since the
    // allocator may hand out the freed one's memory again.
    EXPECT_EQ(second->GetLogLevel(), MsgLevel_Default);
    EXPECT_FALSE(second->IsConsoleAttached());
    EXPECT_FALSE(second->isMqAttached());
}

// The streaming programs' threads may ask for the Logger before anyone has
// made it: they must all get the one instance.
TEST(LoggerSingleton, ThreadsAskingFirstShareOneInstance)
{
    // Removes an instance made by an earlier test, so the threads really compete to create the
    // first.
    SingletonRegistry::ResetAll();
    // Sized beforehand, so each thread writes its own element and the vector needs no lock.
    std::vector<Logger*> got(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, i] { got[i] = Logger::GetInstance(); });
    for (std::thread& t : threads)
        t.join();
    // Checked first, because eight null pointers would also be equal to each other.
    ASSERT_NE(got[0], nullptr);
    for (Logger* p : got)
        EXPECT_EQ(p, got[0]);
    EXPECT_EQ(cSingleton<Logger>::Existing(), got[0]);
    SingletonRegistry::ResetAll();
    EXPECT_EQ(cSingleton<Logger>::Existing(), nullptr);
}

} // namespace
