// The loudness configuration and command model: defaults, resets and the
// conversions between enumerations and display texts.

#include "LuMessages.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

using settingstest::Stdout;

namespace {

// Reset restores the settings but not who they belong to: the reference level goes from -23 back
// to -24 and the mode text from Manual to Continuous, while user id 42 stays.
TEST(LuMessages, ConfigurationDefaultsAndResetKeepsTheUser)
{
    cLuConf conf;
    EXPECT_EQ(conf.GetLraWindow(), 9u);
    EXPECT_STREQ(conf.GetLoudnessStandardStr(), "ITU BS1770-3");
    EXPECT_EQ(conf.GetLoudnessStandard(), BS1770_3);
    EXPECT_STREQ(conf.GetLoudnessWindowStr(), "Momentary");
    EXPECT_EQ(conf.GetLoudnessWindow(), LOUD_WIN_TYPE_MOMENTARY);
    EXPECT_EQ(conf.GetClusterId(), 1u);
    EXPECT_EQ(conf.GetDefaultClusterId(), 1u);
    EXPECT_EQ(conf.GetAlarmTolerance(), 2);
    EXPECT_STREQ(conf.GetAlarmStr(), "Both");
    EXPECT_EQ(conf.GetAlarm(), LU_ALARM_BOTH);
    EXPECT_EQ(conf.GetReferenceLevel(), -24);
    EXPECT_STREQ(conf.GetModeStr(), "Continuous");
    EXPECT_EQ(conf.GetMode(), LOUD_MODE_CONTINUOUS);
    EXPECT_EQ(conf.GetLoudnessWindowTime(), 3u);
    EXPECT_EQ(conf.GetUserId(), 0u);
    // The values set here differ from their defaults, so the checks after Reset can tell a
    // restored value from one that was never touched.
    conf.SetUserId(42);
    conf.SetReferenceLevel(-23);
    conf.SetModeStr("Manual");
    conf.Reset();
    EXPECT_EQ(conf.GetUserId(), 42u);
    EXPECT_EQ(conf.GetReferenceLevel(), -24);
    EXPECT_STREQ(conf.GetModeStr(), "Continuous");
}

// The command and its text go back to none on Reset, but the time stamp 1000 and user 7 stay, so
// code that reuses the object must set those two itself.
TEST(LuMessages, CommandResetKeepsTimeStampAndUser)
{
    cLuCmd cmd;
    EXPECT_EQ(cmd.GetLuCmd(), LU_CMD_NONE);
    EXPECT_STREQ(cmd.GetLuCmdStr(), "None");
    EXPECT_EQ(cmd.GetCmdTS(), 0u);
    EXPECT_EQ(cmd.GetUserId(), 0u);
    // The command and its text have separate setters, so both are moved off their defaults;
    // otherwise a Reset that missed one would still pass.
    cmd.SetLuCmd(LU_CMD_START);
    cmd.SetLuCmdStr("Start");
    cmd.SetCmdTS(1000);
    cmd.SetUserId(7);
    cmd.Reset();
    EXPECT_EQ(cmd.GetLuCmd(), LU_CMD_NONE);
    EXPECT_STREQ(cmd.GetLuCmdStr(), "None");
    EXPECT_EQ(cmd.GetCmdTS(), 1000u);
    EXPECT_EQ(cmd.GetUserId(), 7u);
}

// Pairs a text with an enumeration value. The table is read in both directions: the
// enumeration-to-text test uses expected as the input and text as the result.
template <typename E>
struct Case
{
    // May be null, which the conversions must accept.
    const char* text;
    E expected;
};

// Matching looks for known words inside the text and respects case. When a text holds two of them,
// the order of the lookups decides, not the position in the text.
TEST(LuMessages, TextToEnumerationFirstSubstringDecides)
{
    // "EBU R128" without its scale matches neither EBU entry and falls back to BS1770_3, while
    // text around a full match does no harm.
    const Case<LoudStandards_e> standards[] = {
        {nullptr, BS1770_3},          {"ITU BS1770-3", BS1770_3}, {"EBU R128 (+9)", EBU_R128_9},
        {"EBU R128 (+18)", EBU_R128_18}, {"EBU R128", BS1770_3}, {"x EBU R128 (+9) y", EBU_R128_9},
    };
    for (const auto& c : standards)
        EXPECT_EQ(cLuConf::ConvertToLoudnessStandardFromString(c.text), c.expected);
    const Case<LoudWinType_e> windows[] = {
        {nullptr, LOUD_WIN_TYPE_MOMENTARY}, {"Short Term", LOUD_WIN_TYPE_SHORT},
        {"Custom", LOUD_WIN_TYPE_INTEGRATED}, {"short term", LOUD_WIN_TYPE_MOMENTARY},
        {"Momentary Custom", LOUD_WIN_TYPE_MOMENTARY},
    };
    for (const auto& c : windows)
        EXPECT_EQ(cLuConf::ConvertToLoudnessWindowFromString(c.text), c.expected);
    // "Under Over" gives LU_ALARM_OVER although Under stands first, so Over must be looked for
    // before Under, and likewise Both before Off.
    const Case<LuAlarm_e> alarms[] = {
        {nullptr, LU_ALARM_BOTH}, {"", LU_ALARM_BOTH},      {"Over", LU_ALARM_OVER},
        {"Under", LU_ALARM_UNDER}, {"Off", LU_ALARM_OFF},   {"Both Off", LU_ALARM_BOTH},
        {"Under Over", LU_ALARM_OVER},
    };
    // The first row has no text, so the failure message prints the word null for it.
    for (const auto& c : alarms)
        EXPECT_EQ(cLuConf::ConvertToAlarmFromString(c.text), c.expected) << (c.text ? c.text : "null");
    const Case<teLoudModes> modes[] = {
        {nullptr, LOUD_MODE_CONTINUOUS}, {"Manual", LOUD_MODE_START_STOP},
        {"Manual Continuous", LOUD_MODE_CONTINUOUS}, {"manual", LOUD_MODE_CONTINUOUS},
    };
    for (const auto& c : modes)
        EXPECT_EQ(cLuConf::ConvertToModeFromString(c.text), c.expected);
    // "Start Stop" gives LU_CMD_STOP, so Stop must be looked for before Start; "start" matches
    // nothing and gives LU_CMD_NONE.
    const Case<LuCmd_e> cmds[] = {
        {nullptr, LU_CMD_NONE},     {"Stop", LU_CMD_STOP},   {"Pause", LU_CMD_PAUSE},
        {"Start", LU_CMD_START},    {"Play", LU_CMD_PLAY},   {"Reset", LU_CMD_RESET},
        {"Print", LU_CMD_PRINT},    {"start", LU_CMD_NONE},  {"Please Stop", LU_CMD_STOP},
        {"Start Stop", LU_CMD_STOP}, {"None", LU_CMD_NONE},
    };
    for (const auto& c : cmds)
        EXPECT_EQ(cLuCmd::ConvertToLuCmdFromString(c.text), c.expected) << (c.text ? c.text : "null");
}

// Values without a text of their own, such as the count enumerators and casts from stray integers,
// must give the default text and not a null pointer.
TEST(LuMessages, EnumerationToTextWithFallbacks)
{
    EXPECT_STREQ(cLuConf::ConvertToLoudnessStandardStrFromEnum(EBU_R128_9), "EBU R128 (+9)");
    EXPECT_STREQ(cLuConf::ConvertToLoudnessStandardStrFromEnum(EBU_R128_18), "EBU R128 (+18)");
    EXPECT_STREQ(cLuConf::ConvertToLoudnessStandardStrFromEnum(NUM_LOUD_STANDARDS), "ITU BS1770-3");
    EXPECT_STREQ(cLuConf::ConvertToLoudnessWindowStrFromEnum(LOUD_WIN_TYPE_SHORT), "Short Term");
    EXPECT_STREQ(cLuConf::ConvertToLoudnessWindowStrFromEnum(LOUD_WIN_TYPE_INTEGRATED), "Custom");
    EXPECT_STREQ(cLuConf::ConvertToLoudnessWindowStrFromEnum(static_cast<LoudWinType_e>(9)), "Momentary");
    // Here the enumeration is the input: LU_ALARM_NONE, LU_ALARM_MAX and -1 all come out as
    // "Both".
    const Case<LuAlarm_e> alarms[] = {{"Both", LU_ALARM_NONE}, {"Over", LU_ALARM_OVER},
                                      {"Under", LU_ALARM_UNDER}, {"Both", LU_ALARM_BOTH},
                                      {"Off", LU_ALARM_OFF}, {"Both", LU_ALARM_MAX},
                                      {"Both", static_cast<LuAlarm_e>(-1)}};
    for (const auto& c : alarms)
        EXPECT_STREQ(cLuConf::ConvertToAlarmStrFromEnum(c.expected), c.text);
    EXPECT_STREQ(cLuConf::ConvertToModeStrFromEnum(LOUD_MODE_START_STOP), "Manual");
    EXPECT_STREQ(cLuConf::ConvertToModeStrFromEnum(NUM_LOUD_MODES), "Continuous");
    // Indexed by the command's value, so the order matters: entry 2 is "Pause" because
    // LU_CMD_PAUSE is 2. The loop below includes LU_CMD_NUM_STATES itself, so the table needs an
    // entry for that value too.
    const char* cmds[] = {"None", "Stop", "Pause", "Start", "Play", "Reset", "Print",
                          "None", "None", "None", "None"};
    for (int k = 0; k <= LU_CMD_NUM_STATES; ++k)
        EXPECT_STREQ(cLuCmd::ConvertToLuCmdStrFromEnum(static_cast<LuCmd_e>(k)), cmds[k]) << k;
    EXPECT_STREQ(cLuCmd::ConvertToLuCmdStrFromEnum(static_cast<LuCmd_e>(-3)), "None");
}

// The whole output is compared, so a changed tab, space or line break fails the test.
TEST(LuMessages, PrintedForms)
{
    cLuConf conf;
    conf.SetClusterId(3);
    EXPECT_EQ(Stdout([&] { conf.PrintLuCluster(); }),
              "\n\tLoudness cluster \n\t\tClusterId: 3\n\t\tDefault ClusterId: 1\n");
    cLuCmd cmd;
    // The printed line shows text and number side by side, "Pause : 2", and each comes from its
    // own setter.
    cmd.SetLuCmd(LU_CMD_PAUSE);
    cmd.SetLuCmdStr("Pause");
    cmd.SetUserId(5);
    cmd.SetCmdTS(99);
    EXPECT_EQ(Stdout([&] { cmd.PrintLuCmd(); }),
              "\n\tLoudness command \n\t\tLuCmd: Pause : 2\n\t\tLuUID: 5 , CmdTS99\n");
}

} // namespace
