// The profile readers the chip models share: a model's optional config
// member and register tables with their bounds.

#include "SimJson.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A parse error is reported without stopping the test: ASSERT_ macros need a function returning
// void, and this one returns the document.
rapidjson::Document Parse(const char* text)
{
    rapidjson::Document doc;
    doc.Parse(text);
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

} // namespace

TEST(SimJsonTest, ConfigMemberOfAnOptionalObject)
{
    // The pointer starts out non-null, so the null check after the first call proves that the call
    // itself cleared it.
    const rapidjson::Value stale;
    const rapidjson::Value* member = &stale;
    std::string error;
    EXPECT_TRUE(SimConfigMember(nullptr, "registers", &member, &error));
    EXPECT_EQ(member, nullptr) << "no config, no member";

    rapidjson::Document empty = Parse(R"({"other": 1})");
    EXPECT_TRUE(SimConfigMember(&empty, "registers", &member, &error));
    EXPECT_EQ(member, nullptr);

    rapidjson::Document with = Parse(R"({"registers": {"0x02": 17}})");
    ASSERT_TRUE(SimConfigMember(&with, "registers", &member, &error));
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(member->IsObject());
    // One error string serves all three calls so far, so this shows that none of them wrote to it,
    // a missing member included.
    EXPECT_TRUE(error.empty());

    rapidjson::Document array = Parse("[1, 2]");
    EXPECT_FALSE(SimConfigMember(&array, "registers", &member, &error));
    EXPECT_EQ(error, "config is not an object");
}

TEST(SimJsonTest, RegisterTablesWithinTheirBounds)
{
    // With 256 registers and values 0 to 255, key 0xFF is the last accepted and 0x100 (256) the
    // first refused. A bad value is reported by its register's key as spelled in the table, so 256
    // under "1" gives "bad register 1". true is refused, not read as 1.
    const struct {
        const char* table;
        bool ok;
        const char* error;
    } cases[] = {
        {R"({"0x02": 17, "3": "0xFF", "010": 0})", true, ""},
        {R"({})", true, ""},
        {R"({"0xFF": 255})", true, ""},
        {R"({"0x100": 1})", false, "bad register 0x100"},
        {R"({"-1": 1})", false, "bad register -1"},
        {R"({"1": 256})", false, "bad register 1"},
        {R"({"1": -1})", false, "bad register 1"},
        {R"({"x": 1})", false, "bad register x"},
        {R"({"1": true})", false, "bad register 1"},
        {R"([1])", false, "registers is not an object"},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc = Parse(c.table);
        std::map<size_t, int64_t> regs;
        std::string error;
        const bool ok = SimJsonRegisters(
            doc, 256, 0, 255, [&regs](size_t address, int64_t value) { regs[address] = value; }, &error);
        EXPECT_EQ(ok, c.ok) << c.table;
        EXPECT_EQ(error, c.error) << c.table;
    }
    // The loop compares only result and error text; its first table is read again here to check
    // the stored pairs.
    rapidjson::Document doc = Parse(R"({"0x02": 17, "3": "0xFF", "010": 0})");
    std::map<size_t, int64_t> regs;
    std::string error;
    ASSERT_TRUE(SimJsonRegisters(
        doc, 256, 0, 255, [&regs](size_t address, int64_t value) { regs[address] = value; }, &error));
    EXPECT_EQ(regs, (std::map<size_t, int64_t>{{2, 17}, {3, 255}, {8, 0}})) << "010 is octal";
}

TEST(SimJsonTest, RegisterWordsOfAnyIntegerWhenUnbounded)
{
    // 0xFFFFFFFF has to arrive as 4294967295, distinct from the -1 in register 1, and 1023 is the
    // last of 1024 registers.
    rapidjson::Document doc = Parse(R"({"0": "0xFFFFFFFF", "1": -1, "1023": 5})");
    std::map<size_t, int64_t> regs;
    std::string error;
    ASSERT_TRUE(SimJsonRegisters(
        doc, 1024, INT64_MIN, INT64_MAX, [&regs](size_t address, int64_t value) { regs[address] = value; }, &error));
    EXPECT_EQ(regs, (std::map<size_t, int64_t>{{0, 0xFFFFFFFFll}, {1, -1}, {1023, 5}}));
}
