/*
 * Checks how a JSON text is turned into a Notification_s record. The tests start from Filled(), a
 * record that already holds old values, so a member the parser neither sets nor resets shows up. A
 * JSON object gives 0 and rewrites the record, even where members are missing or have the wrong
 * type. Input that is not a complete object gives -1, prints one error line and leaves the record
 * as it was.
 */
#include "JsonParseNotifMessages.h"

#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The old values differ from the parser's defaults, for example Level 40 against 0, so a reset
// member can be told from an untouched one. The memset relies on Notification_s being plain data.
Notification_s Filled()
{
    Notification_s n;
    memset(&n, 0, sizeof n);
    strcpy(n.Title, "previous");
    strcpy(n.Msg, "previous text");
    strcpy(n.ShortMessage, "prev");
    n.OnMetersPage = true;
    n.DisplayTimeSecs = 9;
    n.Level = 40;
    return n;
}

TEST(JsonParseNotifMessages, OnlyLevelTitleAndMessage)
{
    Notification_s n = Filled();
    cJsonParseNotifMessages parser;
    ASSERT_EQ(parser.ParseNotificationMessages(R"({"Level":50,"Title":"A","Msg":"B"})", &n), 0);
    EXPECT_EQ(n.Level, 50);
    EXPECT_STREQ(n.Title, "A");
    EXPECT_STREQ(n.Msg, "B");
    // Members missing from the document are reset, not kept: "prev", true and 9 become "", false
    // and 0.
    EXPECT_STREQ(n.ShortMessage, "");
    EXPECT_FALSE(n.OnMetersPage);
    EXPECT_EQ(n.DisplayTimeSecs, 0);
}

TEST(JsonParseNotifMessages, EveryMember)
{
    Notification_s n = Filled();
    cJsonParseNotifMessages parser;
    ASSERT_EQ(parser.ParseNotificationMessages(
                  R"({"Level":30,"Title":"Fan","Msg":"Fan 2 stopped","ShortMessage":"Fan",)"
                  R"("OnMetersPage":true,"DisplayTimeSecs":12})",
                  &n),
              0);
    EXPECT_EQ(n.Level, 30);
    EXPECT_STREQ(n.Title, "Fan");
    EXPECT_STREQ(n.Msg, "Fan 2 stopped");
    EXPECT_STREQ(n.ShortMessage, "Fan");
    EXPECT_TRUE(n.OnMetersPage);
    EXPECT_EQ(n.DisplayTimeSecs, 12);
}

TEST(JsonParseNotifMessages, LongTextsKeepTheirFieldsSize)
{
    Notification_s n = Filled();
    const std::string title(60, 'T');
    const std::string msg(400, 'M');
    const std::string shortMessage(30, 'S');
    const std::string doc = R"({"Title":")" + title + R"(","Msg":")" + msg +
                            R"(","ShortMessage":")" + shortMessage + R"("})";
    cJsonParseNotifMessages parser;
    ASSERT_EQ(parser.ParseNotificationMessages(doc.c_str(), &n), 0);
    // Texts that are too long are cut without an error: 39 of 60, 321 of 400 and 19 of 30
    // characters remain. Building a std::string from the field also needs the terminator to be in
    // place.
    EXPECT_EQ(std::string(n.Title), title.substr(0, 39));
    EXPECT_EQ(std::string(n.Msg), msg.substr(0, 321));
    EXPECT_EQ(std::string(n.ShortMessage), shortMessage.substr(0, 19));
}

struct TypeCase
{
    const char* name;
    const char* doc;
};

class WrongTypes : public ::testing::TestWithParam<TypeCase>
{
};

// A member of the wrong type counts as missing and does not fail the parse. Nothing is converted:
// 20.5 gives Level 0 rather than 20, and the number 1 does not set OnMetersPage.
TEST_P(WrongTypes, KeepTheirStepsDefault)
{
    Notification_s n = Filled();
    cJsonParseNotifMessages parser;
    ASSERT_EQ(parser.ParseNotificationMessages(GetParam().doc, &n), 0);
    EXPECT_EQ(n.Level, 0);
    EXPECT_STREQ(n.Title, "");
    EXPECT_STREQ(n.Msg, "");
    EXPECT_FALSE(n.OnMetersPage);
    EXPECT_EQ(n.DisplayTimeSecs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongTypes,
    ::testing::Values(TypeCase{"LevelAsText", R"({"Level":"50"})"},
                      TypeCase{"LevelBeyondInt32", R"({"Level":4294967296})"},
                      TypeCase{"LevelFraction", R"({"Level":20.5})"},
                      TypeCase{"TitleAsNumber", R"({"Title":5,"Msg":["x"]})"},
                      TypeCase{"FlagAsNumber", R"({"OnMetersPage":1,"DisplayTimeSecs":"9"})"},
                      TypeCase{"Empty", "{}"}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

TEST(JsonParseNotifMessages, TextThatIsNotAnObjectKeepsTheRecord)
{
    cJsonParseNotifMessages parser;
    // The unclosed object matters most here: its Level 50 is readable before the text breaks off,
    // yet the record must still say 40, so no member may be stored before the whole text has
    // parsed.
    for (const char* bad :
         {"not json", "[1,2]", "", "{\"Level\":50", static_cast<const char*>(nullptr)}) {
        Notification_s n = Filled();
        int rv = 0;
        const std::string out =
            testsupport::StdoutOf([&] { rv = parser.ParseNotificationMessages(bad, &n); });
        EXPECT_EQ(rv, -1);
        EXPECT_EQ(out,
                  "ZUZ ERROR : Preset json string did not contain a valid Notification Message.\n");
        EXPECT_STREQ(n.Title, "previous");
        EXPECT_EQ(n.Level, 40);
    }
}

} // namespace
