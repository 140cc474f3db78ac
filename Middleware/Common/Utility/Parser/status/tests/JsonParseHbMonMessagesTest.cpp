// The heartbeat monitor's "HbSysStatusEvent" and "HbAppCmd" readers and
// their log lines.

#include "JsonParseHbMonMessages.h"

#include "SettingsTestSupport.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>

using settingstest::NonObjectTexts;

namespace {

// Fixture for both heartbeat readers. Their flags and logger pointers are static, so they outlive
// a test and have to be put back around each one; with null loggers the parsers are silent unless
// a test goes through LogOf.
class HbMonMessages : public testing::Test
{
protected:
    void SetUp() override
    {
        cJsonParseSysStatus::ResetStatusFlags();
        cJsonParseSysStatus::mpLogger = nullptr;
        cJsonParseHbMonCommand::mpLogger = nullptr;
    }
    // Runs the same reset again, so that tests outside this fixture do not inherit flags or
    // loggers either.
    void TearDown() override { SetUp(); }

    // Standard error of fn with both classes logging to an attached console.
    static std::string LogOf(const std::function<void()>& fn)
    {
        Logger* logger = Logger::GetInstance();
        logger->AttachConsole();
        // Opens the shared logger down to Debug, which leaves the level of each class as the
        // filter under test.
        logger->SetLogLevel(MsgLevel_Debug);
        cJsonParseSysStatus::mpLogger = logger;
        cJsonParseHbMonCommand::mpLogger = logger;
        const std::string err = testsupport::CaptureStdStreams(fn).err;
        // Only the class pointers are taken back here; the console and the level stay set on the
        // shared logger.
        cJsonParseSysStatus::mpLogger = nullptr;
        cJsonParseHbMonCommand::mpLogger = nullptr;
        return err;
    }
};

// Runs each message from a known flag state and checks the result and both flags together, since a
// message can be accepted and still leave the unit down, as "Oka" does.
TEST_F(HbMonMessages, SystemStatusTable)
{
    struct Case
    {
        const char* name;
        const char* doc;
        bool detect;
        // Decoder flag in place before the parse; the "detection sticks" row sets it to show that
        // an idle state does not clear it.
        bool dolbyBefore;
        bool ok, sys, dolby;
    } cases[] = {
        {"okay with processing decoder",
         R"({"SystemStatus":"Okay","DolbyDecoder":{"State":"Processing 5.1"}})", true, false, true,
         true, true},
        {"okay with idle decoder", R"({"SystemStatus":"Okay","DolbyDecoder":{"State":"Idle"}})",
         true, false, true, true, false},
        {"detection off", R"({"SystemStatus":"Okay","DolbyDecoder":{"State":"Processing"}})",
         false, false, true, true, false},
        {"detection sticks", R"({"SystemStatus":"Okay","DolbyDecoder":{"State":"Idle"}})", true,
         true, true, true, true},
        {"decoder not an object", R"({"SystemStatus":"Okay","DolbyDecoder":"Processing"})", true,
         false, true, true, false},
        {"state not a text", R"({"SystemStatus":"Okay","DolbyDecoder":{"State":1}})", true, false,
         true, true, false},
        {"status goes on after Okay", R"({"SystemStatus":"Okay, all programs up"})", true, false,
         true, true, false},
        {"status shorter than Okay", R"({"SystemStatus":"Oka"})", true, false, true, false, false},
        {"lower case", R"({"SystemStatus":"okay"})", true, false, true, false, false},
        {"not okay ignores the decoder",
         R"({"SystemStatus":"Starting","DolbyDecoder":{"State":"Processing"}})", true, false, true,
         false, false},
        {"prefix Processing only", R"({"SystemStatus":"Okay","DolbyDecoder":{"State":"Process"}})",
         true, false, true, true, false},
    };
    for (const auto& c : cases) {
        // The reset clears both flags, so it has to come before dolbyBefore is stored.
        cJsonParseSysStatus::ResetStatusFlags();
        cJsonParseSysStatus::SetDolbyDecoderDetected(c.dolbyBefore);
        // The default passed is false, so a row that expects the system flag to be true can get it
        // only from the status text.
        EXPECT_EQ(cJsonParseSysStatus::ParseSysStatus(c.doc, c.detect, false), c.ok) << c.name;
        EXPECT_EQ(cJsonParseSysStatus::GetSysStatus(), c.sys) << c.name;
        EXPECT_EQ(cJsonParseSysStatus::IsDolbyDecoderDetected(), c.dolby) << c.name;
    }
}

TEST_F(HbMonMessages, StatusOfAnotherTypeChangesNothing)
{
    // Both start values are tried, because with one alone a parser that always wrote that value
    // would pass.
    for (bool before : {false, true}) {
        cJsonParseSysStatus::SetSysStatusTo(before);
        cJsonParseSysStatus::SetDolbyDecoderDetected(before);
        // The default is the opposite of the start value, so applying it by mistake would flip the
        // flag and show. With before false, the "Processing" state also shows that the decoder is
        // not looked at once the status has the wrong type.
        EXPECT_TRUE(cJsonParseSysStatus::ParseSysStatus(
            R"({"SystemStatus":1,"DolbyDecoder":{"State":"Processing"}})", true, !before));
        EXPECT_EQ(cJsonParseSysStatus::GetSysStatus(), before);
        EXPECT_EQ(cJsonParseSysStatus::IsDolbyDecoderDetected(), before);
    }
}

TEST_F(HbMonMessages, UnusableMessagesSetTheCallersDefault)
{
    auto texts = NonObjectTexts();
    // A valid object without the status key must fail in the same way as the texts that are no
    // object.
    texts.push_back({"no status", R"({"Status":"Okay"})"});
    for (const auto& t : texts) {
        for (bool def : {false, true}) {
            // Starts at the opposite of the default, so the expectation holds only if the failed
            // parse wrote the flag. The decoder flag starts true to show that a failure leaves it
            // alone.
            cJsonParseSysStatus::SetSysStatusTo(!def);
            cJsonParseSysStatus::SetDolbyDecoderDetected(true);
            EXPECT_FALSE(cJsonParseSysStatus::ParseSysStatus(t.text.c_str(), true, def)) << t.name;
            EXPECT_EQ(cJsonParseSysStatus::GetSysStatus(), def) << t.name;
            EXPECT_TRUE(cJsonParseSysStatus::IsDolbyDecoderDetected()) << t.name;
        }
    }
    // Null needs its own call, as c_str() of a string in the table cannot be null.
    cJsonParseSysStatus::SetSysStatusTo(false);
    EXPECT_FALSE(cJsonParseSysStatus::ParseSysStatus(nullptr, true, true));
    EXPECT_TRUE(cJsonParseSysStatus::GetSysStatus());
}

TEST_F(HbMonMessages, SystemStatusLogLines)
{
    std::string err = LogOf([] {
        cJsonParseSysStatus::ParseSysStatus(
            R"({"SystemStatus":"Okay","DolbyDecoder":{"State":"Processing"}})", true, false);
    });
    EXPECT_NE(err.find("JsonParseSysStatus.cpp|"), std::string::npos) << err;
    // The quotation marks are part of the search, so the whole message is compared and not just
    // its beginning.
    EXPECT_NE(err.find("|\"Got System status Okay 1.\""), std::string::npos) << err;
    EXPECT_NE(err.find("|\"Dolby decoder detected.\""), std::string::npos) << err;

    err = LogOf([] { cJsonParseSysStatus::ParseSysStatus(R"({"SystemStatus":"Down"})", true, false); });
    EXPECT_NE(err.find("\"Got System status Down 0.\""), std::string::npos) << err;

    // Invalid JSON gives two lines: ParseDocument logs the text, then ParseSysStatus logs the
    // default, where true is printed as 1.
    err = LogOf([] { cJsonParseSysStatus::ParseSysStatus("{oops", true, true); });
    EXPECT_NE(err.find("\"Not a valid json string {oops.\""), std::string::npos) << err;
    EXPECT_NE(err.find("\"Failed to parse message setting default to 1\""), std::string::npos) << err;

    // The class level filters: at Critical nothing is written.
    cJsonParseSysStatus::SetLogLevel(MsgLevel_Critical);
    err = LogOf([] { cJsonParseSysStatus::ParseSysStatus("{oops", true, true); });
    // The level is static and SetUp does not restore it, so it returns to Warn before the
    // expectation is checked.
    cJsonParseSysStatus::SetLogLevel(MsgLevel_Warn);
    EXPECT_EQ(err.find("Not a valid json string"), std::string::npos) << err;
}

// The refused rows lie close to the accepted ones: 2147483648 is one above the int32 maximum,
// 100.0 is a double to RapidJSON although its value is whole, and the array has the key one level
// too deep.
TEST_F(HbMonMessages, CommandTable)
{
    struct Case
    {
        const char* doc;
        bool ok;
        int32_t command;
    } cases[] = {
        {R"({"Command":100})", true, 100},
        {R"({"Command":9})", true, 9},
        {R"({"Command":-7})", true, -7},
        {R"({"Command":2147483647})", true, 2147483647},
        {R"({"Command":2147483648})", false, -1},
        {R"({"Command":"100"})", false, -1},
        {R"({"Command":100.5})", false, -1},
        {R"({"Command":100.0})", false, -1},
        {R"({"Cmd":100})", false, -1},
        {R"([{"Command":100}])", false, -1},
        {"{", false, -1},
    };
    for (const auto& c : cases) {
        cJsonParseHbMonCommand cmd;
        // No row expects 55, so a -1 afterwards was written by the failed parse and is not the
        // start value of a new object.
        cmd.SetHbMonCommand(55);
        EXPECT_EQ(cmd.ParseSysStatus(c.doc), c.ok) << c.doc;
        EXPECT_EQ(cmd.GetHbMonCommand(), c.command) << c.doc;
    }
    // A new object shows the start value, which the loop hides by storing 55 first.
    cJsonParseHbMonCommand cmd;
    EXPECT_EQ(cmd.GetHbMonCommand(), -1);
    EXPECT_FALSE(cmd.ParseSysStatus(nullptr));
}

TEST_F(HbMonMessages, CommandLogLines)
{
    cJsonParseHbMonCommand cmd;
    std::string err = LogOf([&] { cmd.ParseSysStatus("not json"); });
    EXPECT_NE(err.find("JsonParseHbMonCommand.cpp|"), std::string::npos) << err;
    EXPECT_NE(err.find("\"HBMonitor Parse : Not a valid json string not json.\""), std::string::npos);
    EXPECT_NE(err.find("\"Failed to parse message HbMonitor Command\""), std::string::npos);
    // Valid JSON with a command of the wrong type skips the first message and logs only the
    // general one.
    err = LogOf([&] { cmd.ParseSysStatus(R"({"Command":"x"})"); });
    EXPECT_EQ(err.find("Not a valid json string"), std::string::npos);
    EXPECT_NE(err.find("\"Failed to parse message HbMonitor Command\""), std::string::npos);
    err = LogOf([&] { cmd.ParseSysStatus(R"({"Command":9})"); });
    // The captured text must be empty as a whole, so a successful parse may not log anything at
    // all, even with the logger at Debug.
    EXPECT_EQ(err, "");
}

} // namespace
