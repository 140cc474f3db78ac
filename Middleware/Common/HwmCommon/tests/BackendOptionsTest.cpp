// The back-end command line: -s under each slot rule, -i, -h, unknown
// options, and a program's own options, as the usage text and status 1 or
// the parsed values.

#include "BackendOptions.h"

#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "Usage: %s -s <slot>\n";

struct OptionsCase
{
    // The row's args leave out the program name, which ParseWith puts in front.
    SlotRule rule;
    std::vector<std::string> args;
    int status;
    int slot;        // when status is 0
    const char* ifc; // when status is 0
};

class BackendOptionsTest : public ::testing::TestWithParam<OptionsCase>
{
};

// Runs one parse with a built argv and hands back its status, with the standard error text in err.
// The strings are taken by value because getopt needs writable char pointers that stay valid
// during the call.
int ParseWith(cBackendOptions& options, std::vector<std::string> args, std::string* err)
{
    // Must come before the pointers are collected, since inserting moves the strings.
    args.insert(args.begin(), "Prog");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // argv ends in a null pointer as main's does; argc does not count it.
    argv.push_back(nullptr);
    int status = -1;
    *err = testsupport::CaptureStdStreams([&] {
               status = options.Parse(static_cast<int>(args.size()), argv.data(), kUsage);
           }).err;
    return status;
}

TEST_P(BackendOptionsTest, SlotInterfaceAndUsage)
{
    const OptionsCase& c = GetParam();
    // Default slot 1 tells an ignored argument (stays 1) from text read as 0.
    cBackendOptions options(1, c.rule);
    std::string err;
    EXPECT_EQ(ParseWith(options, c.args, &err), c.status);
    if (c.status != 0) {
        // Searched for, not compared whole, because getopt prints its own message first for an
        // unknown option or a missing argument.
        EXPECT_NE(err.find("Usage: Prog -s <slot>\n"), std::string::npos) << err;
        return;
    }
    EXPECT_EQ(err, "");
    EXPECT_EQ(options.Slot(), c.slot);
    EXPECT_EQ(options.Interface(), c.ifc);
}

using R = SlotRule;
// In "-s -1" getopt passes "-1" on as the argument of -s, so the slot rule decides about it and
// not the option scan. Rows with status 1 carry a slot and interface that the test never reads.
INSTANTIATE_TEST_SUITE_P(
    Rules, BackendOptionsTest,
    ::testing::Values(OptionsCase{R::Strict, {}, 0, 1, "lo"},                     // defaults
                      OptionsCase{R::Strict, {"-s", "0", "-i", "eth0"}, 0, 0, "eth0"},
                      OptionsCase{R::Strict, {"-s", "2"}, 1, 0, ""},
                      OptionsCase{R::Strict, {"-s", "x"}, 1, 0, ""},
                      OptionsCase{R::Strict, {"-s", "-1"}, 1, 0, ""},
                      OptionsCase{R::ZeroIfNotNumber, {"-s", "x"}, 0, 0, "lo"},   // no number reads 0
                      OptionsCase{R::ZeroIfNotNumber, {"-s", "1"}, 0, 1, "lo"},
                      OptionsCase{R::ZeroIfNotNumber, {"-s", "2"}, 1, 0, ""},
                      OptionsCase{R::ZeroIfNotNumber, {"-s", "-1"}, 1, 0, ""},   // above 1 as unsigned
                      OptionsCase{R::KeepIfInvalid, {"-s", "7"}, 0, 1, "lo"},     // ignored
                      OptionsCase{R::KeepIfInvalid, {"-s", "0"}, 0, 0, "lo"},
                      OptionsCase{R::Strict, {"-h"}, 1, 0, ""},
                      OptionsCase{R::Strict, {"-x"}, 1, 0, ""},
                      OptionsCase{R::Strict, {"-i"}, 1, 0, ""}));                 // missing argument

// One options object is parsed three times, which relies on Parse restarting getopt's scan on each
// call.
TEST(BackendOwnOptionsTest, ProgramOptionsTakeTheirArgumentOrRefuseIt)
{
    uint32_t meterSet = 0;
    cBackendOptions options(0, SlotRule::Strict);
    // The handler's result goes straight back to Parse, so a false from ParseDecimal becomes the
    // usage text and status 1.
    options.AddOption('m', [&](const char* a) { return ParseDecimal(a, meterSet); });
    std::string err;
    EXPECT_EQ(ParseWith(options, {"-m", "3", "-s", "1"}, &err), 0);
    EXPECT_EQ(meterSet, 3u);
    EXPECT_EQ(options.Slot(), 1);
    // strtoul stops at the 'x', so the end check in ParseDecimal refuses the text although it
    // starts with a digit.
    EXPECT_EQ(ParseWith(options, {"-m", "3x"}, &err), 1);
    EXPECT_NE(err.find("Usage: Prog"), std::string::npos);
    // 'c' was not registered, so getopt answers '?' and Parse takes the usage path.
    EXPECT_EQ(ParseWith(options, {"-c", "1"}, &err), 1) << "an option of another program";
}

TEST(ParseDecimalTest, OnlyDigitsUpToNineOfThem)
{
    // The limit is tried from both sides: 999999999 is the largest value accepted, 1000000000 the
    // first refused.
    const struct
    {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {{"0", true, 0},      {"42", true, 42},  {"999999999", true, 999999999}, {"1000000000", false, 7},
                 {"", false, 7},      {"-1", false, 7},  {"+1", false, 7},             {"1 ", false, 7},
                 {" 1", false, 7},    {nullptr, false, 7}};
    for (const auto& c : cases) {
        // Starting at 7, which no accepted row yields, shows that a refusal leaves the caller's
        // value alone.
        uint32_t value = 7;
        EXPECT_EQ(ParseDecimal(c.text, value), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(value, c.value) << (c.text ? c.text : "null");
    }
}

} // namespace
