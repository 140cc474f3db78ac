/*
 * Feeds JSON texts to the menu-information parser and checks the fields it keeps and the
 * fixed-size record filled from them. Most tests parse a valid document first, so that a later
 * text has earlier state to replace, keep or damage. Two tables drive the page-numbering and the
 * refused-text cases; the remaining tests cover the size cap, deep nesting and the limits of the
 * record.
 */
#include "MenuInfoParser.h"

#include "MenuTestSupport.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// (number, name, locked) of every page the parser holds.
std::vector<std::string> Pages(const cMenuInfoParser& parser)
{
    std::vector<std::string> out;
    for (const auto& entry : parser.mPages)
        out.push_back(std::to_string(entry.first) + ":" + entry.second.Name +
                      (entry.second.isLocked ? ":L" : ":-"));
    return out;
}

// Wraps a page array in a document that turns the gate on and sets passcode 2580. Both differ from
// what a new parser holds, so a test can tell whether the document was taken.
std::string Tree(const std::string& pages)
{
    return R"({"FpLocked":true,"Passcode":"2580","Main":{"Pages":)" + pages + "}}";
}

struct TreeCase
{
    const char* name;
    std::string pages;
    std::vector<std::string> expected;
};

// Numbers go to valid entries only, so a skipped entry leaves no gap. In the second case A gets 0,
// the entry with a numeric name gets none while its child B gets 1, C is skipped for its textual
// isLocked, and D gets 2.
const TreeCase kTrees[] = {
    {"ParentBeforeChildrenDepthFirst",
     R"([{"Name":"A","isLocked":true,"Pages":[{"Name":"B","isLocked":false},{"Name":"C","isLocked":true}]},)"
     R"({"Name":"D","isLocked":false}])",
     {"0:A:L", "1:B:-", "2:C:L", "3:D:-"}},
    {"InvalidEntryIsSkippedAloneItsChildrenWalked",
     R"([{"Name":"A","isLocked":true},{"Name":1,"isLocked":true,"Pages":[{"Name":"B","isLocked":true}]},)"
     R"({"Name":"C","isLocked":"yes"},{"Name":"D","isLocked":false}])",
     {"0:A:L", "1:B:L", "2:D:-"}},
    {"EntriesThatAreNotObjectsAreSkipped", R"([1,"x",null,[{"Name":"Z","isLocked":true}],{"Name":"A","isLocked":false}])",
     {"0:A:-"}},
    {"ChildrenOfAWrongTypeAreIgnored", R"([{"Name":"A","isLocked":true,"Pages":{"Name":"B","isLocked":true}}])",
     {"0:A:L"}},
    {"EmptyArrayEmptiesTheMap", "[]", {}},
};

class MenuInfoTrees : public testing::TestWithParam<TreeCase> {};

TEST_P(MenuInfoTrees, NumbersPagesParentFirst)
{
    cMenuInfoParser parser("1111");
    // Without this earlier page the empty-array case would also pass on a parser that never clears
    // its map.
    ASSERT_TRUE(parser.Parse(Tree(R"([{"Name":"Old","isLocked":true}])").c_str()));
    ASSERT_TRUE(parser.Parse(Tree(GetParam().pages).c_str()));
    EXPECT_EQ(Pages(parser), GetParam().expected);
    EXPECT_EQ(parser.miPageCount, static_cast<int>(GetParam().expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, MenuInfoTrees, testing::ValuesIn(kTrees),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MenuInfoParser, StartsWithTheSettingsPasscodeGateOffAndDisabledPagesOn)
{
    cMenuInfoParser parser("4826");
    EXPECT_FALSE(parser.mbFpLocked);
    EXPECT_TRUE(parser.mbFpDisabled);
    EXPECT_TRUE(parser.mbAlwaysAsk);
    EXPECT_EQ(parser.msPasscode, "4826");
    EXPECT_TRUE(parser.msLastText.empty());
    EXPECT_EQ(parser.miPageCount, 0);
}

TEST(MenuInfoParser, MissingAndMistypedKeysKeepTheEarlierValues)
{
    cMenuInfoParser parser("4826");
    ASSERT_TRUE(parser.Parse(
        R"({"FpLocked":true,"FpDisabled":false,"AlwaysAsk":false,"Passcode":"2580","Main":{"Pages":[{"Name":"Network Settings","isLocked":true}]}})"));
    // Each way of not giving a value is here: a text and a number where a boolean belongs, a
    // number as passcode, AlwaysAsk absent, and Main without Pages. The document is still accepted
    // as a whole, so Parse returns true.
    ASSERT_TRUE(parser.Parse(R"({"FpLocked":"false","FpDisabled":1,"Passcode":2580,"Main":{"Other":[]}})"));
    EXPECT_TRUE(parser.mbFpLocked);
    EXPECT_FALSE(parser.mbFpDisabled);
    EXPECT_FALSE(parser.mbAlwaysAsk);
    EXPECT_EQ(parser.msPasscode, "2580");
    EXPECT_EQ(Pages(parser), (std::vector<std::string>{"0:Network Settings:L"}));
    // The kept text is the last document, compact and in its own order.
    EXPECT_EQ(parser.msLastText, R"({"FpLocked":"false","FpDisabled":1,"Passcode":2580,"Main":{"Other":[]}})");
}

TEST(MenuInfoParser, KeepsTheWholeDocumentCompact)
{
    cMenuInfoParser parser("0");
    ASSERT_TRUE(parser.Parse(" { \"PubTS\" : 12 ,\n \"Main\" : { \"Pages\" : [ ] } , \"x\" : \"\\u00e9\" } "));
    EXPECT_EQ(parser.msLastText, "{\"PubTS\":12,\"Main\":{\"Pages\":[]},\"x\":\"\xC3\xA9\"}");
}

class MenuInfoRefused : public testing::TestWithParam<menutest::BadText> {};

TEST_P(MenuInfoRefused, ChangesNothing)
{
    cMenuInfoParser parser("4826");
    // The refused text follows a good one, so a parser that clears its state before it checks the
    // text would fail here.
    ASSERT_TRUE(parser.Parse(Tree(R"([{"Name":"A","isLocked":true}])").c_str()));
    const std::string kept = parser.msLastText;
    EXPECT_FALSE(parser.Parse(GetParam().text.c_str()));
    EXPECT_TRUE(parser.mbFpLocked);
    EXPECT_EQ(parser.msPasscode, "2580");
    EXPECT_EQ(parser.msLastText, kept);
    EXPECT_EQ(Pages(parser), (std::vector<std::string>{"0:A:L"}));
}

INSTANTIATE_TEST_SUITE_P(Texts, MenuInfoRefused, testing::ValuesIn(menutest::NonObjectTexts()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MenuInfoParser, NullTextAndOversizedTextAreRefused)
{
    cMenuInfoParser parser("4826");
    EXPECT_FALSE(parser.Parse(nullptr));
    // A valid document one byte over the cap.
    std::string big = R"({"Passcode":"9999","x":")";
    // The opening part is 24 bytes and the closing quote and brace are 2, so the filler is the cap
    // plus 1 minus 26, which brings the text to one byte over the cap.
    big += std::string(cMenuInfoParser::kMaxTextBytes + 1 - big.size() - 2, 'a') + "\"}";
    ASSERT_EQ(big.size(), cMenuInfoParser::kMaxTextBytes + 1);
    EXPECT_FALSE(parser.Parse(big.c_str()));
    EXPECT_EQ(parser.msPasscode, "4826");
    // Index 24 is the first filler letter, so the text gets one byte shorter and stays valid JSON.
    big.erase(24, 1); // exactly at the cap
    EXPECT_TRUE(parser.Parse(big.c_str()));
    EXPECT_EQ(parser.msPasscode, "9999");
}

TEST(MenuInfoParser, DeepPageTreesAreWalkedWithoutRecursion)
{
    // 5000 levels of pages within pages, the innermost one valid: a walk on
    // the call stack would need thousands of frames.
    const size_t depth = 5000;
    // A level costs 12 bytes, 10 to open and 2 to close, so 5000 levels with the outer and
    // innermost parts come to 60052 bytes. The outer entries have no name or lock and take no
    // number, which leaves 0 for the innermost page.
    const std::string text = R"({"Main":{"Pages":)" + menutest::Repeat(R"([{"Pages":)", depth) +
                             R"([{"Name":"Deep","isLocked":true}])" + menutest::Repeat("}]", depth) + "}}";
    ASSERT_LT(text.size(), cMenuInfoParser::kMaxTextBytes);
    cMenuInfoParser parser("4826");
    ASSERT_TRUE(parser.Parse(text.c_str()));
    EXPECT_EQ(Pages(parser), (std::vector<std::string>{"0:Deep:L"}));
}

TEST(MenuInfoParser, RecordTakesFourPasscodeCharactersAndCutsNames)
{
    cMenuInfoParser parser("4826");
    const std::string longName(100, 'n');
    ASSERT_TRUE(parser.Parse((R"({"FpLocked":true,"FpDisabled":false,"AlwaysAsk":true,"Passcode":"123456",)"
                              R"("Main":{"Pages":[{"Name":")" + longName + R"(","isLocked":true},)"
                              R"({"Name":"Unit Settings","isLocked":false}]}})")
                                 .c_str()));
    MenuInfo_s record;
    // The record starts as garbage, so the zeros checked beyond Count can only come from
    // FillRecord.
    std::memset(&record, 0x5A, sizeof(record));
    ASSERT_TRUE(parser.FillRecord(&record));
    EXPECT_EQ(record.FpLocked, 1);
    EXPECT_EQ(record.FpDisabled, 0);
    EXPECT_EQ(record.AlwaysAsk, 1);
    EXPECT_STREQ(record.Passcode, "1234");
    EXPECT_EQ(record.Count, 2);
    // A name of 100 letters is cut to 31 and still ends with a zero byte.
    EXPECT_EQ(std::string(record.Pages[0].Name), std::string(31, 'n'));
    EXPECT_EQ(record.Pages[0].isLocked, 1);
    EXPECT_STREQ(record.Pages[1].Name, "Unit Settings");
    EXPECT_EQ(record.Pages[1].isLocked, 0);
    // Entries beyond Count are zero.
    EXPECT_EQ(record.Pages[2].Name[0], '\0');
}

TEST(MenuInfoParser, PasscodeCutNeverSplitsACharacter)
{
    // The limit of four counts bytes, not characters. The euro sign takes three, so the third row
    // keeps it and one digit, while in the last row a second sign would need six bytes and is
    // dropped whole.
    const struct {
        const char* passcode;
        const char* kept;
    } rows[] = {{"", ""}, {"12", "12"}, {"\xE2\x82\xAC" "12", "\xE2\x82\xAC" "1"},
                {"\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC"}};
    for (const auto& row : rows) {
        cMenuInfoParser parser("4826");
        ASSERT_TRUE(parser.Parse((std::string(R"({"Passcode":")") + row.passcode + "\"}").c_str()));
        MenuInfo_s record{};
        ASSERT_TRUE(parser.FillRecord(&record));
        EXPECT_STREQ(record.Passcode, row.kept);
    }
}

TEST(MenuInfoParser, MoreThanFiftyPagesAreDroppedWithTheCountOnly)
{
    std::string pages = "[";
    for (int i = 0; i < 51; ++i)
        pages += std::string(i ? "," : "") + R"({"Name":"P)" + std::to_string(i) + R"(","isLocked":true})";
    pages += "]";
    cMenuInfoParser parser("4826");
    ASSERT_TRUE(parser.Parse(Tree(pages).c_str()));
    MenuInfo_s record{};
    // Set beforehand to show that a refused fill clears the record instead of leaving the caller's
    // old values in it.
    record.FpLocked = 1;
    bool filled = true;
    const std::string out = testsupport::StdoutOf([&] { filled = parser.FillRecord(&record); });
    EXPECT_FALSE(filled);
    EXPECT_EQ(out, "ZEV_ERROR : Total Number of Pages Exceed for Menu Info. 51\n");
    EXPECT_EQ(record.FpLocked, 0);
    EXPECT_EQ(record.Count, 0);
    // Fifty pass.
    ASSERT_TRUE(parser.Parse(Tree(pages.substr(0, pages.rfind(",{")) + "]").c_str()));
    // Cutting the array at its last ",{" removed P50, so P49 at index 49 is the last page and the
    // count is exactly at the limit.
    EXPECT_TRUE(parser.FillRecord(&record));
    EXPECT_EQ(record.Count, 50);
    EXPECT_STREQ(record.Pages[49].Name, "P49");
}

} // namespace
