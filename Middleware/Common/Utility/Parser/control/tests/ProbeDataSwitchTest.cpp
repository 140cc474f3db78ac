#include "ProbeDataSwitch.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct SwitchCase
{
    const char* name;
    const char* text;
    std::optional<bool> expected;
};

// The rule the four back-end dispatchers follow: on when the text contains
// "true" anywhere, off for any other text, no decision without a text.
const SwitchCase kSwitchCases[] = {
    {"NoText", nullptr, std::nullopt},
    {"EmptyText", "", false},
    {"EnableTrue", R"({"Enable":true})", true},
    {"EnableFalse", R"({"Enable":false})", false},
    {"BareTrue", "true", true},
    {"TrueInsideAString", R"({"Note":"untrue"})", true},
    {"UpperCaseIsNotTrue", R"({"Enable":TRUE})", false},
    {"CapitalisedIsNotTrue", R"({"Enable":"True"})", false},
    {"BrokenDocumentWithTrue", R"({"Enable":true)", true},
    {"NumberOne", R"({"Enable":1})", false},
    {"TruncatedTru", R"({"Enable":tru})", false},
};

class ProbeDataSwitch : public testing::TestWithParam<SwitchCase>
{
};

TEST_P(ProbeDataSwitch, FollowsTheTextContainsTrueRule)
{
    EXPECT_EQ(cProbeDataSwitch::Read(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ProbeDataSwitch, testing::ValuesIn(kSwitchCases),
                         [](const testing::TestParamInfo<SwitchCase>& row) { return row.param.name; });

// The application server's two documents, as the readers' rule takes them.
TEST(ProbeDataSwitchDocument, IsTheServersDocumentAndReadsBack)
{
    EXPECT_EQ(cProbeDataSwitch::Document(true), R"({"Enable":true})");
    EXPECT_EQ(cProbeDataSwitch::Document(false), R"({"Enable":false})");
    for (const bool on : {true, false})
        EXPECT_EQ(cProbeDataSwitch::Read(cProbeDataSwitch::Document(on).c_str()), on);
}

} // namespace
